// MDIO: a PHY register read or written.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/Context.h"
#include "cli/Maps.h"

namespace cli {

void AddMdioCommands(Commands& c)
{
    CTool& tool = c.tool;
    // The read and write commands take --mmd with a device number, kept in mmd, while show takes
    // it as a bare flag, kept in showMmd.
    struct Values {
        std::string phy, reg, value, mmd;
        bool showMmd = false;
    };
    Values& v = c.Make<Values>();
    // Bounds the numbers that are cast to int, so none turns negative; the narrower ranges in the
    // help texts are not checked here.
    constexpr uint32_t kMostInt = 0x7FFFFFFFu;

    auto* mdio = c.app.add_subcommand("mdio", "PHY registers over MDIO");
    mdio->require_subcommand(1);
    auto addAddress = [&](CLI::App* command) {
        command->add_option("PHY", v.phy, "the PHY address, 0 to 31")->required();
        command->add_option("REG", v.reg, "the register, 0 to 31 (0 to 0xFFFF with --mmd)")
            ->required();
        command->add_option("--mmd", v.mmd,
                            "DEV: a register of MMD device DEV (0 to 31), reached through "
                            "registers 13 and 14");
        c.addCommon(command);
    };
    // The MMD device of --mmd, or -1 for a plain register.
    auto mmd = [&] {
        // Device 0 can be asked for, so an absent option needs a value of its own. No typed number
        // gives -1, since the range starts at 0.
        return v.mmd.empty() ? -1 : static_cast<int>(Number("--mmd", v.mmd, 0, kMostInt));
    };
    auto phy = [&] { return static_cast<int>(Number("PHY", v.phy, 0, kMostInt)); };
    auto reg = [&] { return static_cast<int>(Number("REG", v.reg, 0, kMostInt)); };
    auto* read = mdio->add_subcommand("read", "read one register; prints 0xHHHH");
    addAddress(read);
    // phy, reg and mmd are locals of this function and the action runs after it has returned, so
    // they are copied into both lambdas.
    read->callback([&, phy, reg, mmd] {
        c.action = [&, phy, reg, mmd] {
            const int address = phy();
            const int registerAddress = reg();
            const int device = mmd();
            uint16_t value = 0;
            // Any device from 0 up takes the MMD call, and -1 takes the plain register read.
            if (const int failed = tool.Report(
                    device < 0
                        ? merako_mdio_read(tool.Handle(), address, registerAddress, &value)
                        : merako_mdio_mmd_read(tool.Handle(), address, device,
                                               static_cast<uint32_t>(registerAddress), &value)))
                return failed;
            // Four digits at least, so a value of 5 prints as 0x0005; the JSON carries it as a
            // number.
            char text[16];
            std::snprintf(text, sizeof text, "0x%04X\n", value);
            return tool.Done({{"value", value}}, text);
        };
    });
    auto* write = mdio->add_subcommand("write", "write one register");
    addAddress(write);
    write->add_option("VALUE", v.value, "the value, 0 to 0xFFFF")->required();
    write->callback([&, phy, reg, mmd] {
        c.action = [&, phy, reg, mmd] {
            const int address = phy();
            const int registerAddress = reg();
            const int device = mmd();
            // The full 32 bits are accepted and handed on, so a value such as 0x12345 reaches the
            // library whole instead of being cut to 0x2345 here.
            const uint32_t value = Number("VALUE", v.value, 0, 0xFFFFFFFFu);
            if (device >= 0)
                return tool.Status(merako_mdio_mmd_write(
                    tool.Handle(), address, device, static_cast<uint32_t>(registerAddress), value));
            return tool.Status(merako_mdio_write(tool.Handle(), address, registerAddress, value));
        };
    });
    // The standard registers by the PHY map, and the link in one line; with --mmd the clause 45
    // registers behind 13 and 14, and EEE in one line.
    auto* show = mdio->add_subcommand("show", "decode the standard PHY registers and the link");
    show->add_option("PHY", v.phy, "the PHY address, 0 to 31")->required();
    show->add_flag("--mmd", v.showMmd,
                   "the clause 45 MMD registers instead (PMA/PMD, PCS, AN and EEE), through "
                   "registers 13 and 14");
    c.addCommon(show);
    show->callback([&, phy] {
        c.action = [&, phy] {
            const int address = phy();
            // The maps are loaded before the adapter's handle is asked for, so a map that cannot
            // be loaded ends the command before any register is read. The handle keeps them alive
            // through the call below.
            const MapsHandle maps = LoadRunMaps(c.app);
            char* text = nullptr;
            // Both calls take the same arguments and return the same kind of text, so one pointer
            // serves either.
            const auto statusJson = v.showMmd ? merako_phy_mmd_status_json : merako_phy_status_json;
            if (const int failed =
                    tool.Report(statusJson(tool.Handle(), maps.get(), address, &text)))
                return failed;
            // The text is the library's to free. It is owned before it is parsed, because
            // Json::parse throws on malformed text and would otherwise leak it.
            const std::unique_ptr<char, decltype(&merako_free)> owned(text, &merako_free);
            const Json status = Json::parse(text);
            std::string out;
            // The lines for people are built from the same JSON object that Done receives, so the
            // two forms of output rest on one reading of the PHY.
            for (const Json& reg : status["registers"])
                out += RegisterText(reg);
            out += status["summary"].get<std::string>() + "\n";
            return tool.Done(status, out);
        };
    });
}

} // namespace cli
