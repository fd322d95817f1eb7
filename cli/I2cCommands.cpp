// The I2C buses.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>

#include "cli/Context.h"
#include "cli/Files.h"
#include "core/Fields.h"

namespace cli {

namespace {

// The widest values the library's parameters hold: numbers are only kept within their type here,
// and the library judges whether they suit the bus.
constexpr uint32_t kMost32 = 0xFFFFFFFFu;
// The bound for numbers cast to int, so that a large one cannot turn negative.
constexpr uint32_t kMostInt = 0x7FFFFFFFu;
// The most bytes one read carries; --split reads more as several.
constexpr uint32_t kMostOneRead = core::field::kMaxArrayCount;

// digits is a minimum, not a cut: Hex(5, 2) gives "0x05", and Hex(0x1A3, 2) gives "0x1A3". Eight
// digits, the prefix and the closing zero take 11 of the 16 characters.
std::string Hex(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// One object serves all the i2c commands, which works because a run carries out just one of them.
// Numbers stay text until the action runs, so the defaults are text as well.
struct Values {
    std::string bus = "1", addressSize = "1";
    std::string slave, reg, count = "1";
    bool split = false;
    std::vector<std::string> bytes;
    std::string speed, bufferCount, input;
};

// The numbers of a target as the library takes them; whether they fit the bus is its to say.
struct Target {
    int bus;
    uint32_t slave, reg;
    int addressSize;
};

int Bus(const Values& v)
{
    return static_cast<int>(Number("--bus", v.bus, 0, kMostInt));
}

// Braced values are evaluated from left to right, so the numbers are read in the order bus, slave,
// register, address size.
Target TargetOf(const Values& v)
{
    return {Bus(v), Number("SLAVE", v.slave, 0, kMost32), Number("REG", v.reg, 0, kMost32),
            static_cast<int>(Number("--addr-size", v.addressSize, 0, kMostInt))};
}

// COUNT bytes from the register on, as reads of at most kMostOneRead bytes from consecutive
// registers (a register address of no bytes reads on where the device left off). Stops at a
// read that returns fewer bytes than asked, keeping what came.
int SplitRead(CTool& tool, const Target& t, uint32_t count, std::vector<uint8_t>& bytes)
{
    // Every read's register is checked before the first goes out, so a register beyond the
    // address size stops the whole read, not its last part.
    if (t.addressSize > 0 && t.addressSize <= 4) {
        // count must be at least 1 here, or count - 1 would wrap; the caller comes only with more
        // than kMostOneRead. For register 0x10 and 600 bytes, 599 / 255 is 2, so the last read
        // starts 510 further on, at 0x20E, which one address byte cannot carry. The sum is taken
        // in 64 bits so that a register near the top of 32 bits does not wrap and pass.
        const uint64_t last = uint64_t{t.reg} + (count - 1) / kMostOneRead * kMostOneRead;
        if (last > core::field::MaxRegister(static_cast<uint32_t>(t.addressSize))) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "--split: the last read would start at register 0x%llX, beyond what "
                          "%d register address byte(s) carry (--addr-size)",
                          static_cast<unsigned long long>(last), t.addressSize);
            throw UsageError{text};
        }
    }
    uint32_t have = 0;
    // 600 bytes go out as reads of 255, 255 and 90. The vector grows by one part at a time, so a
    // large count takes no memory for bytes that have not been asked for yet.
    while (have < count) {
        const uint32_t part = std::min(kMostOneRead, count - have);
        const uint32_t reg = t.addressSize == 0 ? t.reg : t.reg + have;
        bytes.resize(have + part);
        uint32_t got = 0;
        // A failure in a later part ends the command with that status; the caller then prints
        // nothing of the parts already read.
        if (const int failed =
                tool.Report(merako_i2c_read(tool.Handle(), t.bus, t.slave, reg, t.addressSize,
                                            bytes.data() + have, part, &got)))
            return failed;
        have += got;
        if (got < part)
            break;
    }
    // Drops the unfilled tail that a short read leaves, so the size is what the device returned.
    bytes.resize(have);
    return 0;
}

} // namespace

