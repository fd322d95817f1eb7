// The I2C buses.
#include <CLI/CLI.hpp>

#include "cli/Context.h"
#include "cli/Files.h"
#include "core/Fields.h"

namespace cli {

namespace {

std::string Hex(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

struct Values {
    int bus = 1;
    std::string slave, reg, count = "2", addressSize = "1";
    std::vector<std::string> bytes;
    std::string speed, bufferCount, input;
};

core::I2cTarget Target(const Values& v)
{
    using namespace core::field;
    core::I2cTarget t;
    t.bus = v.bus;
    t.slave = Number("SLAVE", v.slave, 0, kMaxSlave);
    t.addressSize =
        Number("--addr-size", v.addressSize, 0, kMaxAddressSize, core::text::kSizeRefused);
    t.address = Number("REG", v.reg, 0, MaxRegister(t.addressSize),
                       "the most that " + std::to_string(t.addressSize) +
                           " register address byte(s) carry (--addr-size)");
    return t;
}

} // namespace

void AddI2cCommands(Commands& c)
{
    using namespace core::field;
    CTool& tool = c.tool;
    Values& v = c.Make<Values>();

    // The bus and the register address size may stand before or after the verb.
    auto addBus = [&](CLI::App* command) {
        command->add_option("-b,--bus", v.bus, "the bus, 1 or 2")
            ->check(CLI::IsMember({1, 2}))
            ->capture_default_str();
    };
    auto addAddressSize = [&](CLI::App* command) {
        command->add_option("-a,--addr-size", v.addressSize, "bytes of register address, 0 to 4")
            ->capture_default_str();
    };
    auto addTarget = [&](CLI::App* command) {
        command->add_option("SLAVE", v.slave, "the device address")->required();
        command->add_option("REG", v.reg, "the register address")->required();
        addBus(command);
        addAddressSize(command);
        c.addCommon(command);
    };
    auto* i2c = c.app.add_subcommand("i2c", "the I2C buses");
    i2c->require_subcommand(1);
    addBus(i2c);
    addAddressSize(i2c);

    auto* scan = i2c->add_subcommand("scan", "list the addresses that answer");
    addBus(scan);
    c.addCommon(scan);
    scan->callback([&] {
        c.action = [&] {
            const auto found = core::I2cScan(tool.Link(), v.bus);
            if (!found.Accepted() && found.ok)
                return tool.Failed(std::string(core::field::text::kScanAddressTooHigh) + ": " +
                                   Escaped(found.refusals.front()));
            if (!tool.Succeeded(found))
                return 1;
            std::string text;
            for (const uint8_t address : found.value)
                text += Hex(address, 2) + "\n";
            return tool.Done({{"devices", found.value}}, text);
        };
    });

    auto* read = i2c->add_subcommand(
        "read", "read COUNT bytes from the register on: one value as 0xHH, or a hex dump");
    addTarget(read);
    read->add_option("-n,--count", v.count, "bytes to read, 1 to 255")->capture_default_str();
    read->callback([&] {
        c.action = [&] {
            const core::I2cTarget t = Target(v);
            const uint32_t count =
                Number("--count", v.count, 1, kMaxArrayCount, core::text::kCountRefused);
            if (count == 1) {
                const auto got = core::I2cReadRegister(tool.Link(), t);
                if (!tool.Succeeded(got))
                    return 1;
                if (!got.value)
                    return tool.Succeeded(core::Outcome::Failure(core::text::kCannotReadI2c)), 1;
                const uint8_t value = *got.value;
                return tool.Done({{"value", value}, {"bytes", {value}}}, Hex(value, 2) + "\n");
            }
            const auto got = core::I2cReadArray(tool.Link(), t, count);
            if (!tool.Succeeded(got))
                return 1;
            return tool.Bytes(got.value);
        };
    });

    auto* write = i2c->add_subcommand("write", "write bytes from the register on");
    addTarget(write);
    write->add_option("BYTE", v.bytes, "the bytes")->required();
    write->callback([&] {
        c.action = [&] {
            const core::I2cTarget t = Target(v);
            std::vector<uint32_t> values;
            for (const std::string& text : v.bytes)
                values.push_back(Number("BYTE", text, 0, 0xFF));
            if (t.addressSize + values.size() > kMaxI2cWriteBytes)
                throw UsageError{"BYTE: one write carries at most " +
                                 std::to_string(kMaxI2cWriteBytes) +
                                 " bytes with the register address; " +
                                 std::to_string(kMaxI2cWriteBytes - t.addressSize) + " here"};
            return tool.Status(core::I2cWriteBytes(tool.Link(), t, values));
        };
    });

    auto* speed = i2c->add_subcommand("speed", "set the bus speed");
    speed->add_option("SPEED", v.speed, "100k, 400k or 1m")
        ->required()
        ->check(CLI::IsMember({"100k", "400k", "1m"}));
    addBus(speed);
    c.addCommon(speed);
    speed->callback([&] {
        c.action = [&] {
            const int32_t index = v.speed == "100k" ? 0 : v.speed == "400k" ? 1 : 2;
            return tool.Status(core::I2cSetSpeed(tool.Link(), v.bus, index));
        };
    });

    auto* buffer = i2c->add_subcommand(
        "write-buffer",
        "write COUNT bytes from the start of the memory buffer from the register on; with "
        "--input, store those bytes in the buffer first");
    addTarget(buffer);
    buffer->add_option("COUNT", v.bufferCount, "bytes to write (with --input: its size)");
    buffer->add_option("-i,--input", v.input,
                       "a file (- for standard input) to store at the start of the buffer first");
    buffer->callback([&] {
        c.action = [&] {
            const core::I2cTarget t = Target(v);
            if (v.input.empty() && v.bufferCount.empty())
                throw UsageError{"COUNT: required without --input"};
            const MemoryLimit limit = LimitFor(tool);
            std::vector<uint8_t> bytes;
            if (!v.input.empty())
                bytes = ReadInput("--input", v.input, limit.bytes);
            const auto most = v.input.empty() ? limit.bytes : static_cast<uint32_t>(bytes.size());
            const uint32_t count =
                v.bufferCount.empty()
                    ? most
                    : Number("COUNT", v.bufferCount, 1, most,
                             v.input.empty() ? "the adapter's memory size" : "the input's size");
            if (count == 0)
                throw UsageError{"--input: '" + v.input + "' is empty"};
            if (!v.input.empty() &&
                !tool.Succeeded(core::WriteMemory(tool.Link(), bytes.data(),
                                                  static_cast<uint32_t>(bytes.size()))))
                return 1;
            return tool.Status(core::I2cWriteBuffer(tool.Link(), t, count));
        };
    });
}

} // namespace cli
