// The SPI bus: its settings and a read.
#include <CLI/CLI.hpp>
#include <algorithm>

#include "cli/Context.h"
#include "core/Fields.h"

namespace cli {

// Registers the commands and their options. Values stay text until the action runs, when Number
// converts them with the option's name and range, so a bad number is reported like other bad
// input.
void AddSpiCommands(Commands& c)
{
    CTool& tool = c.tool;
    struct Values {
        bool csHigh = false, cpolHigh = false, cphaSecond = false, lsbFirst = false;
        std::string khz = "1000", count, fill = "0xFF";
    };
    // The options and the lambdas below use these values after this function has returned, so they
    // are made through Commands; a plain local would be gone by then.
    Values& v = c.Make<Values>();
    constexpr uint32_t kMost32 = 0xFFFFFFFFu;
    using core::field::kMaxArrayCount;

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
            merako_spi_settings settings{};
            settings.ncs_polarity = v.csHigh ? 1 : 0;
            settings.clock_polarity = v.cpolHigh ? 1 : 0;
            settings.clock_phase = v.cphaSecond ? 1 : 0;
            settings.lsb_first = v.lsbFirst ? 1 : 0;
            // Converted before the call below asks for the handle, so a bad clock is reported
            // before the device text is looked at.
            settings.kilohertz = Number("--khz", v.khz, 0, kMost32);
            return tool.Status(merako_spi_configure(tool.Handle(), &settings));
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
            // The result is dropped on purpose: no fill byte goes into the read, and the call only
            // refuses a value outside 0 to 255.
            Number("--fill", v.fill, 0, 0xFF);
            // The count goes to the library as typed, while the buffer size is clamped. A COUNT of
            // 0 still gets one byte of room, so data() points at real storage.
            const uint32_t count = Number("COUNT", v.count, 0, kMost32);
            // Room for the most one read carries (merako.h): a larger count is refused before
            // anything is read.
            std::vector<uint8_t> bytes(std::clamp(count, uint32_t{1}, kMaxArrayCount));
            uint32_t got = 0;
            if (const int failed =
                    tool.Report(merako_spi_read(tool.Handle(), bytes.data(), count, &got)))
                return failed;
            // Cut to the bytes that arrived, so unused room is not shown as data.
            bytes.resize(got);
            return tool.Bytes(bytes);
        };
    });
}

} // namespace cli
