#pragma once

#include <string>

#include "app/LinkInfo.h"
#include "app/ShellTemplates.h"
#include "ui/Dialog.h"

namespace app {

// The command ID of the About item in the window menu.
inline constexpr unsigned kIdmAboutBox = 0x0010;

// The About box. It names the link to the adapter (linkName), so that an operator can tell
// a simulated adapter from a real one.
class CAboutDlg final : public ui::CDialogBase {
public:
    using enum about_box::Id;

    explicit CAboutDlg(std::u16string linkName = {}, std::u16string library = {});
    bool OnInitDialog() override;

private:
    std::u16string m_linkName;
    std::u16string m_library;
};

// A command of the main window's menu: the About item (IDs 16 to 31, of which only 16 exists)
// opens the About box modally over owner, built anew each time. Any other command is the
// platform's own and is left to it: false.
bool OnSysCommand(const ui::CDialogBase& owner, const LinkInfo& link, unsigned id);

// The toolkit's side of the About box (app/qt/ or app/win32/): its frame and icon when it is
// made, and what its built window needs before the text goes in.
void PrepareAboutBox(CAboutDlg& box);
void InitAboutBox(CAboutDlg& box);

} // namespace app
