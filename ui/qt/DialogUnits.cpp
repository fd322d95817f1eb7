/*
 * Converts dialog template units to pixels from the measured size of a font. DialogFont registers
 * substitute faces before it creates its font. CDialogUnits measures a font once, in its
 * constructor, so a changed font needs a new object.
 */
#include "ui/qt/DialogUnits.h"

#include "ui/DialogTemplate.h"

#include <QFontMetrics>
#include <QStringList>

namespace ui {

namespace {

// Rounded a * b / c, as the dialog unit conversion has always rounded.
int MulDiv(int a, int b, int c)
{
    // Adding c / 2 rounds to nearest: 7 * 6 / 4 is (42 + 2) / 4 = 11. The wide product avoids
    // overflow.
    return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c);
}

void RegisterSubstitutions()
{
    static const bool done = [] {
        // Metric-compatible faces first: their advance widths equal the original ones.
        QFont::insertSubstitutions(QString::fromLatin1(ui::kDialogFontFace),
                                   {"Tahoma", "Liberation Sans", "Arial", "DejaVu Sans"});
        QFont::insertSubstitutions("Courier New", {"Liberation Mono", "DejaVu Sans Mono"});
        return true;
    }();
    (void)done;
}

} // namespace

QFont DialogFont()
{
    RegisterSubstitutions();
    QFont font(QString::fromLatin1(ui::kDialogFontFace), ui::kDialogFontPoints);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    static const QString kAlphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width, which is then halved with
    // rounding: 312 gives 12, then 6.
    m_baseX = (metrics.horizontalAdvance(kAlphabet) / 26 + 1) / 2;
    m_baseY = metrics.height();
    if (m_baseX < 1)
        m_baseX = 1;
    if (m_baseY < 1)
        m_baseY = 1;
}

int CDialogUnits::ToPixelsX(int dlu) const
{
    return MulDiv(dlu, m_baseX, 4);
}
int CDialogUnits::ToPixelsY(int dlu) const
{
    return MulDiv(dlu, m_baseY, 8);
}

QRect CDialogUnits::ToPixels(int x, int y, int w, int h) const
{
    const int left = ToPixelsX(x);
    const int top = ToPixelsY(y);
    // Edges are converted, not sizes, so controls that adjoin in the template adjoin in pixels.
    // With a base of 6, x = 1 and w = 1 give edges 2 and 3.
    return QRect(left, top, ToPixelsX(x + w) - left, ToPixelsY(y + h) - top);
}

QSize CDialogUnits::ToPixels(QSize dlu) const
{
    return QSize(ToPixelsX(dlu.width()), ToPixelsY(dlu.height()));
}

} // namespace ui
