/*
 * Runs the core operations against a fake adapter link and checks the exact commands they send,
 * the messages they give and the values they take from the answers. Most tests queue the answers
 * first, run an operation, then compare what the fake recorded with what was expected; the queue
 * is used up in order, so answers must stand in the order of the commands. The memory and voltage
 * tests set the fake's results directly instead. A command that must not be sent shows up as a
 * difference in the recorded list.
 */
#include <array>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "core/Operations.h"
#include "tests/fake/FakeDeviceLink.h"

using core::I2cTarget;
using testing_support::CFakeDeviceLink;
using Messages = std::vector<std::string>;
using Strings = std::vector<std::string>;

namespace {

// Expected when the library call itself fails; an answer without OK gives the operation's own
// message instead, or none.
constexpr const char* kNR = "MERAKO not responding";

// A fake adapter that plays the given answers; "!" stands for a failed library call.
void Script(CFakeDeviceLink& fake, const Strings& answers)
{
    for (const std::string& answer : answers) {
        if (answer == "!")
            fake.QueueFailure();
        else
            fake.QueueAnswer(answer);
    }
}

// The address is stored whole, even when it is wider than the size says: with size 3 and
// 0xAABBCCDD it is the operation that drops 0xAA.
I2cTarget Target(int32_t bus, uint32_t slave, uint32_t size, uint32_t address)
{
    I2cTarget t;
    t.bus = bus;
    t.slave = slave;
    t.addressSize = size;
    t.address = address;
    return t;
}

} // namespace

TEST(CoreI2c, ReadRegister)
{
    // A register read is two commands: a write of the address bytes, then a read of one byte. With
    // address size 0 there is nothing to write, so the read goes out alone. Sizes 5 and 0xFFFFFFFF
    // are refused before any command, which the empty sent lists prove.
    const struct {
        I2cTarget target;
        Strings answers;
        Strings sent;
        Messages messages;
        // Empty when no single byte came back. In the second case 511 is 0x1FF, and its low 8 bits
        // give 0xFF.
        std::optional<uint8_t> value;
    } cases[] = {
        {Target(1, 0x5D, 1, 0x00),
         {"OK\r\n", "OK,93\r\n"},
         {"i2c write 1,0x5d,0x0\r\n", "i2c read 1,0x5d,1\r\n"},
         {},
         93},
        // Higher address bytes first; only the low 16 bits of the slave and 8 of each value.
        {Target(2, 0x12345, 3, 0xAABBCCDD),
         {"OK\r\n", "OK,511\r\n"},
         {"i2c write 2,0x2345,0xbb,0xcc,0xdd\r\n", "i2c read 2,0x2345,1\r\n"},
         {},
         0xFF},
        {Target(1, 0x50, 0, 7), {"OK,1\r\n"}, {"i2c read 1,0x50,1\r\n"}, {}, 1},
        {Target(1, 0x50, 5, 7), {}, {}, {"4 byte max reg address allowed"}, std::nullopt},
        {Target(1, 0x50, 0xFFFFFFFF, 7), {}, {}, {"4 byte max reg address allowed"}, std::nullopt},
        {Target(1, 0x11, 1, 0),
         {"ERR,nack\r\n"},
         {"i2c write 1,0x11,0x0\r\n"},
         {"MERAKO cannot find I2C device"},
         std::nullopt},
        {Target(1, 0x5D, 1, 0),
         {"OK\r\n", "OK\r\n"},
         {"i2c write 1,0x5d,0x0\r\n", "i2c read 1,0x5d,1\r\n"},
         {"MERAKO cannot find I2C device"},
         std::nullopt},
        // Two bytes where one was asked for: no value, and no failure either.
        {Target(1, 0x5D, 1, 0),
         {"OK\r\n", "OK,1,2\r\n"},
         {"i2c write 1,0x5d,0x0\r\n", "i2c read 1,0x5d,1\r\n"},
         {},
         std::nullopt},
        {Target(1, 0x5D, 1, 0), {"!"}, {"i2c write 1,0x5d,0x0\r\n"}, {kNR}, std::nullopt},
        {Target(1, 0x5D, 1, 0),
         {"OK\r\n", "!"},
         {"i2c write 1,0x5d,0x0\r\n", "i2c read 1,0x5d,1\r\n"},
         {kNR},
         std::nullopt},
    };
    for (const auto& c : cases) {
        CFakeDeviceLink fake;
        Script(fake, c.answers);
        const auto result = core::I2cReadRegister(fake, c.target);
        EXPECT_EQ(fake.Commands(), c.sent);
        EXPECT_EQ(result.messages, c.messages);
        // The table needs no flag of its own: success means no message. The two-byte answer must
        // therefore give ok together with an empty value, so callers have to check both.
        EXPECT_EQ(result.ok, c.messages.empty());
        EXPECT_EQ(result.value, c.value);
    }
}

