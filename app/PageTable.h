#pragma once

#include <memory>
#include <span>

#include "core/DeviceLink.h"
#include "pages/PageForm.h"
#include "ui/DialogTemplate.h"

namespace app {

// The page slots of the main window; the page table fills the first of them.
inline constexpr int kMaxPages = 64;

// One page of the panel, all that the shell knows of it: its tab caption, the template it is
// built from, how the page object is made, and the button its picture is taken after (by the
// page's own name for it; ui::kNoId: none, the page is pictured as it opens).
struct CPageEntry {
    const char* caption;
    const ui::DialogTemplate* dialogTemplate;
    std::unique_ptr<pages::CPageForm> (*make)(core::IDeviceLink& link);
    int screenshotButton;
};

// The panel's pages in tab order, the one list of them: it names the tabs and fills the main
// window's page slots, under every toolkit.
std::span<const CPageEntry> PageTable();

// Every template of the program, each once: the main window's, the About box's and the pages'.
std::span<const ui::DialogTemplate* const> AllTemplates();

} // namespace app
