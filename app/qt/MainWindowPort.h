#pragma once

#include <QAction>
#include <QObject>

#include "app/MainWindow.h"
#include "ui/qt/TabStrip.h"
#include "ui/qt/WindowFrame.h"

namespace app {

// The main window on Qt: the dialog layer's tab strip and window frame, and the About item, in
// the context menu of the window background and the strip, for want of a window menu of our own.
class CMainWindowPort final : public QObject, public IMainWindowPort {
public:
    explicit CMainWindowPort(CMERAKOAppDlg& window);

    void InitWindow(std::u16string_view title, std::u16string_view aboutItem) override;
    ui::ITabStrip& Strip() override { return m_strip; }
    void Click(ui::CDialogBase& page, int id) override { ui::ClickButton(page, id); }
    bool SavePicture(const std::filesystem::path& folder, const std::string& stem) override;

    ui::qt::CTabStrip& TabStrip() { return m_strip; }
    QTabBar* TabBar() const { return m_strip.TabBar(); }
    QAction* AboutAction() const { return m_aboutAction; }

private:
    CMERAKOAppDlg& m_window;
    ui::qt::CWindowFrame m_frame;
    ui::qt::CTabStrip m_strip;
    QAction* m_aboutAction = nullptr;
};

} // namespace app