TEST(CoreI2c, ReadArrayAndScan)
{
    // The count is only a request: 255 bytes asked for and one answered gives a one-byte result
    // without a message. 256 is refused before the address write. 258 is 0x102 and keeps its low
    // byte, 2.
    const struct {
        uint32_t count;
        Strings answers;
        Strings sent;
        Messages messages;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {2,
         {"OK\r\n", "OK,1,258\r\n"},
         {"i2c write 1,0x5d,0x0\r\n", "i2c read 1,0x5d,2\r\n"},
         {},
         {1, 2}},
        {255,
         {"OK\r\n", "OK,9\r\n"},
         {"i2c write 1,0x5d,0x0\r\n", "i2c read 1,0x5d,255\r\n"},
         {},
         {9}},
        {256, {}, {}, {"Not more then 255 bytes array allowed"}, {}},
        {2,
         {"OK\r\n", "ERR,nack\r\n"},
         {"i2c write 1,0x5d,0x0\r\n", "i2c read 1,0x5d,2\r\n"},
         {"MERAKO cannot read from I2C device"},
         {}},
    };
    for (const auto& c : cases) {
        CFakeDeviceLink fake;
        Script(fake, c.answers);
        const auto result = core::I2cReadArray(fake, Target(1, 0x5D, 1, 0), c.count);
        EXPECT_EQ(fake.Commands(), c.sent) << c.count;
        EXPECT_EQ(result.messages, c.messages) << c.count;
        EXPECT_EQ(result.value, c.bytes) << c.count;
    }

    CFakeDeviceLink fake;
    // One fake serves both scans: the first takes the three addresses, the second the bare OK. An
    // OK without addresses means that nothing was found, and gives a message.
    Script(fake, {"OK,72,80,93\r\n", "OK\r\n"});
    const auto found = core::I2cScan(fake, 2);
    EXPECT_EQ(found.value, (std::vector<uint8_t>{72, 80, 93}));
    const auto none = core::I2cScan(fake, 1);
    EXPECT_EQ(none.messages, Messages{"MERAKO cannot find I2C devices"});
    EXPECT_EQ(fake.Commands(), (Strings{"i2c scan 2\r\n", "i2c scan 1\r\n"}));
}

