#pragma once

// The numbers of the shell's own resources: the main window's and the About box's templates and
// controls, and the string table. Each page's template brings its own control IDs with it
// (res/<Page>Template.h). Control IDs are unique within a template, not across templates.

namespace res {

// Dialog templates.
enum : int {
    kIdAboutBox = 100,
    kIdMainDialog = 102,
};

// String table entries.
enum : int {
    kIdsAboutBox = 101,
};

// The controls of each template. A dialog class takes its template's names into its own scope
// (`using enum`), so that handlers and tests say CMERAKOAppDlg::kIdTabControl.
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

} // namespace res
