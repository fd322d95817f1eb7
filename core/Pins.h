#pragma once

#include <optional>
#include <string_view>

#include "sim/PinTable.h"

namespace core {

// The pin table is the simulator's (sim/PinTable.h, header only): the adapter and the panel
// must offer the same functions in the same slots, and the simulator may depend on nothing of
// ours, so the core takes the names from there.
using sim::kPinCount;
using sim::kPinFunctions;
using sim::kSlotCount;
using sim::PinOffers;

// The slot of a function of pin, by its name in any case (ASCII letters) or by its slot number
// as text; empty when the pin offers no such function.
std::optional<int> FindPinFunction(int pin, std::string_view function);

} // namespace core
