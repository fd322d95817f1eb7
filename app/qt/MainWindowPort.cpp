#include "app/qt/MainWindowPort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/qt/AppIcon.h"
#include "ui/qt/QtDialog.h"

namespace app {

void PrepareAboutBox(CAboutDlg& box)
{
    QDialog* window = ui::qt::Widget(box);
    window->setWindowIcon(app::AppIcon());
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

void InitAboutBox(CAboutDlg& box)
{
    // A fixed frame on every platform, not only where the window manager honours the hint.
    QDialog* window = ui::qt::Widget(box);
    window->setFixedSize(window->size());
    // A long port name takes the second line of the label rather than being cut.
    if (auto* label = ui::qt::Item<QLabel>(box, CAboutDlg::kIdLink))
        label->setWordWrap(true);
}

std::unique_ptr<IMainWindowPort> MakeMainWindowPort(CMERAKOAppDlg& window)
{
    return std::make_unique<CMainWindowPort>(window);
}

CMainWindowPort& CMERAKOAppDlg::Port() const
{
    return static_cast<CMainWindowPort&>(*m_port);
}

int CCompactTabStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                  const QWidget* widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    // Twelve captions in one row across the window, as compact as the platform's own tabs.
    if (metric == PM_TabBarTabHSpace)
        return std::max(value - kTrim, 6);
    return value;
}

CMainWindowPort::CMainWindowPort(CMERAKOAppDlg& window)
    : m_window(window), m_icon(app::AppIcon()), m_tabBar(new QTabBar(this))
{
    ui::qt::Adopt(window, CMERAKOAppDlg::kIdTabControl, this);
    QDialog* dialog = ui::qt::Widget(window);
    dialog->installEventFilter(this);
    // Fixed size, no minimise or maximise box, kept above other windows.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                           Qt::MSWindowsFixedSizeDialogHint);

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
    connect(m_tabBar, &QTabBar::currentChanged, this,
            [this](int index) { m_window.OnSelChange(index); });
}

CMainWindowPort::~CMainWindowPort()
{
    qApp->removeEventFilter(this);
    // The window outlives this object by the dialog base's destructor, and while it is torn down
    // it still sends events (its deactivation): they must not reach a filter that is gone.
    if (QDialog* dialog = ui::qt::Widget(m_window))
        dialog->removeEventFilter(this);
}

void CMainWindowPort::InitWindow(std::u16string_view title, std::u16string_view aboutItem)
{
    QDialog* window = ui::qt::Widget(m_window);
    window->setFixedSize(window->size());
    window->setWindowTitle(ui::qt::ToQString(title));
    if (!aboutItem.empty()) {
        m_aboutAction = new QAction(ui::qt::ToQString(aboutItem), window);
        connect(m_aboutAction, &QAction::triggered, window, [this] {
            m_window.RunHandler([this] { m_window.OnSysCommand(CMERAKOAppDlg::kIdmAboutBox); });
        });
        auto* separator = new QAction(window);
        separator->setSeparator(true);
        window->addAction(separator);
        window->addAction(m_aboutAction);
        window->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    window->setWindowIcon(m_icon);
}

void CMainWindowPort::InsertItem(int index, std::u16string_view caption)
{
    const QSignalBlocker block(m_tabBar);
    m_tabBar->insertTab(index, ui::qt::ToQString(caption));
    m_tabBar->resize(width(), m_tabBar->sizeHint().height());
}

ui::WindowHandle CMainWindowPort::PageParent() const
{
    return ui::qt::ToHandle(const_cast<CMainWindowPort*>(this));
}

void CMainWindowPort::PlacePages(std::span<const std::unique_ptr<pages::CPageForm>> pages,
                                 int current)
{
    // This control only frames the strip and the pages: a click on a page's background must
    // leave the focus where it was, not take it here, from where Escape would reach the main
    // window and close it.
    setFocusPolicy(Qt::NoFocus);
    m_pages = pages;
    for (std::size_t i = 0; i < pages.size(); ++i)
        ui::qt::Widget(*pages[i])->setVisible(static_cast<int>(i) == current);
    LayoutPages();
}

void CMainWindowPort::ShowPage(pages::CPageForm& page, bool shown)
{
    ui::qt::Widget(page)->setVisible(shown);
}

void CMainWindowPort::SetCurSel(int index)
{
    m_tabBar->setCurrentIndex(index);
}

void CMainWindowPort::Click(ui::CDialogBase& page, int id)
{
    if (auto* button = ui::qt::Item<QAbstractButton>(page, id))
        button->click();
}

bool CMainWindowPort::SavePicture(const std::filesystem::path& folder, const std::string& stem)
{
    const QString path =
        QString::fromStdString(folder.string()) + '/' + QString::fromStdString(stem) + ".png";
    if (!ui::qt::Widget(m_window)->grab().save(path)) {
        std::fprintf(stderr, "merako-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

int CMainWindowPort::PageStep(const QKeyEvent& key)
{
    using Key = CMERAKOAppDlg::PageKey;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool backtab = key.key() == Qt::Key_Backtab; // Shift+Tab, as Qt reports it
    const Key which = key.key() == Qt::Key_Tab || backtab ? Key::Tab
                      : key.key() == Qt::Key_PageDown     ? Key::PageDown
                      : key.key() == Qt::Key_PageUp       ? Key::PageUp
                                                          : Key::Other;
    return CMERAKOAppDlg::PageStep(which, modifiers & Qt::ControlModifier,
                                   backtab || (modifiers & Qt::ShiftModifier),
                                   modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier));
}

bool CMainWindowPort::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    QDialog* dialog = ui::qt::Widget(m_window);
    if (watched == dialog) {
        if (type == QEvent::Show)
            QTimer::singleShot(0, this, [this] { m_window.OnShown(); });
        if (type != QEvent::Paint || !dialog->isMinimized())
            return false;
        // Minimised by other means than a box of its own: the client area shows the icon.
        QPainter painter(dialog);
        const int size = dialog->style()->pixelMetric(QStyle::PM_LargeIconSize);
        painter.eraseRect(dialog->rect());
        m_icon.paint(&painter, (dialog->width() - size + 1) / 2, (dialog->height() - size + 1) / 2,
                     size, size);
        return true;
    }
    if (watched == m_tabBar && type == QEvent::Wheel) {
        event->accept();
        return true;
    }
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
        m_window.Step(step);
    return true;
}

QRect CMainWindowPort::ItemRect(int index) const
{
    return m_tabBar->tabRect(index).translated(m_tabBar->pos());
}

void CMainWindowPort::LayoutPages()
{
    m_tabBar->setGeometry(0, 0, width(), m_tabBar->sizeHint().height());
    if (m_tabBar->count() == 0)
        return;
    // Every page fills the display area under the tab strip, whatever its template's size.
    const QRect item = ItemRect(0);
    const int itemBottom = item.y() + item.height();
    const QRect area(item.x() + 1, itemBottom + 2, width() - item.x() - 3,
                     height() - itemBottom - 4);
    for (const auto& page : m_pages)
        ui::qt::Widget(*page)->setGeometry(area);
}

void CMainWindowPort::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPages();
}

void CMainWindowPort::paintEvent(QPaintEvent*)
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
