// MDIO: a PHY register read or written.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/Context.h"
#include "core/Fields.h"

namespace cli {

void AddMdioCommands(Commands& c)
{
    using namespace core::field;
    CTool& tool = c.tool;
    struct Values {
        std::string phy, reg, value;
    };
    Values& v = c.Make<Values>();

    auto* mdio = c.app.add_subcommand("mdio", "PHY registers over MDIO");
    mdio->require_subcommand(1);
    auto addAddress = [&](CLI::App* command) {
        command->add_option("PHY", v.phy, "the PHY address, 0 to 31")->required();
        command->add_option("REG", v.reg, "the register, 0 to 31")->required();
        c.addCommon(command);
    };
    auto* read = mdio->add_subcommand("read", "read one register; prints 0xHHHH");
    addAddress(read);
    read->callback([&] {
        c.action = [&] {
            const uint32_t phy = Number("PHY", v.phy, 0, kMaxMdioAddress);
            const uint32_t reg = Number("REG", v.reg, 0, kMaxMdioAddress);
            const auto got =
                core::MdioRead(tool.Link(), static_cast<int32_t>(phy), static_cast<int32_t>(reg));
            if (!tool.Succeeded(got))
                return 1;
            char text[16];
            std::snprintf(text, sizeof text, "0x%04X\n", got.value);
            return tool.Done({{"value", got.value}}, text);
        };
    });
    auto* write = mdio->add_subcommand("write", "write one register");
    addAddress(write);
    write->add_option("VALUE", v.value, "the value, 0 to 0xFFFF")->required();
    write->callback([&] {
        c.action = [&] {
            const uint32_t phy = Number("PHY", v.phy, 0, kMaxMdioAddress);
            const uint32_t reg = Number("REG", v.reg, 0, kMaxMdioAddress);
            const uint32_t value = Number("VALUE", v.value, 0, kMaxMdioValue);
            return tool.Status(core::MdioWrite(tool.Link(), static_cast<int32_t>(phy),
                                               static_cast<int32_t>(reg),
                                               static_cast<int32_t>(value)));
        };
    });
}

} // namespace cli