// The callbacks and actions outlive this call. They hold c, tool and v by reference, so the
// Commands object must live until the action has run; a local they need, such as speeds, is copied
// into them.
void AddI2cCommands(Commands& c)
{
    CTool& tool = c.tool;
    Values& v = c.Make<Values>();

    // The bus and the register address size may stand before the command group, after it and
    // after the verb.
    auto addBus = [&](CLI::App* command) {
        // Each place the option may stand fills the same string, so an action need not ask where
        // it was given.
        return command->add_option("-b,--bus", v.bus, "the bus, 1 or 2")->capture_default_str();
    };
    auto addAddressSize = [&](CLI::App* command) {
        return command
            ->add_option("-a,--addr-size", v.addressSize, "bytes of register address, 0 to 4")
            ->capture_default_str();
    };
    auto addTarget = [&](CLI::App* command) {
        command->add_option("SLAVE", v.slave, "the device address")->required();
        command->add_option("REG", v.reg, "the register address")->required();
        addBus(command);
        addAddressSize(command);
        c.addCommon(command);
    };
    CLI::Option* topBus = addBus(&c.app);
    CLI::Option* topSize = addAddressSize(&c.app);
    auto* i2c = c.app.add_subcommand("i2c", "the I2C buses");
    i2c->require_subcommand(1);
    addBus(i2c);
    addAddressSize(i2c);
    // Before the command group they are the i2c commands' and nobody else's.
    c.app.callback([&c, topBus, topSize] {
        // count() tells an option that was typed from one that only has its default, so "-b 2 mdio
        // ..." is refused while a plain "mdio ..." passes. CLI11 keeps one such callback for an
        // app, so setting another on c.app would replace this check.
        for (const CLI::Option* option : {topBus, topSize}) {
            if (option->count() > 0 && !c.app.got_subcommand("i2c"))
                throw CLI::ValidationError(option->get_name(false, true) +
                                           ": only the i2c commands take it");
        }
    });

    auto* scan = i2c->add_subcommand("scan", "list the addresses that answer");
    addBus(scan);
    c.addCommon(scan);
    scan->callback([&] {
        // The parse callback only stores the action. The bus number is converted and the adapter
        // used when the action runs, once parsing is over.
        c.action = [&] {
            uint8_t addresses[MERAKO_SCAN_SIZE];
            std::size_t found = 0;
            if (const int failed = tool.Report(
                    merako_i2c_scan(tool.Handle(), Bus(v), addresses, sizeof addresses, &found)))
                return failed;
            // Only the first found entries were filled in. When no device answers, the text and
            // the JSON list are both empty.
            std::vector<uint8_t> devices(addresses, addresses + found);
            std::string text;
            for (const uint8_t address : devices)
                text += Hex(address, 2) + "\n";
            return tool.Done({{"devices", devices}}, text);
        };
    });

    auto* read = i2c->add_subcommand(
        "read", "read COUNT bytes from the register on: one value as 0xHH, or a hex dump");
    addTarget(read);
    read->add_option("-n,--count", v.count,
                     "bytes to read, 1 to 255 in one read; more with --split")
        ->capture_default_str();
    read->add_flag("--split", v.split,
                   "read more than 255 bytes as several reads of at most 255, each from the "
                   "register where the one before stopped: several transactions on the bus, "
                   "not one");
    read->callback([&] {
        c.action = [&] {
            const Target t = TargetOf(v);
            const uint32_t count = Number("--count", v.count, 0, kMost32);
            std::vector<uint8_t> bytes;
            // --split with a count that one read carries falls through to the single read below.
            if (v.split && count > kMostOneRead) {
                if (const int failed = SplitRead(tool, t, count, bytes))
                    return failed;
                return tool.Bytes(bytes);
            }
            if (count > kMostOneRead)
                throw UsageError{"--count: " + std::to_string(count) + " bytes are more than the " +
                                 std::to_string(kMostOneRead) +
                                 " one read carries; --split reads them as several reads"};
            // A count of 0 is passed on for the library to judge; the one spare byte keeps data()
            // pointing at real storage.
            bytes.resize(std::max(count, uint32_t{1}));
            uint32_t got = 0;
            if (const int failed =
                    tool.Report(merako_i2c_read(tool.Handle(), t.bus, t.slave, t.reg, t.addressSize,
                                                bytes.data(), count, &got)))
                return failed;
            bytes.resize(got);
            // Both tests are needed: a read of one byte that returned none has no bytes[0] to
            // print.
            if (count == 1 && got == 1)
                return tool.Done({{"value", bytes[0]}, {"bytes", bytes}}, Hex(bytes[0], 2) + "\n");
            return tool.Bytes(bytes);
        };
    });

    auto* write = i2c->add_subcommand("write", "write bytes from the register on");
    addTarget(write);
    write->add_option("BYTE", v.bytes, "the bytes")->required();
    write->callback([&] {
        c.action = [&] {
            const Target t = TargetOf(v);
            std::vector<uint8_t> values;
            // The range 0 to 0xFF means the cast to a byte loses nothing. All the bytes are
            // converted before the write goes out, so a bad one at the end does not leave a part
            // written.
            for (const std::string& text : v.bytes)
                values.push_back(static_cast<uint8_t>(Number("BYTE", text, 0, 0xFF)));
            return tool.Status(merako_i2c_write(tool.Handle(), t.bus, t.slave, t.reg, t.addressSize,
                                                values.data(),
                                                static_cast<uint32_t>(values.size())));
        };
    });

    auto* speed = i2c->add_subcommand("speed", "set the bus speed");
    // The order is part of the call to the library: a word's place in this list is the speed
    // number passed on, 0 for 100k, 1 for 400k and 2 for 1m. A new speed must keep to that
    // numbering.
    const std::vector<std::string> speeds = {"100k", "400k", "1m"};
    speed->add_option("SPEED", v.speed, "100k, 400k or 1m (any case)")
        ->required()
        ->check(CLI::IsMember(speeds, CLI::ignore_case));
    addBus(speed);
    c.addCommon(speed);
    speed->callback([&, speeds] {
        c.action = [&, speeds] {
            // The word was checked against the same list above, in any case.
            std::string word = v.speed;
            // tolower takes values of unsigned char, so the cast keeps a negative char out of it.
            // "400K" becomes "400k", which is found at index 1.
            for (char& ch : word)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            const auto index = std::find(speeds.begin(), speeds.end(), word) - speeds.begin();
            return tool.Status(merako_i2c_speed(tool.Handle(), Bus(v), static_cast<int>(index)));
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
            const Target t = TargetOf(v);
            if (v.input.empty() && v.bufferCount.empty())
                throw UsageError{"COUNT: required without --input"};
            // Without --input the buffer is sent as it stands, and COUNT has no input size to be
            // held to.
            if (v.input.empty()) {
                const uint32_t count = Number("COUNT", v.bufferCount, 0, kMost32);
                return tool.Status(merako_i2c_write_buffer(tool.Handle(), t.bus, t.slave, t.reg,
                                                           t.addressSize, count));
            }
            // The input is opened before RoomOf opens the adapter, so a missing file is reported
            // even where no adapter is. Its bytes are read only afterwards, when the limit is
            // known.
            CInput input("--input", v.input);
            const MemoryRoom room = RoomOf(tool);
            if (room.failed)
                return room.failed;
            const std::vector<uint8_t> bytes = input.Read(room.bytes, room.words);
            if (bytes.empty())
                throw UsageError{"--input: '" + v.input + "' is empty"};
            const auto size = static_cast<uint32_t>(bytes.size());
            // For an input of 300 bytes, no COUNT writes 300, and a COUNT of 100 stores all 300
            // but writes the first 100. COUNT may not pass the input's size, which keeps older
            // buffer contents off the bus.
            const uint32_t count =
                v.bufferCount.empty() ? size
                                      : Number("COUNT", v.bufferCount, 1, size, "the input's size");
            // The buffer must be filled before the bus write, which takes its bytes from there; if
            // storing fails, nothing is sent to the device.
            if (const int failed =
                    tool.Report(merako_mem_write(tool.Handle(), 0, bytes.data(), size)))
                return failed;
            return tool.Status(merako_i2c_write_buffer(tool.Handle(), t.bus, t.slave, t.reg,
                                                       t.addressSize, count));
        };
    });
}

} // namespace cli
