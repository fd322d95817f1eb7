#pragma once

#include "ui/DialogTemplate.h"

namespace app {

// The controls of the shell's two templates. Each dialog takes its template's names into its
// own scope (`using enum`), so that handlers and tests say CMERAKOAppDlg::kIdTabControl. Control
// IDs are unique within a template, not across templates.
namespace main_dialog {
enum Id : int {
    kIdTabControl = 1000,
};
}

namespace about_box {
enum Id : int {
    kIdLink = 1000,    // names the link to the adapter, set when the box opens
    kIdLibrary = 1001, // the device library's file, by its full path
};
}

// The templates of the main window and the About box (ShellTemplates.cpp); each page's comes
// with its class.
extern const ui::DialogTemplate kMainTemplate;
extern const ui::DialogTemplate kAboutTemplate;

} // namespace app
