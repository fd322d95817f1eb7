#include "app/qt/MERAKOTabCtrl.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <algorithm>

#include "ui/qt/QtDialog.h"

namespace app {

int CCompactTabStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                  const QWidget* widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    // Twelve captions in one row across the window, as compact as the platform's own tabs.
    if (metric == PM_TabBarTabHSpace)
        return std::max(value - kTrim, 6);
    return value;
}

CMERAKOTabCtrl::CMERAKOTabCtrl(core::IDeviceLink& link) : m_tabBar(new QTabBar(this))
{
    for (const CPageEntry& entry : PageTable())
        m_pages[m_pageCount++] = entry.make(link);

    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(false);
    m_tabBar->setElideMode(Qt::ElideNone);
    m_tabBar->setStyle(&m_tabStyle);
    // A keyboard user reaches the strip with Tab and picks a page with the arrows; a click on it
    // still moves the focus into the new page.
    m_tabBar->setFocusPolicy(Qt::StrongFocus);
    // Only a click or the keyboard picks a page: the wheel over the strip, which Qt turns into a
    // page change, does nothing.
    m_tabBar->installEventFilter(this);
    // Ctrl+Tab and its kin change pages wherever the focus is in the window, before any field
    // sees the key.
    qApp->installEventFilter(this);
    // The page follows the selection however it moved: mouse, keyboard or program.
    connect(m_tabBar, &QTabBar::currentChanged, this, &CMERAKOTabCtrl::OnSelectionChanged);
}

CMERAKOTabCtrl::~CMERAKOTabCtrl()
{
    qApp->removeEventFilter(this);
}

void CMERAKOTabCtrl::InsertItem(int index, const QString& caption)
{
    const QSignalBlocker block(m_tabBar);
    m_tabBar->insertTab(index, caption);
    m_tabBar->resize(width(), m_tabBar->sizeHint().height());
}

int CMERAKOTabCtrl::PageStep(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier) {
        switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_PageDown:
            return 1;
        case Qt::Key_PageUp:
            return -1;
        default:
            return 0;
        }
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) &&
        (key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Tab))
        return -1;
    return 0;
}

void CMERAKOTabCtrl::Step(int step)
{
    if (m_pageCount > 0)
        m_tabBar->setCurrentIndex((m_currentPage + step + m_pageCount) % m_pageCount);
}

bool CMERAKOTabCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabBar && event->type() == QEvent::Wheel) {
        event->accept();
        return true;
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != window())
        return false;
    const int step = PageStep(static_cast<const QKeyEvent&>(*event));
    if (step == 0)
        return false;
    // The override is taken so that no field claims the key as a shortcut of its own; the press
    // changes the page.
    event->accept();
    if (type == QEvent::KeyPress)
        Step(step);
    return true;
}

pages::CPageForm* CMERAKOTabCtrl::Page(int index) const
{
    return index >= 0 && index < m_pageCount ? m_pages[index].get() : nullptr;
}

QRect CMERAKOTabCtrl::ItemRect(int index) const
{
    return m_tabBar->tabRect(index).translated(m_tabBar->pos());
}

void CMERAKOTabCtrl::CreatePages()
{
    // This control only frames the strip and the pages: a click on a page's background must
    // leave the focus where it was, not take it here, from where Escape would reach the main
    // window and close it.
    setFocusPolicy(Qt::NoFocus);
    m_currentPage = 0;
    for (int i = 0; i < m_pageCount; ++i)
        m_pages[i]->Create(ui::qt::ToHandle(this));
    for (int i = 0; i < m_pageCount; ++i)
        ui::qt::Widget(*m_pages[i])->setVisible(i == m_currentPage);
    LayoutPages();
    m_pages[m_currentPage]->FocusFirstControl();
}

void CMERAKOTabCtrl::LayoutPages()
{
    m_tabBar->setGeometry(0, 0, width(), m_tabBar->sizeHint().height());
    if (m_tabBar->count() == 0)
        return;
    // Every page fills the display area under the tab strip, whatever its template's size.
    const QRect item = ItemRect(0);
    const int itemBottom = item.y() + item.height();
    const QRect area(item.x() + 1, itemBottom + 2, width() - item.x() - 3,
                     height() - itemBottom - 4);
    for (int i = 0; i < m_pageCount; ++i)
        if (m_pages[i])
            ui::qt::Widget(*m_pages[i])->setGeometry(area);
}

void CMERAKOTabCtrl::OnSelectionChanged(int index)
{
    if (index == m_currentPage || index < 0 || index >= m_pageCount)
        return;
    ui::qt::Widget(*m_pages[m_currentPage])->hide();
    m_currentPage = index;
    ui::qt::Widget(*m_pages[m_currentPage])->show();
    m_pages[m_currentPage]->FocusFirstControl();
}

void CMERAKOTabCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPages();
}

void CMERAKOTabCtrl::paintEvent(QPaintEvent*)
{
    // The frame of the display area, drawn as the style draws a tab widget's pane.
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.tabBarSize = m_tabBar->size();
    option.rect = QRect(0, m_tabBar->height() - 1, width(), height() - m_tabBar->height() + 1);
    option.tabBarRect = m_tabBar->geometry();
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}

} // namespace app
