/*
 * Checks the dialog templates against what the layouts rely on: ids do not repeat within a
 * template, Tab follows template order, and captions fit their boxes. Each test walks
 * res::AllTemplateIds(). The first reads the template data alone; the other two build the dialog
 * under a host widget, because they need its focus chain or its unit conversion and style.
 */
#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRadioButton>
#include <QStyle>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <gtest/gtest.h>
#include <set>

#include "res/Templates.h"
#include "ui/Dialog.h"
#include "ui/DialogUnits.h"

namespace {

QString Caption(const ui::ControlTemplate& control)
{
    // A null text becomes an empty string, which the caption test skips.
    QString text = QString::fromUtf8(control.text ? control.text : "");
    // Drops an ampersand unless another follows it, so "&Open" becomes "Open" and "A && B" becomes
    // "A & B", the text as drawn.
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

class CBuiltDialog : public ui::CDialogBase {
public:
    using ui::CDialogBase::CDialogBase;
};

}  // namespace

TEST(Templates, ControlIdsAreUniqueWithinEachTemplate)
{
    for (int id : res::AllTemplateIds()) {
        const ui::DialogTemplate& t = res::Template(id);
        EXPECT_EQ(t.id, id);
        std::set<int> seen;
        for (const ui::ControlTemplate& control : t.controls) {
            // Controls without an id of their own share kNoId, so repeats of it are allowed.
            if (control.id == ui::kNoId)
                continue;
            EXPECT_TRUE(seen.insert(control.id).second) << "template " << id << " repeats control " << control.id;
        }
    }
}

TEST(Templates, TabOrderIsTemplateOrder)
{
    for (int id : res::AllTemplateIds()) {
        QWidget host;
        CBuiltDialog dialog(res::Template(id));
        dialog.Create(&host);
        std::vector<QWidget*> expected;
        // Template order is the expected Tab order. A control without an id cannot be looked up
        // and is left out.
        for (const ui::ControlTemplate& control : res::Template(id).controls)
            if ((control.style & ui::style::kTabStop) && control.id != ui::kNoId)
                expected.push_back(dialog.GetDlgItem(control.id));
        // Written as i + 1 < size() because size() - 1 would wrap around for a template without
        // tab stops.
        for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
            // The next tab stop after a control, skipping the widgets inside it and those Tab passes by.
            QWidget* next = expected[i]->nextInFocusChain();
            while (next && next != expected[i + 1] &&
                   (expected[i]->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus)))
                next = next->nextInFocusChain();
            EXPECT_EQ(next, expected[i + 1]) << "template " << id << " after control " << i;
        }
    }
}

TEST(Templates, EveryCaptionFitsItsControlAtTheDialogFont)
{
    const QFont font = ui::DialogFont();
    const QFontMetrics metrics(font);
    // Liberation Sans has the widths the layouts were made with; another face may clip.
    EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans") << "fonts-liberation is not installed";

    for (int id : res::AllTemplateIds()) {
        QWidget host;
        CBuiltDialog dialog(res::Template(id));
        dialog.Create(&host);
        for (const ui::ControlTemplate& control : res::Template(id).controls) {
            const QString text = Caption(control);
            if (text.isEmpty())
                continue;
            const QRect box = dialog.Units().ToPixels(control.x, control.y, control.w, control.h);
            const int width = metrics.horizontalAdvance(text);
            switch (control.kind) {
            case ui::Kind::Label: {
                // The box width forces the wrapping; 10000 is just a height that does not limit
                // it. A word too long to break shows up as a needed width above the box width.
                const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 10000),
                                                          Qt::TextWordWrap | Qt::AlignLeft, text);
                EXPECT_LE(needed.height(), box.height() + 1) << "template " << id << ": \"" << text.toStdString() << '"';
                EXPECT_LE(needed.width(), box.width()) << "template " << id << ": \"" << text.toStdString() << '"';
                // A box lower than two text lines has room for one, so its text must fit
                // unwrapped: with a line height of 15, this holds for boxes under 30 pixels.
                if (box.height() < 2 * metrics.height()) {
                    EXPECT_LE(width, box.width()) << "template " << id << ": \"" << text.toStdString() << "\" wraps";
                }
                break;
            }
            case ui::Kind::PushButton: {
                EXPECT_LE(width + 2 * dialog.style()->pixelMetric(QStyle::PM_ButtonMargin) / 2, box.width())
                    << "template " << id << ": \"" << text.toStdString() << '"';
                break;
            }
            case ui::Kind::RadioButton: {
                // The text starts after the round indicator and its gap, so both come off the
                // width.
                const int indicator = dialog.style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                                      dialog.style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
                EXPECT_LE(indicator + width, box.width()) << "template " << id << ": \"" << text.toStdString() << '"';
                break;
            }
            case ui::Kind::GroupBox:
                // Leaves one average character of room at each end of the title.
                EXPECT_LE(width + 2 * metrics.averageCharWidth(), box.width())
                    << "template " << id << ": \"" << text.toStdString() << '"';
                break;
            default:
                break;
            }
        }
    }
}
