#include "cli/Tool.h"

#include <CLI/CLI.hpp>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#include <stdlib.h>
#else
#include <unistd.h>
#endif
#if MERAKO_HAS_EDITLINE
#include <editline/readline.h>
#endif

#include "core/HexDump.h"
#include "core/NumberRule.h"
#include "core/Operations.h"
#include "core/Pins.h"

namespace cli {

namespace {

using Json = nlohmann::json;

// Bad input found after the arguments were parsed: exit status 2 with this message.
struct UsageError {
    std::string message;
};

// A number argument: the panel's number rule, but the whole text must be a number.
uint32_t Number(std::string_view argument, const std::string& text)
{
    if (const std::optional<uint32_t> value = core::ParseWholeNumber(text))
        return *value;
    throw UsageError{std::string(argument) + ": not a number: '" + text + "'"};
}

uint32_t NumberAtMost(std::string_view argument, const std::string& text, uint32_t most)
{
    const uint32_t value = Number(argument, text);
    if (value > most)
        throw UsageError{std::string(argument) + ": " + text + " is above " + std::to_string(most)};
    return value;
}

// Answers are 8-bit Latin-1 text; JSON strings are UTF-8.
std::string Latin1ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

// The adapter is opened at the first call an operation makes, so that every argument is
// checked before: bad input is reported as such even when no adapter is there.
struct DeviceMissing {};
class COpenOnUse final : public core::IDeviceLink {
public:
    explicit COpenOnUse(core::IDeviceLink& inner) : m_inner(inner) {}
    ~COpenOnUse() override
    {
        if (m_open)
            m_inner.CloseDevice();
    }

    int32_t OpenDevice() override { return Open(), 1; }
    int32_t CloseDevice() override { return 1; }
    int32_t SendCommand(const char* command, char* answer, int32_t size) override
    {
        return Open().SendCommand(command, answer, size);
    }
    int32_t GetBuffer(unsigned char* buffer, uint32_t count) override
    {
        return Open().GetBuffer(buffer, count);
    }
    int32_t PutBuffer(unsigned char* buffer, uint32_t count) override
    {
        return Open().PutBuffer(buffer, count);
    }
    int32_t SetExternalPowerLevel_Off() override { return Open().SetExternalPowerLevel_Off(); }
    int32_t SetExternalPowerLevel_3V3() override { return Open().SetExternalPowerLevel_3V3(); }
    int32_t SetExternalPowerLevel_2V5() override { return Open().SetExternalPowerLevel_2V5(); }
    int32_t SetExternalPowerLevel_1V8() override { return Open().SetExternalPowerLevel_1V8(); }

private:
    core::IDeviceLink& Open()
    {
        if (!m_open) {
            if (m_inner.OpenDevice() == 0)
                throw DeviceMissing{};
            m_open = true;
        }
        return m_inner;
    }

    core::IDeviceLink& m_inner;
    bool m_open = false;
};

std::string Hex(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

class CTool {
public:
    CTool(core::IDeviceLink& link, std::FILE* out, std::FILE* err)
        : m_link(link), m_out(out), m_err(err)
    {
    }

    bool asJson = false;

    void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), m_out); }

    // Success: the values as JSON, or the text for people.
    int Done(const Json& values, const std::string& text)
    {
        if (asJson) {
            nlohmann::json object = values.is_null() ? nlohmann::json::object() : values;
            object["ok"] = true;
            Print(object.dump() + "\n");
        } else {
            Print(text);
        }
        std::fflush(m_out);
        return kSuccess;
    }

    // The outcome of an operation: success, or its messages on standard error (and as JSON).
    bool Succeeded(const core::Outcome& outcome)
    {
        if (outcome.ok)
            return true;
        std::vector<std::string> messages = outcome.messages;
        if (messages.empty())
            messages.emplace_back("not enough memory for the transfer");
        for (const std::string& message : messages)
            std::fprintf(m_err, "%s\n", message.c_str());
        if (asJson)
            Print(nlohmann::json{{"ok", false}, {"error", messages.front()}, {"messages", messages}}
                      .dump() +
                  "\n");
        std::fflush(m_out);
        return false;
    }

