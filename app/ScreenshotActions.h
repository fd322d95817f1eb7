#pragma once

#include <span>

namespace app {

// A page's picture shows what the page is for after one press of one of its buttons: the
// Response after a command, a dump after a read. The same presses under every toolkit, so the
// pictures of the two panels can be set side by side.
struct ScreenshotAction {
    int page;   // index in the page table
    int button; // control ID on that page
};

inline constexpr ScreenshotAction kScreenshotActions[] = {
    {0, 1003}, {1, 1006}, {3, 1018}, {4, 1040}, {6, 1037}};

inline std::span<const ScreenshotAction> ScreenshotActions()
{
    return kScreenshotActions;
}

} // namespace app
