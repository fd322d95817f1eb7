// The PLL: its frequency read or set.
#include <CLI/CLI.hpp>

#include "cli/Context.h"
#include "core/Fields.h"
#include "core/NumberRule.h"

namespace cli {

void AddPllCommands(Commands& c)
{
    CTool& tool = c.tool;
    struct Values {
        std::string khz;
    };
    Values& v = c.Make<Values>();

    auto* pll = c.app.add_subcommand("pll", "the PLL clock output");
    pll->require_subcommand(1);
    auto* get = pll->add_subcommand("get", "the frequency in kilohertz");
    c.addCommon(get);
    get->callback([&] {
        c.action = [&] {
            const auto got = core::PllGet(tool.Link());
            if (!tool.Succeeded(got))
                return 1;
            const std::string text = core::KilohertzText(got.value);
            return tool.Done({{"hertz", got.value}, {"kilohertz", text}}, text + "\n");
        };
    });
    auto* set = pll->add_subcommand("set", "set the frequency in kilohertz");
    set->add_option("KHZ", v.khz, "kilohertz, decimals allowed (100000.5)")->required();
    c.addCommon(set);
    set->callback([&] {
        c.action = [&] {
            const core::field::Read hertz = core::field::Kilohertz("KHZ", v.khz);
            if (!hertz.value)
                throw UsageError{hertz.error};
            return tool.Status(core::PllSet(tool.Link(), static_cast<int32_t>(*hertz.value)));
        };
    });
}

} // namespace cli