TEST(CoreI2c, WritesAndSpeed)
{
    {
        CFakeDeviceLink fake;
        Script(fake, {"OK\r\n", "ERR,nack\r\n"});
        // The two address bytes go out high byte first, 0x12 then 0x34, and 0x1AB is cut to 0xab.
        // One command carries address and data together.
        EXPECT_TRUE(core::I2cWriteRegister(fake, Target(1, 0x5D, 2, 0x1234), 0x1AB).ok);
        const uint32_t bytes[] = {1, 0x102};
        EXPECT_EQ(core::I2cWriteBytes(fake, Target(2, 0x50, 1, 7), bytes).messages,
                  Messages{"MERAKO cannot write into I2C device"});
        EXPECT_EQ(fake.Commands(), (Strings{"i2c write 1,0x5d,0x12,0x34,0xab\r\n",
                                            "i2c write 2,0x50,0x7,0x1,0x2\r\n"}));
    }
    {
        // The buffer goes to the device the bus addressed last: after a failed address write
        // that is another device, so the buffer write stays home.
        const Strings both{"i2c write 1,0x50,0x10\r\n", "i2c writebuffer 1,16,1\r\n"};
        const Strings addressOnly{"i2c write 1,0x50,0x10\r\n"};
        // Each row queues two answers even where one command is expected, so a buffer write sent
        // by mistake would be answered and show up in the recorded commands.
        const struct {
            Strings answers;
            Messages messages;
            Strings sent;
        } cases[] = {
            {{"OK\r\n", "OK\r\n"}, {}, both},
            {{"ERR,nack\r\n", "OK\r\n"}, {"MERAKO cannot write into I2C device"}, addressOnly},
            {{"!", "!"}, {kNR}, addressOnly},
            {{"OK\r\n", "ERR\r\n"}, {"MERAKO cannot write into I2C device"}, both},
        };
        for (const auto& c : cases) {
            CFakeDeviceLink fake;
            Script(fake, c.answers);
            const auto outcome = core::I2cWriteBuffer(fake, Target(1, 0x50, 1, 0x10), 16);
            EXPECT_EQ(outcome.messages, c.messages);
            EXPECT_EQ(fake.Commands(), c.sent);
        }
    }
    {
        CFakeDeviceLink fake;
        Script(fake, {"ERR,whatever\r\n", "!"});
        EXPECT_TRUE(core::I2cSetSpeed(fake, 2, 1).ok) << "the answer carries nothing to check";
        EXPECT_EQ(core::I2cSetSpeed(fake, 1, 2).messages, Messages{kNR});
        EXPECT_EQ(fake.Commands(), (Strings{"i2c configure 2,1\r\n", "i2c configure 1,2\r\n"}));
    }
}

TEST(CoreSpi, ConfigureAndRead)
{
    CFakeDeviceLink fake;
    Script(fake, {"OK\r\n", "ERR,range\r\n", "OK,1,2,300\r\n", "OK\r\n"});
    core::SpiSettings settings;
    EXPECT_TRUE(core::SpiConfigure(fake, settings).ok);
    // 4294968 times 1000 is 4294968000; less 4294967296 that leaves the 704 in the second command.
    settings = {1, 1, 1, 1, 4294968}; // the product wraps past 32 bits
    EXPECT_EQ(core::SpiConfigure(fake, settings).messages,
              Messages{"MERAKO failed to set parameters of SPI bus"});
    EXPECT_EQ(core::SpiRead(fake, 128).value, (std::vector<uint8_t>{1, 2, 44}));
    // The count is written as a signed number, so 0xFFFFFFFF goes out as -1. A bare OK has no data
    // and counts as a failure.
    EXPECT_EQ(core::SpiRead(fake, 0xFFFFFFFF).messages,
              Messages{"MERAKO cannot get data over SPI bus"});
    EXPECT_EQ(fake.Commands(),
              (Strings{"spi configure 1,0,0,0,1000000,0\r\n", "spi configure 1,1,1,1,704,1\r\n",
                       "spi read 1,128\r\n", "spi read 1,-1\r\n"}));
}

TEST(CoreMdioAndPll, ValuesAndRefusals)
{
    const struct {
        Strings answers;
        Messages messages;
        uint16_t value;
    } mdio[] = {
        {{"OK,30481\r\n"}, {}, 0x7711},
        {{"OK,65537\r\n"}, {}, 1}, // the register is 16 bits wide
        {{"ERR,range\r\n"}, {"MERAKO cannot find MDIO device"}, 0},
        {{"!"}, {kNR}, 0},
    };
    for (const auto& c : mdio) {
        CFakeDeviceLink fake;
        Script(fake, c.answers);
        const auto read = core::MdioRead(fake, 1, 2);
        EXPECT_EQ(read.messages, c.messages);
        EXPECT_EQ(read.value, c.value);
        EXPECT_EQ(fake.Commands(), Strings{"mdio read 1,2\r\n"});
    }

    const struct {
        Strings answers;
        Messages messages;
        uint32_t hertz;
    } pll[] = {
        {{"OK,100000000\r\n"}, {}, 100000000},
        {{"OK,4294967295\r\n"}, {}, 4294967295u},
        // A refusal still gives 0 hertz, which the page shows.
        {{"OK\r\n"}, {"MERAKO cannot get PLL frequency"}, 0},
        {{"!"}, {kNR}, 0},
    };
    for (const auto& c : pll) {
        CFakeDeviceLink fake;
        Script(fake, c.answers);
        const auto read = core::PllGet(fake);
        EXPECT_EQ(read.messages, c.messages);
        EXPECT_EQ(read.value, c.hertz);
        EXPECT_EQ(fake.Commands(), Strings{"pll getfreq\r\n"});
    }

    CFakeDeviceLink fake;
    Script(fake, {"ERR\r\n", "!"});
    // Unlike the value read above, the written one is not cut to 16 bits: 0x12345 goes out as
    // 74565.
    EXPECT_TRUE(core::MdioWrite(fake, 1, 0, 0x12345).ok);
    EXPECT_EQ(core::PllSet(fake, -1).messages, Messages{kNR});
    EXPECT_EQ(fake.Commands(), (Strings{"mdio write 1,0,74565\r\n", "pll setfreq -1\r\n"}));
}

