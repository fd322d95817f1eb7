// The PLL: its frequency read or set, in hertz.
#include <CLI/CLI.hpp>

#include "cli/Context.h"
#include "core/NumberRule.h"

namespace cli {

// Reads or sets the PLL frequency, with one library call for each command. The set command first
// turns its text into whole hertz with Hertz, so the text is dealt with before the adapter is
// used.
void AddPllCommands(Commands& c)
{
    CTool& tool = c.tool;
    struct Values {
        std::string hertz;
    };
    Values& v = c.Make<Values>();

    auto* pll = c.app.add_subcommand("pll", "the PLL clock output");
    pll->require_subcommand(1);
    auto* get = pll->add_subcommand("get", "the frequency in hertz");
    c.addCommon(get);
    get->callback([&] {
        c.action = [&] {
            uint32_t hertz = 0;
            if (const int failed = tool.Report(merako_pll_get(tool.Handle(), &hertz)))
                return failed;
            // JSON carries the frequency twice, as a number in hertz and as kilohertz text; the
            // plain output is the hertz alone, so a script can use it directly.
            return tool.Done({{"hertz", hertz}, {"kilohertz", core::KilohertzText(hertz)}},
                             std::to_string(hertz) + "\n");
        };
    });
    auto* set = pll->add_subcommand("set", "set the frequency in hertz");
    set->add_option("HZ", v.hertz,
                    "hertz, or with k or M behind it (any case): 125M, 125000k, 1.5M, 125000000")
        ->required();
    c.addCommon(set);
    set->callback([&] {
        c.action = [&] {
            const uint32_t hertz = Hertz("HZ", v.hertz);
            return tool.Status(merako_pll_set(tool.Handle(), hertz));
        };
    });
}

} // namespace cli
