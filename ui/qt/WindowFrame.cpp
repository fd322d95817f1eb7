#include "ui/qt/WindowFrame.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <utility>

#include "ui/qt/QtDialog.h"

namespace ui::qt {

CWindowFrame::CWindowFrame(CDialogBase& dialog, QIcon icon, std::function<void()> shown)
    : m_dialog(dialog), m_icon(std::move(icon)), m_shown(std::move(shown))
{
    QDialog* window = Widget(dialog);
    window->installEventFilter(this);
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                           Qt::MSWindowsFixedSizeDialogHint);
}

CWindowFrame::~CWindowFrame()
{
    // The window outlives this object by the dialog base's destructor, and while it is torn down
    // it still sends events (its deactivation): they must not reach a filter that is gone.
    if (QDialog* window = Widget(m_dialog))
        window->removeEventFilter(this);
}

void CWindowFrame::Init()
{
    QDialog* window = Widget(m_dialog);
    window->setFixedSize(window->size());
    window->setWindowIcon(m_icon);
}

bool CWindowFrame::eventFilter(QObject* watched, QEvent* event)
{
    QDialog* window = Widget(m_dialog);
    if (watched != window)
        return false;
    if (event->type() == QEvent::Show && m_shown)
        QTimer::singleShot(0, this, [this] { m_shown(); });
    if (event->type() != QEvent::Paint || !window->isMinimized())
        return false;
    // Minimised by other means than a box of its own: the client area shows the icon.
    QPainter painter(window);
    const int size = window->style()->pixelMetric(QStyle::PM_LargeIconSize);
    painter.eraseRect(window->rect());
    m_icon.paint(&painter, (window->width() - size + 1) / 2, (window->height() - size + 1) / 2,
                 size, size);
    return true;
}

} // namespace ui::qt