TEST(CorePins, StopsAtTheFirstRefusedPin)
{
    std::array<int32_t, core::kPinCount> slots{};
    slots[2] = 7;
    const struct {
        int refusedAt; // -1: none
        // Chooses how the pin at refusedAt goes wrong: a failed call gives the common message, a
        // refusal one that names the pin.
        bool failedCall;
        Messages messages;
    } cases[] = {
        {-1, false, {}},
        {0, false, {"MERAKO cannot configure pin 0"}},
        {9, false, {"MERAKO cannot configure pin 9"}},
        {15, false, {"MERAKO cannot configure pin 15"}},
        {4, true, {kNR}},
    };
    for (const auto& c : cases) {
        CFakeDeviceLink fake;
        // Answers are queued for all pins, also those after the refused one, so an update that
        // went on would still be answered and would show in the number of commands.
        for (int pin = 0; pin < core::kPinCount; ++pin) {
            if (pin != c.refusedAt)
                fake.QueueAnswer("OK\r\n");
            else if (c.failedCall)
                fake.QueueFailure();
            else
                fake.QueueAnswer("ERR,slot\r\n");
        }
        const auto outcome = core::UpdatePinMultiplexer(fake, slots);
        EXPECT_EQ(outcome.messages, c.messages) << c.refusedAt;
        const Strings sent = fake.Commands();
        // Pins go in order from 0 and the refused one is still sent: a refusal at pin 9 means ten
        // commands. The size must hold before sent[0] is read.
        ASSERT_EQ(sent.size(), c.refusedAt < 0 ? 16u : static_cast<std::size_t>(c.refusedAt + 1));
        EXPECT_EQ(sent[0], "gpio configure 0,0\r\n");
        if (sent.size() > 2) {
            EXPECT_EQ(sent[2], "gpio configure 2,7\r\n");
        }
    }
}

