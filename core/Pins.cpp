/*
 * Looks a pin's function text up among the names in its table row first, and only then reads it as
 * a slot number.
 */
#include "core/Pins.h"

#include <cstdint>

#include "core/NumberRule.h"

namespace core {

std::optional<int> FindPinFunction(int pin, std::string_view function)
{
    if (pin < 0 || pin >= kPinCount)
        return std::nullopt;
    const auto& cells = kPinFunctions[pin];
    auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string_view name = cells[slot];
        // Skipping empty cells keeps an empty text from matching an unused slot.
        if (name.empty() || name.size() != function.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = lower(name[i]) == lower(function[i]);
        if (same)
            return slot;
    }
    if (const std::optional<uint32_t> slot = ParseWholeNumber(function)) {
        // The range test must come first, as it guards the index; "0x2" gives slot 2 unless that
        // cell is empty.
        if (*slot < static_cast<uint32_t>(kSlotCount) && *cells[*slot] != '\0')
            return static_cast<int>(*slot);
    }
    return std::nullopt;
}

} // namespace core
