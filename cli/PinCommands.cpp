// The pin multiplexer.
#include <CLI/CLI.hpp>

#include "cli/Context.h"
#include "core/Pins.h"

namespace cli {

// Lists the functions that pins offer and routes chosen functions to pins. The list command works
// from the table in core::kPinFunctions, while set turns each function text into a slot with
// merako_pin_function and sends the slot with merako_pin_set. Because set works in two passes, a
// mistake in the last assignment leaves every pin as it was.
void AddPinCommands(Commands& c)
{
    CTool& tool = c.tool;
    struct Values {
        std::string listPin;
        std::vector<std::string> assignments;
    };
    Values& v = c.Make<Values>();
    constexpr uint32_t kLastPin = core::kPinCount - 1;

    auto* pins = c.app.add_subcommand("pins", "the pin multiplexer");
    pins->require_subcommand(1);
    auto* list = pins->add_subcommand("list", "the functions each pin offers, with their slots");
    list->add_option("PIN", v.listPin, "one pin, 0 to 15");
    c.addCommon(list);
    list->callback([&] {
        c.action = [&] {
            int first = 0, last = static_cast<int>(kLastPin);
            // One PIN narrows the loop to a single round; without it the loop covers pin 0 to
            // kLastPin.
            if (!v.listPin.empty())
                first = last = static_cast<int>(Number("PIN", v.listPin, 0, kLastPin));
            Json all = Json::array();
            std::string text;
            for (int pin = first; pin <= last; ++pin) {
                Json functions = Json::array();
                text += "pin " + std::to_string(pin) + ":";
                for (int slot = 0; slot < core::kSlotCount; ++slot) {
                    const char* name = core::kPinFunctions[pin][slot];
                    // An empty name marks a slot without a function. It is skipped but still
                    // counted, so the numbers shown remain the real slots.
                    if (*name == '\0')
                        continue;
                    functions.push_back({{"slot", slot}, {"name", name}});
                    // The entry is already in functions, so a size above 1 means another came
                    // before it: names A and B in slots 0 and 2 give " 0=A, 2=B".
                    text += (functions.size() > 1 ? ", " : " ") + std::to_string(slot) + "=" + name;
                }
                text += "\n";
                all.push_back({{"pin", pin}, {"functions", functions}});
            }
            return tool.Done({{"pins", all}}, text);
        };
    });

    auto* set = pins->add_subcommand(
        "set", "route functions to pins, in the order given; FUNCTION by name (any case) or slot");
    set->add_option("PIN=FUNCTION", v.assignments, "pin and function")->required();
    c.addCommon(set);
    set->callback([&] {
        c.action = [&] {
            // Every assignment is read before the first is sent.
            std::vector<std::pair<int, int>> chosen;
            for (const std::string& assignment : v.assignments) {
                // The first '=' splits the text, so any later one stays in the function.
                const std::size_t equals = assignment.find('=');
                if (equals == std::string::npos)
                    throw UsageError{"PIN=FUNCTION: no '=' in '" + assignment + "'"};
                // The bound only makes the value fit an int; the pin itself is left to
                // merako_pin_function.
                const auto pin =
                    static_cast<int>(Number("PIN", assignment.substr(0, equals), 0, 0x7FFFFFFFu));
                const std::string function = assignment.substr(equals + 1);
                const int slot = merako_pin_function(pin, function.c_str());
                if (slot < 0)
                    throw UsageError{"FUNCTION: pin " + std::to_string(pin) + " offers no '" +
                                     function + "' (see merako pins list " + std::to_string(pin) +
                                     ")"};
                chosen.emplace_back(pin, slot);
            }
            // The first failure ends the loop, and assignments already sent are not taken back.
            for (const auto& [pin, slot] : chosen) {
                if (const int failed = tool.Report(merako_pin_set(tool.Handle(), pin, slot)))
                    return failed;
            }
            return tool.Done(nullptr, "");
        };
    });
}

} // namespace cli