    int Status(const core::Outcome& outcome)
    {
        return Succeeded(outcome) ? Done(nullptr, "") : kFailed;
    }

    // The panel's hex dump of the bytes, with a line end after its last line.
    std::string DumpText(const uint8_t* data, uint32_t count)
    {
        std::string text(core::HexDumpLength(count), '\0');
        core::FormatHexDumpTo(text.data(), data, count);
        if (count % 8)
            text += "\r\n";
        return text;
    }

    // Streams the dump of a large block in parts, so it never needs the whole text at once.
    void StreamDump(const uint8_t* data, uint32_t count)
    {
        constexpr uint32_t kPart = 1u << 16; // a multiple of eight bytes
        std::vector<char> text(core::HexDumpLength(kPart));
        for (uint32_t offset = 0; offset < count; offset += kPart) {
            const uint32_t n = std::min(kPart, count - offset);
            core::FormatHexDumpTo(text.data(), data + offset, n, offset);
            std::fwrite(text.data(), 1, core::HexDumpLength(n), m_out);
        }
        if (count % 8)
            Print("\r\n");
        std::fflush(m_out);
    }

    int Bytes(const std::vector<uint8_t>& bytes)
    {
        return Done({{"bytes", bytes}},
                    DumpText(bytes.data(), static_cast<uint32_t>(bytes.size())));
    }

    core::IDeviceLink& m_link;
    std::FILE* m_out;
    std::FILE* m_err;
};

bool StdinIsTerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

// The raw console: one command a line; libedit's line editing and history on a terminal
// (where there is no libedit, as on Windows, the terminal's own line input with a prompt).
int Console(CTool& tool)
{
    const bool terminal = StdinIsTerminal();
    int status = kSuccess;
    for (;;) {
        std::string line;
#if MERAKO_HAS_EDITLINE
        if (terminal) {
            char* read = readline("merako> ");
            if (!read)
                break;
            line = read;
            std::free(read);
            if (!line.empty())
                add_history(line.c_str());
        } else {
#else
        {
            if (terminal) {
                std::fputs("merako> ", stdout);
                std::fflush(stdout);
            }
#endif
            int c;
            bool any = false;
            while ((c = std::getchar()) != EOF && c != '\n') {
                line.push_back(static_cast<char>(c));
                any = true;
            }
            if (c == EOF && !any)
                break;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
        }
        const auto sent = core::SendRaw(tool.m_link, line);
        if (!tool.Succeeded(sent)) {
            status = kFailed;
            continue;
        }
        tool.Done({{"command", Latin1ToUtf8(line)}, {"answer", Latin1ToUtf8(sent.value)}},
                  sent.value);
    }
    return status;
}

} // namespace

