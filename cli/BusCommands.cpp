// The SPI bus, MDIO and the PLL: one setting or one read each.
#include <CLI/CLI.hpp>

#include "cli/Context.h"
#include "core/Fields.h"
#include "core/NumberRule.h"

namespace cli {

// Parsing a subcommand only stores its work in c.action. The number texts are checked when that
// action runs, so a bad one throws from there and not from the parser.
void AddSpiCommands(Commands& c)
{
    using namespace core::field;
    CTool& tool = c.tool;
    struct Values {
        bool csHigh = false, cpolHigh = false, cphaSecond = false, lsbFirst = false;
        // Numbers are kept as text, defaults included, so that a default passes through the same
        // checks as a typed value.
        std::string khz = "1000", count, fill = "0xFF";
    };
    // CLI11 writes these fields and the callbacks read them after this function has returned, so
    // they cannot be locals. The [&] captures reach c, tool and v through references; a plain
    // local captured that way would dangle.
    Values& v = c.Make<Values>();

    auto* spi = c.app.add_subcommand("spi", "the SPI bus");
    spi->require_subcommand(1);
    auto* config = spi->add_subcommand("config", "set mode, bit order and clock");
    config->add_flag("--cs-high", v.csHigh, "chip select active high (default low)");
    config->add_flag("--cpol-high", v.cpolHigh, "clock idles high (default low)");
    config->add_flag("--cpha-second", v.cphaSecond, "sample on the second edge (default first)");
    config->add_flag("--lsb-first", v.lsbFirst, "least significant bit first (default MSB)");
    config->add_option("--khz", v.khz, "clock in kilohertz")->capture_default_str();
    c.addCommon(config);
    config->callback([&] {
        c.action = [&] {
            core::SpiSettings settings;
            // With no flags all four settings are 0. For example, --cpol-high with --cpha-second
            // sets polarity and phase to 1, which is SPI mode 3.
            settings.ncsPolarity = v.csHigh ? 1 : 0;
            settings.clockPolarity = v.cpolHigh ? 1 : 0;
            settings.clockPhase = v.cphaSecond ? 1 : 0;
            settings.firstBit = v.lsbFirst ? 1 : 0;
            // This is cli::Number, which throws UsageError, despite the using directive above: the
            // names that brings in rank as global for look-up, so cli's own hides them.
            settings.kilohertz = Number("--khz", v.khz, 0, kMaxSpiKilohertz,
                                        "the most whose hertz the command carries");
            return tool.Status(core::SpiConfigure(tool.Link(), settings));
        };
    });
    auto* read = spi->add_subcommand("read", "read COUNT bytes; prints a hex dump");
    read->add_option("COUNT", v.count, "bytes to read, 1 to 255")->required();
    read->add_option("--fill", v.fill,
                     "the byte sent while reading, as in the panel (the adapter's command "
                     "carries none)")
        ->capture_default_str();
    c.addCommon(read);
    read->callback([&] {
        c.action = [&] {
            // Called for its check alone: the result is dropped because the read command has no
            // place for a fill byte, yet a value above 0xFF still stops the command before the bus
            // is read.
            Number("--fill", v.fill, 0, 0xFF);
            const uint32_t count = Number("COUNT", v.count, 1, kMaxArrayCount);
            const auto got = core::SpiRead(tool.Link(), count);
            if (!tool.Succeeded(got))
                return 1;
            return tool.Bytes(got.value);
        };
    });
}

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
    // CLI11 fills positionals in the order they are added, so PHY and REG come first and write
    // adds VALUE after this call: "mdio write 1 0 0x8000" gives phy 1, reg 0, value 0x8000. Both
    // subcommands can share the same fields because require_subcommand(1) lets just one be given.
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
            // Padded to at least four digits, so 0x1A prints as 0x001A.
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
            // All three texts are checked before the write is sent, so a bad VALUE leaves the
            // register untouched.
            const uint32_t value = Number("VALUE", v.value, 0, kMaxMdioValue);
            return tool.Status(core::MdioWrite(tool.Link(), static_cast<int32_t>(phy),
                                               static_cast<int32_t>(reg),
                                               static_cast<int32_t>(value)));
        };
    });
}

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
            // The structured result carries both units, with the kilohertz as the same text that
            // is printed.
            return tool.Done({{"hertz", got.value}, {"kilohertz", text}}, text + "\n");
        };
    });
    auto* set = pll->add_subcommand("set", "set the frequency in kilohertz");
    set->add_option("KHZ", v.khz, "kilohertz, decimals allowed (100000.5)")->required();
    c.addCommon(set);
    set->callback([&] {
        c.action = [&] {
            // core's Kilohertz returns its error instead of throwing, so it is turned into a
            // UsageError here, as Number does for the other arguments. The value it yields is in
            // hertz: 100000.5 becomes 100000500.
            const core::field::Read hertz = core::field::Kilohertz("KHZ", v.khz);
            if (!hertz.value)
                throw UsageError{hertz.error};
            return tool.Status(core::PllSet(tool.Link(), static_cast<int32_t>(*hertz.value)));
        };
    });
}

} // namespace cli
