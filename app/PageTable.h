#pragma once

#include <memory>
#include <span>

#include "core/DeviceLink.h"
#include "pages/PageForm.h"

namespace app {

// The page slots of the tab control; the page table fills the first of them.
inline constexpr int kMaxPages = 64;

// One page of the panel: its tab caption and how the page object is made.
struct CPageEntry {
    const char* caption;
    std::unique_ptr<pages::CPageForm> (*make)(core::IDeviceLink& link);
};

// The panel's pages in tab order, the one list of them: it names the tabs and fills the tab
// control's page slots, under every toolkit.
std::span<const CPageEntry> PageTable();

} // namespace app