int Run(int argc, char** argv, core::IDeviceLink& device, std::FILE* out, std::FILE* err)
{
    COpenOnUse link(device);
    CTool tool(link, out, err);

    CLI::App app{"merako: the MERAKO adapter from the command line.\n"
                 "Numbers are read as in the panel (0x hexadecimal, a leading 0 octal, else "
                 "decimal), but text that is not a number is an error.\n"
                 "Exit status: 0 success; 1 the adapter failed or refused (its message on "
                 "standard error); 2 usage or bad input.",
                 "merako"};
    app.require_subcommand(1);
    std::string deviceSpec;
    app.add_option("--device", deviceSpec,
                   "the adapter: sim, tcp:HOST:PORT, serial:PATH or none (overrides "
                   "MERAKO_DEVICE)");
    app.add_flag("--json", tool.asJson,
                 "print one JSON object per command: the values read, or the error");

    // Each command sets what runs once the arguments are parsed.
    std::function<int()> action;

    std::string sendText;
    auto* send = app.add_subcommand("send", "send one raw command (CR LF added); print the answer");
    send->add_option("TEXT", sendText, "the command text")->required();
    send->callback([&] {
        action = [&] {
            const auto sent = core::SendRaw(link, sendText);
            if (!tool.Succeeded(sent))
                return kFailed;
            return tool.Done({{"answer", Latin1ToUtf8(sent.value)}}, sent.value);
        };
    });

    auto* console = app.add_subcommand(
        "console", "raw commands line by line: line editing and history on a terminal, plain "
                   "lines from a pipe");
    console->callback([&] { action = [&] { return Console(tool); }; });

    std::string level;
    auto* voltage = app.add_subcommand("voltage", "switch the external I/O voltage");
    voltage->add_option("LEVEL", level, "off, 3.3, 2.5 or 1.8")
        ->required()
        ->check(CLI::IsMember({"off", "3.3", "2.5", "1.8"}));
    voltage->callback([&] {
        action = [&] {
            const core::Voltage v = level == "off"   ? core::Voltage::Off
                                    : level == "3.3" ? core::Voltage::V3_3
                                    : level == "2.5" ? core::Voltage::V2_5
                                                     : core::Voltage::V1_8;
            return tool.Status(core::SetVoltage(link, v));
        };
    });

    // Memory buffer.
    auto* mem = app.add_subcommand("mem", "the adapter's memory buffer");
    mem->require_subcommand(1);
    std::string memSize, memOutput, memInput;
    auto* memRead = mem->add_subcommand(
        "read", "read SIZE bytes from the start of the buffer: to FILE, or as the panel's hex "
                "dump on standard output");
    memRead->add_option("SIZE", memSize, "bytes to read")->required();
    memRead->add_option("-o,--output", memOutput, "write the bytes to this file");
    memRead->callback([&] {
        action = [&] {
            const uint32_t size = Number("SIZE", memSize);
            const auto read = core::ReadMemory(link, size);
            if (!tool.Succeeded(read))
                return kFailed;
            const uint8_t* data = read.value.bytes.get();
            if (!memOutput.empty()) {
                std::FILE* file = std::fopen(memOutput.c_str(), "wb");
                const bool written = file && std::fwrite(data, 1, size, file) == size;
                if (file && std::fclose(file) != 0)
                    return tool.Succeeded({false, {"cannot write " + memOutput}}), kFailed;
                if (!written)
                    return tool.Succeeded({false, {"cannot write " + memOutput}}), kFailed;
                return tool.Done({{"size", size}, {"file", memOutput}}, "");
            }
            if (tool.asJson)
                return tool.Done(
                    {{"size", size}, {"bytes", std::vector<uint8_t>(data, data + size)}}, "");
            tool.StreamDump(data, size);
            return kSuccess;
        };
    });
    auto* memWrite =
        mem->add_subcommand("write", "store the whole FILE at the start of the buffer");
    memWrite->add_option("FILE", memInput, "the file to send")
        ->required()
        ->check(CLI::ExistingFile);
    memWrite->callback([&] {
        action = [&] {
            uint32_t size = 0;
            const auto sent =
                core::WriteMemoryFromFile(link, memInput, [&](uint32_t n) { size = n; });
            if (!tool.Succeeded(sent))
                return kFailed;
            return tool.Done({{"size", size}}, "");
        };
    });

    // Pin multiplexer.
    auto* pins = app.add_subcommand("pins", "the pin multiplexer");
    pins->require_subcommand(1);
    std::string listPin;
    auto* pinsList =
        pins->add_subcommand("list", "the functions each pin offers, with their slots");
    pinsList->add_option("PIN", listPin, "one pin, 0 to 15");
    pinsList->callback([&] {
        action = [&] {
            int first = 0, last = core::kPinCount - 1;
            if (!listPin.empty())
                first = last = static_cast<int>(NumberAtMost("PIN", listPin, core::kPinCount - 1));
            nlohmann::json list = nlohmann::json::array();
            std::string text;
            for (int pin = first; pin <= last; ++pin) {
                nlohmann::json functions = nlohmann::json::array();
                text += "pin " + std::to_string(pin) + ":";
                for (int slot = 0; slot < core::kSlotCount; ++slot) {
                    const char* name = core::kPinFunctions[pin][slot];
                    if (*name == '\0')
                        continue;
                    functions.push_back({{"slot", slot}, {"name", name}});
                    text += (functions.size() > 1 ? ", " : " ") + std::to_string(slot) + "=" + name;
                }
                text += "\n";
                list.push_back({{"pin", pin}, {"functions", functions}});
            }
            return tool.Done({{"pins", list}}, text);
        };
    });
    std::vector<std::string> assignments;
    auto* pinsSet = pins->add_subcommand(
        "set", "route functions to pins, in the order given; FUNCTION by name (any case) or slot");
    pinsSet->add_option("PIN=FUNCTION", assignments, "pin and function")->required();
    pinsSet->callback([&] {
        action = [&] {
            std::vector<core::PinFunction> chosen;
            for (const std::string& assignment : assignments) {
                const std::size_t equals = assignment.find('=');
                if (equals == std::string::npos)
                    throw UsageError{"PIN=FUNCTION: no '=' in '" + assignment + "'"};
                const auto pin = static_cast<int>(
                    NumberAtMost("PIN", assignment.substr(0, equals), core::kPinCount - 1));
                const std::string function = assignment.substr(equals + 1);
                const std::optional<int> slot = core::FindPinFunction(pin, function);
                if (!slot)
                    throw UsageError{"FUNCTION: pin " + std::to_string(pin) + " offers no '" +
                                     function + "' (see merako pins list " + std::to_string(pin) +
                                     ")"};
                chosen.push_back({pin, *slot});
            }
            return tool.Status(core::ConfigurePins(link, chosen));
        };
    });

    // I2C.
    auto* i2c = app.add_subcommand("i2c", "the I2C buses");
    i2c->require_subcommand(1);
    int bus = 1;
    i2c->add_option("-b,--bus", bus, "the bus, 1 or 2")
        ->check(CLI::IsMember({1, 2}))
        ->capture_default_str();
    std::string slaveText, regText, countText = "2", sizeText = "1";
    std::vector<std::string> byteTexts;
    auto target = [&] {
        core::I2cTarget t;
        t.bus = bus;
        t.slave = NumberAtMost("SLAVE", slaveText, 0xFFFF);
        t.addressSize = Number("--addr-size", sizeText);
        if (t.addressSize > 4)
            throw UsageError{"--addr-size: 4 byte max reg address allowed"};
        t.address = Number("REG", regText);
        return t;
    };
    auto addTarget = [&](CLI::App* sub) {
        sub->add_option("SLAVE", slaveText, "the device address")->required();
        sub->add_option("REG", regText, "the register address")->required();
        sub->add_option("-a,--addr-size", sizeText, "bytes of register address, 0 to 4")
            ->capture_default_str();
    };
    auto* i2cScan = i2c->add_subcommand("scan", "list the addresses that answer");
    i2cScan->callback([&] {
        action = [&] {
            const auto found = core::I2cScan(link, bus);
            if (!tool.Succeeded(found))
                return kFailed;
            std::string text;
            for (const uint8_t address : found.value)
                text += Hex(address, 2) + "\n";
            return tool.Done({{"devices", found.value}}, text);
        };
    });
    auto* i2cRead = i2c->add_subcommand(
        "read", "read COUNT bytes from the register on: one value as 0xHH, or a hex dump");
    addTarget(i2cRead);
    i2cRead->add_option("-n,--count", countText, "bytes to read, 1 to 255")->capture_default_str();
    i2cRead->callback([&] {
        action = [&] {
            const core::I2cTarget t = target();
            const uint32_t count = Number("--count", countText);
            if (count > 255)
                throw UsageError{"--count: Not more then 255 bytes array allowed"};
            if (count == 1) {
                const auto read = core::I2cReadRegister(link, t);
                if (!tool.Succeeded(read))
                    return kFailed;
                if (!read.value) {
                    tool.Succeeded({false, {std::string(core::text::kCannotReadI2c)}});
                    return kFailed;
                }
                return tool.Done({{"value", *read.value}}, Hex(*read.value, 2) + "\n");
            }
            const auto read = core::I2cReadArray(link, t, count);
            if (!tool.Succeeded(read))
                return kFailed;
            return tool.Bytes(read.value);
        };
    });
    auto* i2cWrite = i2c->add_subcommand("write", "write bytes from the register on");
    addTarget(i2cWrite);
    i2cWrite->add_option("BYTE", byteTexts, "the bytes")->required();
    i2cWrite->callback([&] {
        action = [&] {
            const core::I2cTarget t = target();
            std::vector<uint32_t> values;
            for (const std::string& text : byteTexts)
                values.push_back(NumberAtMost("BYTE", text, 0xFF));
            if (t.addressSize + values.size() > 5)
                throw UsageError{"BYTE: one write carries at most 5 bytes with the register "
                                 "address; " +
                                 std::to_string(5 - t.addressSize) + " here"};
            return tool.Status(core::I2cWriteBytes(link, t, values));
        };
    });
    std::string speed;
    auto* i2cSpeed = i2c->add_subcommand("speed", "set the bus speed");
    i2cSpeed->add_option("SPEED", speed, "100k, 400k or 1m")
        ->required()
        ->check(CLI::IsMember({"100k", "400k", "1m"}));
    i2cSpeed->callback([&] {
        action = [&] {
            const int32_t index = speed == "100k" ? 0 : speed == "400k" ? 1 : 2;
            return tool.Status(core::I2cSetSpeed(link, bus, index));
        };
    });
    std::string bufferCount;
    auto* i2cBuffer = i2c->add_subcommand(
        "write-buffer",
        "write COUNT bytes from the start of the memory buffer from the register on");
    addTarget(i2cBuffer);
    i2cBuffer->add_option("COUNT", bufferCount, "bytes to write")->required();
    i2cBuffer->callback([&] {
        action = [&] {
            const core::I2cTarget t = target();
            return tool.Status(core::I2cWriteBuffer(link, t, Number("COUNT", bufferCount)));
        };
    });

    // SPI.
    auto* spi = app.add_subcommand("spi", "the SPI bus");
    spi->require_subcommand(1);
    bool csHigh = false, cpolHigh = false, cphaSecond = false, lsbFirst = false;
    std::string khz = "1000", spiCount, fill = "0xFF";
    auto* spiConfig = spi->add_subcommand("config", "set mode, bit order and clock");
    spiConfig->add_flag("--cs-high", csHigh, "chip select active high (default low)");
    spiConfig->add_flag("--cpol-high", cpolHigh, "clock idles high (default low)");
    spiConfig->add_flag("--cpha-second", cphaSecond, "sample on the second edge (default first)");
    spiConfig->add_flag("--lsb-first", lsbFirst, "least significant bit first (default MSB)");
    spiConfig->add_option("--khz", khz, "clock in kilohertz")->capture_default_str();
    spiConfig->callback([&] {
        action = [&] {
            core::SpiSettings settings;
            settings.ncsPolarity = csHigh ? 1 : 0;
            settings.clockPolarity = cpolHigh ? 1 : 0;
            settings.clockPhase = cphaSecond ? 1 : 0;
            settings.firstBit = lsbFirst ? 1 : 0;
            settings.kilohertz = Number("--khz", khz);
            return tool.Status(core::SpiConfigure(link, settings));
        };
    });
    auto* spiRead = spi->add_subcommand("read", "read COUNT bytes; prints a hex dump");
    spiRead->add_option("COUNT", spiCount, "bytes to read")->required();
    spiRead
        ->add_option("--fill", fill,
                     "the byte sent while reading, as in the panel (the adapter's command "
                     "carries none)")
        ->capture_default_str();
    spiRead->callback([&] {
        action = [&] {
            NumberAtMost("--fill", fill, 0xFF);
            const auto read = core::SpiRead(link, Number("COUNT", spiCount));
            if (!tool.Succeeded(read))
                return kFailed;
            return tool.Bytes(read.value);
        };
    });

    // MDIO.
    auto* mdio = app.add_subcommand("mdio", "PHY registers over MDIO");
    mdio->require_subcommand(1);
    std::string phyText, mdioRegText, valueText;
    auto* mdioRead = mdio->add_subcommand("read", "read one register; prints 0xHHHH");
    mdioRead->add_option("PHY", phyText, "the PHY address")->required();
    mdioRead->add_option("REG", mdioRegText, "the register")->required();
    mdioRead->callback([&] {
        action = [&] {
            const auto read = core::MdioRead(link, static_cast<int32_t>(Number("PHY", phyText)),
                                             static_cast<int32_t>(Number("REG", mdioRegText)));
            if (!tool.Succeeded(read))
                return kFailed;
            return tool.Done({{"value", read.value}}, Hex(read.value, 4) + "\n");
        };
    });
    auto* mdioWrite = mdio->add_subcommand("write", "write one register");
    mdioWrite->add_option("PHY", phyText, "the PHY address")->required();
    mdioWrite->add_option("REG", mdioRegText, "the register")->required();
    mdioWrite->add_option("VALUE", valueText, "the value")->required();
    mdioWrite->callback([&] {
        action = [&] {
            return tool.Status(core::MdioWrite(link, static_cast<int32_t>(Number("PHY", phyText)),
                                               static_cast<int32_t>(Number("REG", mdioRegText)),
                                               static_cast<int32_t>(Number("VALUE", valueText))));
        };
    });

    // PLL.
    auto* pll = app.add_subcommand("pll", "the PLL clock output");
    pll->require_subcommand(1);
    auto* pllGet = pll->add_subcommand("get", "the frequency in kilohertz");
    pllGet->callback([&] {
        action = [&] {
            const auto read = core::PllGet(link);
            if (!tool.Succeeded(read))
                return kFailed;
            const std::string text = core::KilohertzText(read.value);
            return tool.Done({{"hertz", read.value}, {"kilohertz", text}}, text + "\n");
        };
    });
    std::string pllKhz;
    auto* pllSet = pll->add_subcommand("set", "set the frequency in kilohertz");
    pllSet->add_option("KHZ", pllKhz, "kilohertz, decimals allowed (100000.5)")->required();
    pllSet->callback([&] {
        action = [&] {
            double value = 0;
            const char* end = pllKhz.data() + pllKhz.size();
            const auto [stop, error] = std::from_chars(pllKhz.data(), end, value);
            if (pllKhz.empty() || error != std::errc() || stop != end)
                throw UsageError{"KHZ: not a number: '" + pllKhz + "'"};
            return tool.Status(core::PllSet(link, core::HertzFromKilohertzText(pllKhz)));
        };
    });

    // SPI flash emulator.
    auto* flash = app.add_subcommand("flash", "the SPI flash emulator");
    flash->require_subcommand(1);
    std::string image, flashSize;
    auto* flashLoad = flash->add_subcommand(
        "load", "store an image at the start of the memory buffer; prints its size");
    flashLoad->add_option("FILE", image, "the image")->required()->check(CLI::ExistingFile);
    flashLoad->callback([&] {
        action = [&] {
            uint32_t size = 0;
            const auto sent = core::WriteMemoryFromFile(link, image, [&](uint32_t n) { size = n; });
            if (!tool.Succeeded(sent))
                return kFailed;
            return tool.Done({{"size", size}}, std::to_string(size) + "\n");
        };
    });
    auto* flashStart = flash->add_subcommand("start", "emulate a flash of the first SIZE bytes");
    flashStart->add_option("SIZE", flashSize, "the image size")->required();
    flashStart->callback([&] {
        action = [&] {
            return tool.Status(
                core::FlashStart(link, static_cast<int32_t>(Number("SIZE", flashSize))));
        };
    });
    auto* flashStop = flash->add_subcommand("stop", "stop the emulator");
    flashStop->callback([&] { action = [&] { return tool.Status(core::FlashStop(link)); }; });

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::fputs(app.help().c_str(), out);
        return kSuccess;
    } catch (const CLI::CallForAllHelp& e) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), out);
        return kSuccess;
    } catch (const CLI::ParseError& e) {
        std::fprintf(err, "merako: %s\nRun with --help for more information.\n", e.what());
        return kUsage;
    }
    if (!action) {
        std::fprintf(err, "merako: no command given\n");
        return kUsage;
    }

    if (!deviceSpec.empty()) {
#if defined(_WIN32)
        _putenv_s("MERAKO_DEVICE", deviceSpec.c_str());
#else
        setenv("MERAKO_DEVICE", deviceSpec.c_str(), 1);
#endif
    }
    try {
        return action();
    } catch (const UsageError& e) {
        std::fprintf(err, "merako: %s\n", e.message.c_str());
        return kUsage;
    } catch (const DeviceMissing&) {
        tool.Succeeded({false, {std::string(core::text::kNoDevice)}});
        return kFailed;
    }
}

} // namespace cli
