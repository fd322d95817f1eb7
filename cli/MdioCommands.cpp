// MDIO: a PHY register read or written.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/Context.h"

namespace cli {

void AddMdioCommands(Commands& c)
{
    CTool& tool = c.tool;
    struct Values {
        std::string phy, reg, value;
    };
    Values& v = c.Make<Values>();
    constexpr uint32_t kMostInt = 0x7FFFFFFFu;

    auto* mdio = c.app.add_subcommand("mdio", "PHY registers over MDIO");
    mdio->require_subcommand(1);
    auto addAddress = [&](CLI::App* command) {
        command->add_option("PHY", v.phy, "the PHY address, 0 to 31")->required();
        command->add_option("REG", v.reg, "the register, 0 to 31")->required();
        c.addCommon(command);
    };
    auto phy = [&] { return static_cast<int>(Number("PHY", v.phy, 0, kMostInt)); };
    auto reg = [&] { return static_cast<int>(Number("REG", v.reg, 0, kMostInt)); };
    auto* read = mdio->add_subcommand("read", "read one register; prints 0xHHHH");
    addAddress(read);
    read->callback([&, phy, reg] {
        c.action = [&, phy, reg] {
            const int address = phy();
            const int registerAddress = reg();
            uint16_t value = 0;
            if (const int failed =
                    tool.Report(merako_mdio_read(tool.Handle(), address, registerAddress, &value)))
                return failed;
            char text[16];
            std::snprintf(text, sizeof text, "0x%04X\n", value);
            return tool.Done({{"value", value}}, text);
        };
    });
    auto* write = mdio->add_subcommand("write", "write one register");
    addAddress(write);
    write->add_option("VALUE", v.value, "the value, 0 to 0xFFFF")->required();
    write->callback([&, phy, reg] {
        c.action = [&, phy, reg] {
            const int address = phy();
            const int registerAddress = reg();
            const uint32_t value = Number("VALUE", v.value, 0, 0xFFFFFFFFu);
            return tool.Status(merako_mdio_write(tool.Handle(), address, registerAddress, value));
        };
    });
}

} // namespace cli
