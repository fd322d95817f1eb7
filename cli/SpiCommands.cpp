// The SPI bus: its settings and a read.
#include <CLI/CLI.hpp>

#include "cli/Context.h"
#include "core/Fields.h"

namespace cli {

void AddSpiCommands(Commands& c)
{
    using namespace core::field;
    CTool& tool = c.tool;
    struct Values {
        bool csHigh = false, cpolHigh = false, cphaSecond = false, lsbFirst = false;
        std::string khz = "1000", count, fill = "0xFF";
    };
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
            settings.ncsPolarity = v.csHigh ? 1 : 0;
            settings.clockPolarity = v.cpolHigh ? 1 : 0;
            settings.clockPhase = v.cphaSecond ? 1 : 0;
            settings.firstBit = v.lsbFirst ? 1 : 0;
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
            Number("--fill", v.fill, 0, 0xFF);
            const uint32_t count = Number("COUNT", v.count, 1, kMaxArrayCount);
            const auto got = core::SpiRead(tool.Link(), count);
            if (!tool.Succeeded(got))
                return 1;
            return tool.Bytes(got.value);
        };
    });
}

} // namespace cli
