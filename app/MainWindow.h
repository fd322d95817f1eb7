#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/AboutDlg.h"
#include "app/LinkInfo.h"
#include "app/MainWindowPort.h"
#include "app/PageTable.h"
#include "app/ShellTemplates.h"
#include "core/DeviceLink.h"
#include "pages/PageForm.h"
#include "ui/Dialog.h"

namespace app {

// The toolkit's port of the main window (app/qt/MainWindowPort.h, app/win32/MainWindowPort.h).
class CMainWindowPort;

// The main window: a fixed-size, topmost dialog that carries the page tab strip and nothing
// else; its window menu has the About item. It owns the pages, their selection, the title and
// the About item on every toolkit; the toolkit's port only shows them.
class CMERAKOAppDlg final : public ui::CDialogBase {
public:
    static constexpr unsigned kIdmAboutBox = app::kIdmAboutBox;
    using enum main_dialog::Id;

    CMERAKOAppDlg(core::IDeviceLink& link, LinkInfo linkInfo);
    ~CMERAKOAppDlg() override;

    bool OnInitDialog() override;
    // Enter on the main window does nothing; Cancel (Escape, close box) ends the program.
    void OnOK() override {}

    // A command of the window menu: the About item, or the platform's own commands.
    void OnSysCommand(unsigned id);

    int PageCount() const { return m_pageCount; }
    int CurrentPage() const { return m_currentPage; }
    pages::CPageForm* Page(int index) const;
    // Selects a tab as a click on it does: the strip shows it, its page replaces the one shown.
    void Select(int index);
    // The next (1) or previous (-1) page, round the end.
    void Step(int step);
    // The keys that change pages wherever the focus is in the window, as a toolkit reports
    // them: Ctrl+Tab and Ctrl+PgDn give 1, Ctrl+Shift+Tab and Ctrl+PgUp -1, anything else 0.
    using PageKey = ui::TabKey;
    static int PageStep(PageKey key, bool control, bool shift, bool otherModifier);
    // The strip's selection moved, however it was moved: the selected tab's page replaces the
    // one shown and takes the focus.
    void OnSelChange(int index);
    // What the tab strip reports, wired to the above.
    ui::TabStripEvents StripEvents();

    // The toolkit's side of this window (defined with it).
    CMainWindowPort& Port() const;

    // Runs once, after the window has been shown and painted for the first time.
    std::function<void()> onShown;
    void OnShown();

    // Selects each tab in turn, presses the button of the page's screenshot action, and saves
    // the window with its page into folder. True only when every page's picture was written.
    bool TakeScreenshots(const std::filesystem::path& folder);

private:
    std::unique_ptr<IMainWindowPort> m_port;
    LinkInfo m_linkInfo;
    // After the port: the pages go first, while the window they lie in is still there.
    std::array<std::unique_ptr<pages::CPageForm>, kMaxPages> m_pages;
    int m_pageCount = 0;
    int m_currentPage = 0;
    bool m_shown = false;
};

// A picture's file name without its extension, "NN-caption": the tab's index in two digits,
// the caption in lower case with every run of characters other than letters and digits one
// '-', none at either end.
std::string ScreenshotStem(int index, std::string_view caption);

} // namespace app
