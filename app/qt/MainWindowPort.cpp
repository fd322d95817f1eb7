/*
 * Carries the main window and the About box on Qt. MakeMainWindowPort builds the port, whose
 * constructor sets up the frame and the tab strip; InitWindow then finishes the frame, sets the
 * title and adds the About item, which leads back to the window's OnSysCommand. For the About box,
 * one function sets icon and flags, the other fixes the size and lets the label wrap.
 */
#include "app/qt/MainWindowPort.h"

#include <QLabel>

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
    // The cast is unchecked: it holds because MakeMainWindowPort creates no other type.
    return static_cast<CMainWindowPort&>(*m_port);
}

CMainWindowPort::CMainWindowPort(CMERAKOAppDlg& window)
    : m_window(window), m_frame(window, app::AppIcon(), [&window] { window.OnShown(); }),
      m_strip(window, CMERAKOAppDlg::kIdTabControl, window.StripEvents())
{
}

void CMainWindowPort::InitWindow(std::u16string_view title, std::u16string_view aboutItem)
{
    QDialog* window = ui::qt::Widget(m_window);
    m_frame.Init();
    window->setWindowTitle(ui::qt::ToQString(title));
    // Without a caption there is no menu, and AboutAction() stays null.
    if (aboutItem.empty())
        return;
    m_aboutAction = new QAction(ui::qt::ToQString(aboutItem), window);
    connect(m_aboutAction, &QAction::triggered, window, [this] {
        m_window.RunHandler([this] { m_window.OnSysCommand(CMERAKOAppDlg::kIdmAboutBox); });
    });
    auto* separator = new QAction(window);
    separator->setSeparator(true);
    window->addAction(separator);
    window->addAction(m_aboutAction);
    // This policy builds the menu from the window's own actions, in the order they were added.
    window->setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool CMainWindowPort::SavePicture(const std::filesystem::path& folder, const std::string& stem)
{
    return ui::SaveWindowPicture(m_window, folder, stem, "merako-screenshots");
}

} // namespace app
