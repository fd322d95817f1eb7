/*
 * Drives the simulated adapter as a host would, with command lines in and answer lines out, and
 * compares the answers mostly character by character. Each test builds its own adapter, so
 * register pointers, pin functions, the tuned frequency and memory carry over between the commands
 * of one test but not into the next. The order inside a script therefore matters: a device read
 * usually depends on the write before it that set the register pointer. Bulk memory and the
 * voltage go through direct calls instead, and their effects are checked by reading back, by a
 * buffer write to a device, or in the status text.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "sim/SimulatedAdapter.h"

using sim::CSimulatedAdapter;

namespace {

// One command and the whole answer expected for it, line end included. Commands may come with or
// without their own line end.
struct Exchange {
    const char* command;
    const char* answer;
};

// Runs a script of exchanges on one adapter, in order.
void RunScript(CSimulatedAdapter& adapter, std::initializer_list<Exchange> script)
{
    // A mismatch is reported but does not stop the script, so one wrong answer early on can bring
    // further failures in the exchanges that build on it.
    for (const Exchange& e : script)
        EXPECT_EQ(adapter.Execute(e.command), e.answer) << "command: " << e.command;
}

} // namespace

// Answers give bytes and words in decimal: the scan of bus 1 lists 0x48, 0x50, 0x5D and 0x76, that
// of bus 2 0x51 and 0x68. The ID can be read only after the write that points the device at
// register 0.
TEST(SimulatedAdapter, AnswersTheCommandsThePanelSendsAtStart)
{
    CSimulatedAdapter adapter;
    RunScript(adapter, {
                           {"pll getfreq\r\n", "OK,100000000\r\n"},
                           {"i2c write 1,0x5d,0x0\r\n", "OK\r\n"},
                           {"i2c read 1,0x5d,1\r\n", "OK,90\r\n"}, // the ID register reads 0x5A
                           {"i2c scan 1\r\n", "OK,72,80,93,118\r\n"},
                           {"i2c scan 2\r\n", "OK,81,104\r\n"},
                           {"i2c configure 1,0\r\n", "OK\r\n"},
                           {"i2c configure 2,2\r\n", "OK\r\n"},
                           {"spi configure 1,0,0,0,1000000,0\r\n", "OK\r\n"},
                           {"mdio read 1,0\r\n", "OK,4416\r\n"}, // 0x1140
                           {"mdio read 1,2\r\n", "OK,3402\r\n"},
                           {"gpio configure 0,0\r\n", "OK\r\n"},
                           {"spiflash stop\r\n", "OK\r\n"},
                       });
    // The greeting's wording is left free; it only has to contain OK.
    const std::string hello = adapter.Execute("hello\r\n");
    EXPECT_NE(hello.find("OK"), std::string::npos);
}

TEST(SimulatedAdapter, EveryAnswerHasTheGrammarAndFitsTheBuffer)
{
    // One adapter takes all the inputs, so whatever state one leaves behind must not spoil the
    // form of the next answer.
    CSimulatedAdapter adapter;
    // Good, empty, malformed and oversized lines together; the test asks for a well-formed answer,
    // not for a particular verdict. The explicit length 6 keeps the zero byte inside "hel\0lo",
    // where a plain literal would end at "hel". The twenty nines do not fit in 64 bits.
    const std::vector<std::string> inputs = {
        "hello",
        "help",
        "status",
        "i2c read 1,0x50,255",
        "i2c read 2,0x51,255",
        "spi read 1,255",
        "",
        "\r\n",
        "xyz",
        "i2c",
        "i2c write",
        "i2c write 1",
        "i2c write 1,",
        "i2c write ,,,",
        "i2c write 3,0x50",
        "i2c read 1,0x50,0",
        "i2c read 1,0x50,256",
        "i2c read 1,0x50,-1",
        "spi read 1,0",
        "spi read 2,1",
        "pll setfreq",
        "pll setfreq abc",
        "pll setfreq 1e6",
        "mdio read 32,0",
        "mdio read 1,32",
        "mdio write 1,0,65536",
        "gpio configure 16,0",
        "gpio configure 0,24",
        "spiflash start",
        std::string(4096, 'A'),
        std::string("hel\0lo", 6),
        "h\xe9llo",
        "i2c write 1,0x5d,0x100",
        "i2c write 1,99999999999999999999",
        "I2C SCAN 1",
        "i2c  scan 1",
        "i2c scan 1 ",
        std::string(600, ','),
    };
    for (const std::string& input : inputs) {
        const std::string answer = adapter.Execute(input);
        // Cut to 60 characters, so that a failure on the 4096-character input stays readable.
        SCOPED_TRACE("input: " + input.substr(0, 60));
        ASSERT_LE(answer.size(), CSimulatedAdapter::kMaxAnswer);
        // Three characters are the shortest success, "OK" and a newline. The assertion stops the
        // test before back() could be called on an empty answer.
        ASSERT_GE(answer.size(), 3u);
        // Only the newline is required, not a carriage return before it, because the longest data
        // answer ends in a bare newline.
        EXPECT_EQ(answer.back(), '\n');
        // rfind with position 0 matches at the very start or not at all, which makes it a prefix
        // test.
        const bool ok = answer.rfind("OK", 0) == 0;
        const bool err = answer.rfind("ERR,", 0) == 0;
        EXPECT_TRUE(ok || err) << answer;
        if (err) {
            const std::string reason = answer.substr(4);
            // With no OK in any reason, even a caller that searches the whole answer for OK cannot
            // take a refusal for a success.
            EXPECT_EQ(reason.find("OK"), std::string::npos);
            for (char c : reason)
                EXPECT_FALSE(c >= 'A' && c <= 'Z') << "reasons are lower case: " << answer;
        }
    }
}

// Many values lie just past a limit: 256 for a count or a byte, 32 for a register, 33554433 for a
// size of at most 32 MiB, and 9999999 and 810000001 on either side of the tuning range. 74565 is
// 0x12345, more than 16 bits hold.
TEST(SimulatedAdapter, RefusalsSayWhy)
{
    CSimulatedAdapter adapter;
    RunScript(adapter,
              {
                  {"i2c write 1,0x51\r\n", "ERR,nack\r\n"}, // 0x51 is on bus 2
                  {"i2c read 2,0x5d,1\r\n", "ERR,nack\r\n"},
                  {"i2c write 3,0x50\r\n", "ERR,no such bus\r\n"},
                  {"i2c read 1,0x50,256\r\n", "ERR,count out of range\r\n"},
                  {"i2c configure 1,3\r\n", "ERR,speed out of range\r\n"},
                  {"i2c write 1,0x50,0x100\r\n", "ERR,byte out of range\r\n"},
                  {"i2c writebuffer 1,-1,1\r\n", "ERR,count out of range\r\n"},
                  {"spi configure 1,0,0,0,999,0\r\n", "ERR,clock out of range\r\n"},
                  {"spi configure 1,0,0,0,50000001,0\r\n", "ERR,clock out of range\r\n"},
                  {"spi configure 1,2,0,0,1000000,0\r\n", "ERR,bad mode\r\n"},
                  {"spi read 1,-1\r\n", "ERR,count out of range\r\n"},
                  {"mdio read 1,32\r\n", "ERR,register out of range\r\n"},
                  {"mdio read -1,0\r\n", "ERR,phy address out of range\r\n"},
                  {"mdio write 1,4,74565\r\n", "ERR,value out of range\r\n"},
                  {"pll setfreq 9999999\r\n", "ERR,frequency out of range\r\n"},
                  {"pll setfreq 810000001\r\n", "ERR,frequency out of range\r\n"},
                  {"pll setfreq -5000\r\n", "ERR,frequency out of range\r\n"},
                  {"gpio configure 0,6\r\n", "ERR,function not available on this pin\r\n"},
                  {"gpio configure 15,22\r\n", "ERR,function not available on this pin\r\n"},
                  {"gpio configure 16,0\r\n", "ERR,no such pin\r\n"},
                  {"spiflash start 0\r\n", "ERR,size out of range\r\n"},
                  {"spiflash start 33554433\r\n", "ERR,size out of range\r\n"},
                  {"spiflash start -1\r\n", "ERR,size out of range\r\n"},
                  {"fly away\r\n", "ERR,unknown command\r\n"},
              });
    // The length is judged before the name: these characters are no known command either, yet the
    // answer speaks of the length.
    EXPECT_EQ(adapter.Execute(std::string(4096, 'x')), "ERR,command too long\r\n");
}

// A write stores its bytes in consecutive registers, so 0x55 and 0x66 land in 0x10 and 0x11. The
// pointer is set again before the read, whose third byte is the untouched 0x12. Writing to the ID
// is answered OK but changes nothing.
TEST(SimulatedAdapter, RegisterDeviceKeepsItsPointerAndItsId)
{
    CSimulatedAdapter adapter;
    RunScript(adapter, {
                           {"i2c write 1,0x5d,0x10,0x55,0x66\r\n", "OK\r\n"},
                           {"i2c write 1,0x5d,0x10\r\n", "OK\r\n"},
                           {"i2c read 1,0x5d,3\r\n", "OK,85,102,0\r\n"},
                           {"i2c write 1,0x5d,0x0,0x77\r\n", "OK\r\n"}, // the ID is read-only
                           {"i2c write 1,0x5d,0x0\r\n", "OK\r\n"},
                           {"i2c read 1,0x5d,1\r\n", "OK,90\r\n"},
                       });
}

TEST(SimulatedAdapter, EepromPageWritesWrapInsideTheirPage)
{
    // In the first script the ninth byte read, at 0x08, is still 255: the third byte written went
    // to 0x00 and not into the next page. In the second, 0x013F is the last cell of a 64-byte page
    // and 0x0140 the first of the next, so the two cells are filled by separate writes.
    CSimulatedAdapter adapter;
    // Bus 1: 8-byte pages. Three bytes from 0x06 run 0x06, 0x07, then wrap to 0x00.
    RunScript(adapter, {
                           {"i2c write 1,0x50,0x6,0x1,0x2,0x3\r\n", "OK\r\n"},
                           {"i2c write 1,0x50,0x0\r\n", "OK\r\n"},
                           {"i2c read 1,0x50,9\r\n", "OK,3,255,255,255,255,255,1,2,255\r\n"},
                       });
    // Bus 2: two-byte addresses, 64-byte pages; reads run on across the page boundary.
    RunScript(adapter, {
                           {"i2c write 2,0x51,0x1,0x3f,0xaa\r\n", "OK\r\n"},
                           {"i2c write 2,0x51,0x1,0x40,0xbb\r\n", "OK\r\n"},
                           {"i2c write 2,0x51,0x1,0x3f\r\n", "OK\r\n"},
                           {"i2c read 2,0x51,3\r\n", "OK,170,187,255\r\n"},
                       });
}

TEST(SimulatedAdapter, WriteBufferSendsMemoryToTheLastAddressedRegister)
{
    CSimulatedAdapter adapter;
    // The buffer command names no device of its own. It relies on an earlier write on the bus, and
    // without one it is refused.
    EXPECT_EQ(adapter.Execute("i2c writebuffer 2,4,1\r\n"), "ERR,no device addressed\r\n");
    // Five bytes go into memory but the command sends four. The fifth cell must therefore read
    // 255, still erased, and not 153 (0x99).
    const uint8_t data[] = {0xde, 0xad, 0xbe, 0xef, 0x99};
    ASSERT_TRUE(adapter.WriteMemory(data, sizeof data));
    // The first write carries only the address 0x0200, which is where the buffer then lands. The
    // address is sent again before the read to go back to the start of the data.
    RunScript(adapter, {
                           {"i2c write 2,0x51,0x2,0x0\r\n", "OK\r\n"},
                           {"i2c writebuffer 2,4,1\r\n", "OK\r\n"},
                           {"i2c write 2,0x51,0x2,0x0\r\n", "OK\r\n"},
                           {"i2c read 2,0x51,5\r\n", "OK,222,173,190,239,255\r\n"},
                       });
}

TEST(SimulatedAdapter, TemperatureSensorAndClock)
{
    CSimulatedAdapter adapter;
    RunScript(adapter, {
                           {"i2c write 1,0x48,0x0\r\n", "OK\r\n"},
                           {"i2c read 1,0x48,2\r\n", "OK,25,128\r\n"},
                           {"i2c write 1,0x48,0x3,0x46,0x0\r\n", "OK\r\n"},
                           {"i2c write 1,0x48,0x3\r\n", "OK\r\n"},
                           {"i2c read 1,0x48,2\r\n", "OK,70,0\r\n"},
                           // Set 2030-12-31 23:59:58 (BCD), read the date back.
                           {"i2c write 2,0x68,0x0,0x58,0x59,0x23,0x1,0x31,0x12,0x30\r\n", "OK\r\n"},
                           {"i2c write 2,0x68,0x4\r\n", "OK\r\n"},
                       });
    // Registers 4 to 6 hold date, month and year in BCD but are answered in decimal: 0x31, 0x12,
    // 0x30 read as 49, 18, 48. The clock runs on during the test, so a slow run may already see 1,
    // 1, 49, the first of January 2031.
    const std::string date = adapter.Execute("i2c read 2,0x68,3\r\n");
    // Within the two seconds left of the year the date stays; after them the year turns.
    EXPECT_TRUE(date == "OK,49,18,48\r\n" || date == "OK,1,1,49\r\n") << date;
}

TEST(SimulatedAdapter, SpiReadDependsOnModeAndBitOrder)
{
    CSimulatedAdapter adapter;
    // In mode 1 the stream 0, 1, 2, 3 arrives behind one extra 1 bit: 1 0000000 is 128, then 0
    // 0000000 is 0, 1 0000001 is 129 and 0 0000001 is 1. With the bits reversed, 1 becomes 128, 2
    // becomes 64 and 3 becomes 192.
    const struct {
        const char* configure;
        const char* answer;
    } cases[] = {
        {"spi configure 1,0,0,0,1000000,0", "OK,0,1,2,3\r\n"},      // mode 0, MSB first: the count
        {"spi configure 1,0,1,1,1000000,0", "OK,0,1,2,3\r\n"},      // mode 3 samples alike
        {"spi configure 1,0,0,1,1000000,0", "OK,128,0,129,1\r\n"},  // mode 1: one bit late
        {"spi configure 1,0,0,0,1000000,1", "OK,0,128,64,192\r\n"}, // LSB first: bits reversed
        {"spi configure 1,1,0,0,1000000,0", "OK,255,255,255,255\r\n"}, // never selected
    };
    for (const auto& c : cases) {
        // Without the configuration the read after it would prove nothing, so a refusal here ends
        // the test.
        ASSERT_EQ(adapter.Execute(c.configure), "OK\r\n");
        EXPECT_EQ(adapter.Execute("spi read 1,4"), c.answer) << c.configure;
    }
}

TEST(SimulatedAdapter, PhyResetClearsItselfAndReadOnlyBitsStay)
{
    CSimulatedAdapter adapter;
    // The advertisement is set to 1 first so that 481 (0x01E1) after the reset shows a restored
    // default. Until then the status stays 31085 (0x796D), link up, since a new advertisement
    // counts only from the next negotiation. An address without a PHY reads as all ones, 65535.
    RunScript(adapter,
              {
                  {"mdio write 1,0,4096\r\n", "OK\r\n"},
                  {"mdio read 1,0\r\n", "OK,4096\r\n"},
                  {"mdio write 1,4,1\r\n", "OK\r\n"},
                  {"mdio write 1,1,0\r\n", "OK\r\n"},
                  {"mdio read 1,1\r\n", "OK,31085\r\n"}, // status is read-only
                  {"mdio write 1,0,32768\r\n", "OK\r\n"},
                  {"mdio read 1,0\r\n", "OK,4416\r\n"}, // reset done, bit 15 clear, defaults back
                  {"mdio read 1,4\r\n", "OK,481\r\n"},
                  {"mdio read 5,0\r\n", "OK,65535\r\n"}, // no PHY there
                  {"mdio read 0,31\r\n", "OK,65535\r\n"},
              });
}

TEST(SimulatedAdapter, PllTunesToWhatItCanMake)
{
    CSimulatedAdapter adapter;
    // A null answer marks the frequency that is checked by distance rather than by text. The
    // hexadecimal row comes last on purpose: it leaves 100 MHz tuned, which the check after the
    // loop expects.
    const struct {
        const char* set;
        const char* get;
    } cases[] = {
        {"pll setfreq 10000000", "OK,10000000\r\n"},
        {"pll setfreq 810000000", "OK,810000000\r\n"},
        {"pll setfreq 123456789", nullptr}, // off the grid: the nearest frequency made
        {"pll setfreq 0x5F5E100", "OK,100000000\r\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(adapter.Execute(c.set), "OK\r\n") << c.set;
        const std::string got = adapter.Execute("pll getfreq");
        // substr(3) skips "OK," and stol stops at the line end. The tolerance of 20000 Hz is about
        // 0.016 percent of the frequency asked for.
        if (!c.get) {
            // Whatever the divider found, it is close and not exact: a real synthesiser's grid.
            const long hz = std::stol(got.substr(3));
            EXPECT_NEAR(hz, 123456789, 20000) << got;
        } else {
            EXPECT_EQ(got, c.get) << c.set;
        }
    }
    EXPECT_EQ(adapter.Execute("pll setfreq 5000"), "ERR,frequency out of range\r\n");
    // 100 MHz is what the last row of the table set, 0x5F5E100.
    EXPECT_EQ(adapter.Execute("pll getfreq"), "OK,100000000\r\n")
        << "a refusal leaves the frequency";
}

TEST(SimulatedAdapter, PinMultiplexerTakesOnlyOfferedSlots)
{
    CSimulatedAdapter adapter;
    RunScript(adapter, {
                           {"gpio configure 0,12\r\n", "OK\r\n"},
                           {"gpio configure 15,23\r\n", "OK\r\n"},
                           {"gpio configure 1,6\r\n", "OK\r\n"},
                           {"gpio configure 7,2\r\n", "OK\r\n"},
                           {"gpio configure 7,9\r\n", "ERR,function not available on this pin\r\n"},
                       });
    const std::string status = adapter.Execute("status");
    // One number for each pin from 0 to 15: 12 on pin 0, 6 on pin 1, 2 on pin 7, 23 on pin 15 and
    // 0 on those not configured. Pin 7 still shows 2, so the refused 9 left its setting alone.
    EXPECT_NE(status.find("pins 12 6 0 0 0 0 0 2 0 0 0 0 0 0 0 23"), std::string::npos) << status;
}

TEST(SimulatedAdapter, FlashEmulatorAndVoltageShowInStatus)
{
    CSimulatedAdapter adapter;
    ASSERT_TRUE(adapter.SetVoltage(sim::Voltage::V2_5));
    EXPECT_EQ(adapter.Execute("spiflash start 65536"), "OK\r\n");
    std::string status = adapter.Execute("status");
    EXPECT_NE(status.find("voltage 2.5v"), std::string::npos) << status;
    EXPECT_NE(status.find("spiflash running 65536 bytes"), std::string::npos) << status;
    // The emulator is still running here, so a start while running is accepted, and so is 33554432
    // bytes (32 MiB), the largest size allowed.
    EXPECT_EQ(adapter.Execute("spiflash start 33554432"), "OK\r\n");
    EXPECT_EQ(adapter.Execute("spiflash stop"), "OK\r\n");
    status = adapter.Execute("status");
    EXPECT_NE(status.find("spiflash stopped"), std::string::npos) << status;
}

TEST(SimulatedAdapter, MemoryBoundsAndLongAnswers)
{
    CSimulatedAdapter adapter;
    std::vector<uint8_t> block(16, 0xAB);
    // The block has only 16 bytes, so the size must be refused before a single byte is copied;
    // otherwise the copy would run past its end. The oversized read below depends on the same
    // order.
    EXPECT_FALSE(adapter.WriteMemory(block.data(), CSimulatedAdapter::kMemorySize + 1));
    EXPECT_TRUE(adapter.WriteMemory(block.data(), 16));
    std::vector<uint8_t> back(16);
    EXPECT_TRUE(adapter.ReadMemory(back.data(), 16));
    EXPECT_EQ(back, block);
    EXPECT_FALSE(adapter.ReadMemory(back.data(), CSimulatedAdapter::kMemorySize + 1));
    EXPECT_EQ(back, block) << "a refused read copies nothing";

    // 255 erased EEPROM cells: the longest data answer there is.
    const std::string answer = adapter.Execute("i2c read 1,0x50,255");
    // "OK" is 2 characters, 255 times ",255" is 1020 and the newline is 1, which makes 1023. A
    // carriage return would not fit, hence the bare newline.
    EXPECT_EQ(answer.size(), CSimulatedAdapter::kMaxAnswer);
    EXPECT_EQ(answer.substr(answer.size() - 5), ",255\n");
}

TEST(SimulatedAdapter, MemoryReadsZeroAtStartAndKeepsWritesToItsEnd)
{
    // The memory's pages are taken as they are touched: every byte still reads zero at
    // start, and a write reaches its last byte.
    CSimulatedAdapter adapter;
    // Filled with 0xEE beforehand, so that a read which copied nothing could not pass for zeros.
    std::vector<uint8_t> whole(CSimulatedAdapter::kMemorySize, 0xEE);
    ASSERT_TRUE(adapter.ReadMemory(whole.data(), CSimulatedAdapter::kMemorySize));
    EXPECT_EQ(std::count(whole.begin(), whole.end(), 0), static_cast<long>(whole.size()));
    // A step just under 4096 puts at least one mark into each full 4096-byte stretch, at an offset
    // that shifts by three each time.
    for (std::size_t i = 0; i < whole.size(); i += 4093)
        whole[i] = static_cast<uint8_t>(i * 31 + 1);
    // Set on its own, because the steps need not land on the last byte.
    whole.back() = 0x5C;
    ASSERT_TRUE(adapter.WriteMemory(whole.data(), CSimulatedAdapter::kMemorySize));
    std::vector<uint8_t> back(CSimulatedAdapter::kMemorySize);
    ASSERT_TRUE(adapter.ReadMemory(back.data(), CSimulatedAdapter::kMemorySize));
    EXPECT_TRUE(back == whole);
    // A second adapter starts from zero again: nothing is shared between opens.
    CSimulatedAdapter fresh;
    // The buffer still holds the first adapter's pattern, and that adapter is still alive, so the
    // zeros can only come from the second one's own memory.
    ASSERT_TRUE(fresh.ReadMemory(back.data(), CSimulatedAdapter::kMemorySize));
    EXPECT_EQ(std::count(back.begin(), back.end(), 0), static_cast<long>(back.size()));
}

TEST(SimulatedAdapter, I2cWriteTakesUpTo64DataBytes)
{
    // The register device at 0x5D: a pointer byte, then the data. Bus and address come first,
    // so 64 data bytes make 66 arguments.
    for (const int count : {62, 63, 64, 65}) {
        SCOPED_TRACE(count);
        // A new adapter for each count, so that bytes stored in an earlier round cannot satisfy
        // the read.
        CSimulatedAdapter adapter;
        std::string command = "i2c write 1,0x5d";
        for (int i = 0; i < count; ++i) {
            command += ',';
            // The first value is the pointer, 0x10; the rest are 1, 2, 3 and so on, so value i
            // lands in register 0x10 + i - 1. With a count of 64 the last one, 63, goes to 0x4E.
            command += std::to_string(i == 0 ? 0x10 : i);
        }
        EXPECT_EQ(adapter.Execute(command + "\r\n"),
                  count <= 64 ? "OK\r\n" : "ERR,bad arguments\r\n");
        if (count <= 64) {
            EXPECT_EQ(adapter.Execute("i2c write 1,0x5d,0x10"), "OK\r\n");
            const std::string last = std::to_string(count - 1);
            const std::string answer =
                adapter.Execute("i2c read 1,0x5d," + std::to_string(count - 1));
            // The 3 covers the comma and the two line-end characters. For a count of 64 the tail
            // compared is ",63\r\n", which shows that the last byte sent was stored too.
            EXPECT_EQ(answer.substr(answer.size() - last.size() - 3), "," + last + "\r\n");
        }
    }
}

TEST(SimulatedAdapter, EchoAnswersItsTextAsItCame)
{
    CSimulatedAdapter adapter;
    // Text after the first space comes back unchanged, commas and double spaces included, and the
    // line end is added even if the command had none. The name must match whole, so "echoes" is
    // unknown, and a control character is refused rather than echoed.
    RunScript(adapter, {
                           {"echo token-17\r\n", "OK,token-17\r\n"},
                           {"echo a b,c  d", "OK,a b,c  d\r\n"},
                           {"echo", "OK,\r\n"},
                           {"echoes", "ERR,unknown command\r\n"},
                           {"echo \x01", "ERR,bad character\r\n"},
                       });
}
