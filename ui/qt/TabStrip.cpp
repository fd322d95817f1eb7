#include "ui/qt/TabStrip.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <algorithm>
#include <utility>

#include "ui/qt/QtDialog.h"

namespace ui::qt {

int CCompactTabStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                  const QWidget* widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    // Twelve captions in one row across the window, as compact as the platform's own tabs.
    if (metric == PM_TabBarTabHSpace)
        return std::max(value - kTrim, 6);
    return value;
}

CTabStrip::CTabStrip(CDialogBase& dialog, int id, TabStripEvents events)
    : m_events(std::move(events)), m_tabBar(new QTabBar(this))
{
    Adopt(dialog, id, this);
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(false);
    m_tabBar->setElideMode(Qt::ElideNone);
    m_tabBar->setStyle(&m_tabStyle);
    // A keyboard user reaches the strip with Tab and picks a tab with the arrows; a click on it
    // still moves the focus into the new child.
    m_tabBar->setFocusPolicy(Qt::StrongFocus);
    // Only a click or the keyboard picks a tab: the wheel over the strip, which Qt turns into a
    // change of tab, does nothing.
    m_tabBar->installEventFilter(this);
    // Ctrl+Tab and its kin change tabs wherever the focus is in the window, before any field
    // sees the key.
    qApp->installEventFilter(this);
    // The child follows the selection however it moved: mouse, keyboard or program.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (m_events.selChange)
            m_events.selChange(index);
    });
}

CTabStrip::~CTabStrip()
{
    qApp->removeEventFilter(this);
}

void CTabStrip::InsertItem(int index, std::u16string_view caption)
{
    const QSignalBlocker block(m_tabBar);
    m_tabBar->insertTab(index, ToQString(caption));
    m_tabBar->resize(width(), m_tabBar->sizeHint().height());
}

WindowHandle CTabStrip::Area() const
{
    return ToHandle(const_cast<CTabStrip*>(this));
}

void CTabStrip::PlaceChildren(std::span<CDialogBase* const> children, int current)
{
    // This control only frames the strip and the children: a click on a child's background must
    // leave the focus where it was, not take it here, from where Escape would reach the dialog
    // and close it.
    setFocusPolicy(Qt::NoFocus);
    m_children.assign(children.begin(), children.end());
    for (std::size_t i = 0; i < children.size(); ++i)
        Widget(*children[i])->setVisible(static_cast<int>(i) == current);
    LayoutChildren();
}

void CTabStrip::ShowChild(CDialogBase& child, bool shown)
{
    Widget(child)->setVisible(shown);
}

void CTabStrip::SetCurSel(int index)
{
    m_tabBar->setCurrentIndex(index);
}

int CTabStrip::KeyStep(const QKeyEvent& key) const
{
    if (!m_events.keyStep)
        return 0;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool backtab = key.key() == Qt::Key_Backtab; // Shift+Tab, as Qt reports it
    const TabKey which = key.key() == Qt::Key_Tab || backtab ? TabKey::Tab
                         : key.key() == Qt::Key_PageDown     ? TabKey::PageDown
                         : key.key() == Qt::Key_PageUp       ? TabKey::PageUp
                                                             : TabKey::Other;
    return m_events.keyStep(which, modifiers & Qt::ControlModifier,
                            backtab || (modifiers & Qt::ShiftModifier),
                            modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier));
}

bool CTabStrip::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_tabBar && type == QEvent::Wheel) {
        event->accept();
        return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != window())
        return false;
    const int step = KeyStep(static_cast<const QKeyEvent&>(*event));
    if (step == 0)
        return false;
    // The override is taken so that no field claims the key as a shortcut of its own; the press
    // changes the tab.
    event->accept();
    if (type == QEvent::KeyPress && m_events.step)
        m_events.step(step);
    return true;
}

QRect CTabStrip::ItemRect(int index) const
{
    return m_tabBar->tabRect(index).translated(m_tabBar->pos());
}

void CTabStrip::LayoutChildren()
{
    m_tabBar->setGeometry(0, 0, width(), m_tabBar->sizeHint().height());
    if (m_tabBar->count() == 0)
        return;
    // Every child fills the display area under the tab strip, whatever its template's size.
    const QRect item = ItemRect(0);
    const int itemBottom = item.y() + item.height();
    const QRect area(item.x() + 1, itemBottom + 2, width() - item.x() - 3,
                     height() - itemBottom - 4);
    for (CDialogBase* child : m_children)
        Widget(*child)->setGeometry(area);
}

void CTabStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutChildren();
}

void CTabStrip::paintEvent(QPaintEvent*)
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

} // namespace ui::qt