TEST(CorePins, FunctionsByNameInAnyCaseOrBySlot)
{
    // The text may be a name in any case or a slot number, decimal or hexadecimal. Both count only
    // for the given pin: slot 6 is found on pin 15 but is refused for pin 0, and SPI_MOSI is no
    // function of pin 3.
    const struct {
        int pin;
        const char* function;
        std::optional<int> slot;
    } cases[] = {
        {3, "SPI_MISO", 7},
        {3, "spi_miso", 7},
        {3, "7", 7},
        {3, "0x7", 7},
        {15, "PLL Out", 6},
        {0, "Logic “1”", 2},
        {0, "6", std::nullopt}, // pin 0 has no slot 6
        {3, "SPI_MOSI", std::nullopt},
        {3, "24", std::nullopt},
        {16, "GPIO0_IN0", std::nullopt},
        {3, "", std::nullopt},
        {3, "7x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::FindPinFunction(c.pin, c.function), c.slot) << c.pin << " " << c.function;
}

TEST(CoreFlashAndVoltage, AcknowledgementsAndResults)
{
    CFakeDeviceLink fake;
    Script(fake, {"OK\r\n", "ERR,size\r\n", "OK\r\n", "ERR\r\n"});
    EXPECT_TRUE(core::FlashStart(fake, 65536).ok);
    EXPECT_EQ(core::FlashStart(fake, -1).messages,
              Messages{"MERAKO cannot start SPI Flash emulator"});
    EXPECT_TRUE(core::FlashStop(fake).ok);
    EXPECT_EQ(core::FlashStop(fake).messages, Messages{"MERAKO cannot stop SPI Flash emulator"});
    EXPECT_EQ(fake.Commands(), (Strings{"spiflash start 65536\r\n", "spiflash start -1\r\n",
                                        "spiflash stop\r\n", "spiflash stop\r\n"}));

    for (const core::Voltage voltage : wire::kVoltages) {
        // Results other than 1 are included because the check is for non-zero: 2 and -1 must count
        // as success, and only 0 as failure.
        for (int32_t result : {1, 2, -1, 0}) {
            CFakeDeviceLink link;
            link.voltageResult = result;
            const auto outcome = core::SetVoltage(link, voltage);
            ASSERT_EQ(link.calls.size(), 1u);
            EXPECT_EQ(link.calls[0].name, "SetVoltage");
            EXPECT_EQ(link.calls[0].voltage, voltage);
            EXPECT_EQ(outcome.ok, result != 0) << "any non-zero result switched it";
        }
    }
}

TEST(CoreMemory, ReadWriteAndFiles)
{
    CFakeDeviceLink fake;
    fake.memory = {1, 2, 3, 4, 5};
    const auto read = core::ReadMemory(fake, 4);
    ASSERT_TRUE(read.ok);
    // The pointer carries no length of its own, so the 4 asked for has to be repeated here.
    EXPECT_EQ(std::vector<uint8_t>(read.value.bytes.get(), read.value.bytes.get() + 4),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    // A transfer result of 2 is a failure here, while a voltage result of 2 is a success.
    fake.getBufferResult = 2;
    EXPECT_EQ(core::ReadMemory(fake, 4).messages, Messages{kNR});

    const uint8_t data[] = {9, 8, 7};
    EXPECT_TRUE(core::WriteMemory(fake, data, 3).ok);
    ASSERT_EQ(fake.calls.back().name, "PutBuffer");
    EXPECT_EQ(fake.calls.back().data, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_TRUE(fake.calls.back().zeroTail) << "128 zero bytes behind the data";

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("merako-core-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the six bytes are in the file
    // before it is read.
    std::ofstream(dir / "image.bin", std::ios::binary) << "ABCDEF";
    uint32_t seen = 0;
    fake.putBufferResult = 0;
    const auto failed =
        core::WriteMemoryFromFile(fake, dir / "image.bin", [&](uint32_t n) { seen = n; });
    EXPECT_EQ(seen, 6u) << "the size is known before the transfer, even one that fails";
    EXPECT_EQ(failed.messages, Messages{kNR});
    EXPECT_EQ(fake.calls.back().data, (std::vector<uint8_t>{'A', 'B', 'C', 'D', 'E', 'F'}));

    const int calls = static_cast<int>(fake.calls.size());
    for (const auto& quiet : {dir / "missing.bin", dir}) {
        // No message is given for a missing file or a directory, so ok is the caller's only sign
        // that nothing was written.
        const auto outcome = core::WriteMemoryFromFile(fake, quiet);
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.messages.empty()) << quiet;
    }
    EXPECT_EQ(static_cast<int>(fake.calls.size()), calls);
    std::filesystem::remove_all(dir);
}

TEST(CoreRaw, TextAsItStands)
{
    CFakeDeviceLink fake;
    Script(fake, {"OK,hello\r\n", "!"});
    // The text is neither used as a format nor trimmed: %d and the spaces go out as typed, with
    // only CR LF added. The answer keeps its line end too.
    EXPECT_EQ(core::SendRaw(fake, "%d  hello ").value, "OK,hello\r\n");
    EXPECT_EQ(core::SendRaw(fake, "x").messages, Messages{kNR});
    EXPECT_EQ(fake.Commands(), (Strings{"%d  hello \r\n", "x\r\n"}));
}
