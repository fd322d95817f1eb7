/*
 * Paints the etched frame and its caption afresh from the current title, font and palette, so a
 * new title needs only a repaint.
 */
#include "ui/qt/GroupFrame.h"

#include <QPainter>

namespace ui {

CGroupFrame::CGroupFrame(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
}

void CGroupFrame::SetTitle(const QString& title)
{
    m_title = title;
    update();
}

void CGroupFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int top = metrics.height() / 2;
    const QRect frame = rect().adjusted(0, top, -1, -1);

    // Etched: a dark line with a light one beside it.
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel pen covers one pixel beyond the rectangle's width: in a widget 100 pixels wide
    // this line spans columns 0 to 98, the light one 1 to 99.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));

    if (m_title.isEmpty())
        return;
    const int margin = metrics.averageCharWidth();
    const QRect caption(margin, 0, metrics.horizontalAdvance(m_title) + margin / 2 + 2,
                        metrics.height());
    // Blanks the frame's top line behind the caption, so it must follow both rectangles.
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

} // namespace ui
