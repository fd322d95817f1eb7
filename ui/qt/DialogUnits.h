#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace ui {

// The dialog font: "MS Shell Dlg" 8 point, mapped where the face is missing to a metric match
// with the same widths (Liberation Sans on Linux), so that captions fit as they were laid out.
QFont DialogFont();

// Dialog units of a font: a horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height, so a layout scales with its font.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }
    int ToPixelsX(int dlu) const;
    int ToPixelsY(int dlu) const;
    QRect ToPixels(int x, int y, int w, int h) const;
    QSize ToPixels(QSize dlu) const;

private:
    int m_baseX;
    int m_baseY;
};

} // namespace ui
