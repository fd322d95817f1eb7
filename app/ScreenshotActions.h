#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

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

// A picture's file name without its extension, "NN-caption": the tab's index in two digits,
// the caption in lower case with every run of characters other than letters and digits one
// '-', none at either end.
inline std::string ScreenshotStem(int index, std::string_view caption)
{
    char number[16];
    std::snprintf(number, sizeof number, "%02d-", index);
    std::string name = number;
    const std::size_t start = name.size();
    bool dash = false;
    for (const char c : caption) {
        const bool digit = c >= '0' && c <= '9';
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        if (digit || upper || lower) {
            if (dash)
                name += '-';
            dash = false;
            name += static_cast<char>(upper ? c - 'A' + 'a' : c);
        } else if (name.size() > start) {
            dash = true; // written only if a letter or digit follows
        }
    }
    return name;
}

} // namespace app
