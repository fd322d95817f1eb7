#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/Pins.h"
#include "sim/SimulatedAdapter.h"

// The simulated adapter takes exactly the slots the panel lists for each pin: every function the
// I/O page and merako offer is accepted, and a slot they leave empty is refused.
TEST(PinTable, TheSimulatorAcceptsExactlyTheSlotsTheCoreLists)
{
    sim::CSimulatedAdapter adapter;
    for (int pin = 0; pin < core::kPinCount; ++pin) {
        int offered = 0;
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            const bool listed = *core::kPinFunctions[pin][slot] != '\0';
            offered += listed ? 1 : 0;
            const std::string answer = adapter.Execute("gpio configure " + std::to_string(pin) +
                                                       "," + std::to_string(slot) + "\r\n");
            EXPECT_EQ(answer.rfind("OK", 0) == 0, listed)
                << "pin " << pin << " slot " << slot << ": " << answer;
        }
        EXPECT_GE(offered, 5) << "every pin offers its GPIO and logic levels";
    }
    EXPECT_EQ(adapter.Execute("gpio configure 0," + std::to_string(core::kSlotCount) + "\r\n")
                  .rfind("ERR", 0),
              0u)
        << "no slot beyond the table";
}

// merako names a function by what the table calls it: each listed name finds its own slot.
TEST(PinTable, EveryListedFunctionIsFoundByItsName)
{
    for (int pin = 0; pin < core::kPinCount; ++pin)
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            const char* name = core::kPinFunctions[pin][slot];
            if (*name == '\0')
                continue;
            const std::optional<int> found = core::FindPinFunction(pin, name);
            ASSERT_TRUE(found.has_value()) << pin << " " << name;
            // Two slots of one pin may share a name only if the first one is meant.
            EXPECT_EQ(core::kPinFunctions[pin][*found], std::string(name));
        }
}
