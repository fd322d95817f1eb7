// libmerako through its C functions: every operation on the in-process simulated adapter (the
// values, and the commands as the trace shows them), each status with its cause, handles as
// separate adapters, handles on two threads, the exported symbols, and merako-sim over TCP.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "merako.h"
#include "tests/lib/support/ExportedNames.h"
#include "tests/lib/support/ScriptedPeer.h"
#include "tests/lib/support/SimProcess.h"
#include "tests/platform/posix/FakeSysfs.h"
#include "tests/platform/posix/SilentPort.h"
#include "wire/Frame.h"

namespace {

// One line of the trace: the call and the command text it carried (escaped as in the file).
struct TraceLine {
    // Taken from the second tab-separated field of the line; the first field is dropped unread.
    std::string call;
    // Taken from the third field. For a sent command the trace writes the line end as the
    // characters \r\n, so the expectations below double the backslashes; for a buffer transfer it
    // reads like "count=4".
    std::string command;
};

// A trace file of its own for each test: MERAKO_TRACE is read at every open.
class TraceFile {
public:
    // Has to run before merako_open, or the handle would not be traced here. Process id and test
    // name together keep test processes that run side by side out of one another's files.
    TraceFile()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("merako-api-" + std::to_string(getpid()) + "-" + info->name() + ".trace");
        // A leftover file of the same name would otherwise put its lines in front of this test's.
        std::filesystem::remove(m_path);
        setenv("MERAKO_TRACE", m_path.c_str(), 1);
    }
    // Unsets the variable so that a later test's open is not traced into this path. In the Api
    // fixture TearDown has closed the handle by the time this runs.
    ~TraceFile()
    {
        unsetenv("MERAKO_TRACE");
        std::filesystem::remove(m_path);
    }

    // Reads the whole file anew at each call, so a test can look at it between two operations. A
    // file that does not exist gives an empty vector, not an error.
    std::vector<TraceLine> Lines() const
    {
        std::vector<TraceLine> lines;
        std::ifstream in(m_path);
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            std::stringstream split(line);
            std::string field;
            // Splitting by getline yields no field after a trailing tab, so a line that ends right
            // after its second tab has two fields and is left out below.
            while (std::getline(split, field, '\t'))
                fields.push_back(field);
            if (fields.size() >= 3)
                lines.push_back({fields[1], fields[2]});
        }
        return lines;
    }

    // The lines written since the last call of Since.
    std::vector<TraceLine> Since()
    {
        auto lines = Lines();
        std::vector<TraceLine> fresh(
            lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_seen, lines.size())),
            lines.end());
        m_seen = lines.size();
        return fresh;
    }

    // The command texts sent since the last call of Since, other calls as their names.
    std::vector<std::string> Sent()
    {
        // Goes through Since and so moves the same mark: lines returned here are gone for a later
        // Since, and the other way round. A test that needs both views must take Since once and
        // read the fields.
        std::vector<std::string> sent;
        for (const TraceLine& line : Since())
            sent.push_back(line.call == "MERAKO_SendCommand" ? line.command : line.call);
        return sent;
    }

private:
    std::filesystem::path m_path;
    // How many lines Since has handed out so far, counted from the start of the file.
    std::size_t m_seen = 0;
};

// Fixture for tests on one traced "sim" handle. Members are constructed before SetUp runs, so the
// trace variable is in place when the handle is opened, and every test body starts with an empty
// view of the trace.
class Api : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(merako_open("sim", &m_h), MERAKO_OK) << merako_last_error();
        // Marks whatever the open wrote as seen, so the expectations hold just the commands of the
        // test body.
        m_trace.Since();
    }
    // Runs even when the assertion in SetUp failed; the handle is then null, which merako_close
    // accepts.
    void TearDown() override { merako_close(m_h); }

    TraceFile m_trace;
    merako_t* m_h = nullptr;
};

using Strings = std::vector<std::string>;

// The answer reaches the caller in two ways, through the buffer passed in and through
// merako_answer, and both must hold the same text including its line end.
TEST_F(Api, RawCommandGivesTheWholeAnswer)
{
    // The full MERAKO_ANSWER_SIZE is needed: a buffer of 64 bytes is refused as a bad argument
    // before anything is sent, as a case further down checks.
    std::vector<char> answer(MERAKO_ANSWER_SIZE);
    size_t length = 0;
    ASSERT_EQ(merako_send(m_h, "hello", answer.data(), answer.size(), &length), MERAKO_OK);
    EXPECT_STREQ(answer.data(), "OK,MERAKO simulated adapter\r\n");
    // The length leaves out the terminating NUL, so it equals strlen as long as the answer has no
    // NUL byte inside.
    EXPECT_EQ(length, std::strlen(answer.data()));
    EXPECT_STREQ(merako_answer(m_h), answer.data());
    EXPECT_STREQ(merako_error(m_h), "");
    // Without a buffer the answer is the handle's.
    ASSERT_EQ(merako_send(m_h, "echo abc", nullptr, 0, &length), MERAKO_OK);
    EXPECT_STREQ(merako_answer(m_h), "OK,abc\r\n");
    // The caller passes "hello" without a line end; the library appends CR and LF before it sends.
    EXPECT_EQ(m_trace.Sent(), (Strings{"hello\\r\\n", "echo abc\\r\\n"}));
}

// Each value is written and then read back through the adapter, and the trace shows that one call
// makes one command here.
TEST_F(Api, RegistersAndClocksReadBackWhatWasWritten)
{
    // The simulated PHY answers at address 1; register 4 is writable.
    EXPECT_EQ(merako_mdio_write(m_h, 1, 4, 0xBEEF), MERAKO_OK);
    uint16_t value = 0;
    EXPECT_EQ(merako_mdio_read(m_h, 1, 4, &value), MERAKO_OK);
    EXPECT_EQ(value, 0xBEEF);
    EXPECT_EQ(merako_pll_set(m_h, 25000000), MERAKO_OK);
    uint32_t hertz = 0;
    EXPECT_EQ(merako_pll_get(m_h, &hertz), MERAKO_OK);
    EXPECT_EQ(hertz, 25000000u);
    // Numbers go out in decimal: 0xBEEF is 48879.
    EXPECT_EQ(m_trace.Sent(), (Strings{"mdio write 1,4,48879\\r\\n", "mdio read 1,4\\r\\n",
                                       "pll setfreq 25000000\\r\\n", "pll getfreq\\r\\n"}));
}

// Covers the I2C calls on the simulated device at 0x50, which stores what is written and gives it
// back from the register asked for.
TEST_F(Api, I2cWritesReadsScansAndSetsSpeed)
{
    const uint8_t bytes[] = {0xDE, 0xAD};
    // Two bytes from register 0x10 on, so 0xDE lands in 0x10 and 0xAD in 0x11.
    EXPECT_EQ(merako_i2c_write(m_h, 1, 0x50, 0x10, 1, bytes, 2), MERAKO_OK);
    uint8_t out[4] = {};
    uint32_t got = 0;
    EXPECT_EQ(merako_i2c_read(m_h, 1, 0x50, 0x10, 1, out, 2, &got), MERAKO_OK);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(out[0], 0xDE);
    EXPECT_EQ(out[1], 0xAD);
    // Starting one register later must give the second byte, which shows that the register
    // argument takes effect and the read does not simply continue or repeat.
    EXPECT_EQ(merako_i2c_read(m_h, 1, 0x50, 0x11, 1, out, 1, &got), MERAKO_OK);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(out[0], 0xAD);
    uint8_t addresses[MERAKO_SCAN_SIZE];
    size_t found = 0;
    EXPECT_EQ(merako_i2c_scan(m_h, 1, addresses, sizeof addresses, &found), MERAKO_OK);
    // The addresses of the simulated devices on bus 1, in ascending order; the C test counts the
    // same four.
    EXPECT_EQ(std::vector<uint8_t>(addresses, addresses + found),
              (std::vector<uint8_t>{0x48, 0x50, 0x5D, 0x76}));
    EXPECT_EQ(merako_i2c_speed(m_h, 2, 1), MERAKO_OK);
    // A read with a register makes two commands: a write that carries just the register, then the
    // read of the bytes. The trace is taken before the status command below so that this command
    // is not part of the list.
    EXPECT_EQ(m_trace.Sent(),
              (Strings{"i2c write 1,0x50,0x10,0xde,0xad\\r\\n", "i2c write 1,0x50,0x10\\r\\n",
                       "i2c read 1,0x50,2\\r\\n", "i2c write 1,0x50,0x11\\r\\n",
                       "i2c read 1,0x50,1\\r\\n", "i2c scan 1\\r\\n", "i2c configure 2,1\\r\\n"}));
    // The speed call on bus 2 left bus 1 at 0, so the status shows "0 1", bus 1 first.
    ASSERT_EQ(merako_send(m_h, "status", nullptr, 0, nullptr), MERAKO_OK);
    EXPECT_NE(std::string(merako_answer(m_h)).find("i2c speeds 0 1"), std::string::npos)
        << merako_answer(m_h);
}

// Bytes placed in the adapter's memory buffer go to the device without passing through the host
// again; the read back from the device proves that they arrived.
TEST_F(Api, I2cWriteBufferSendsTheMemoryBuffersStart)
{
    const uint8_t data[] = {1, 2, 3, 4};
    ASSERT_EQ(merako_mem_write(m_h, 0, data, 4), MERAKO_OK);
    EXPECT_EQ(merako_i2c_write_buffer(m_h, 1, 0x50, 0x20, 1, 4), MERAKO_OK);
    uint8_t out[4] = {};
    uint32_t got = 0;
    ASSERT_EQ(merako_i2c_read(m_h, 1, 0x50, 0x20, 1, out, 4, &got), MERAKO_OK);
    EXPECT_EQ(std::vector<uint8_t>(out, out + got), std::vector<uint8_t>(data, data + 4));
    // The list also holds the commands of the read back, hence just the first three entries are
    // compared. The size check before that keeps begin() + 3 within the vector.
    const Strings sent = m_trace.Sent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(Strings(sent.begin(), sent.begin() + 3),
              (Strings{"MERAKO_PutBuffer", "i2c write 1,0x50,0x20\\r\\n",
                       "i2c writebuffer 1,4,1\\r\\n"}));
}

// One pass over the remaining simple operations, with the exact text that each of them sends.
TEST_F(Api, SpiFlashPinsAndVoltage)
{
    // The last field is a thousandth of what goes out: 500 becomes 500000 in the command.
    const merako_spi_settings spi{1, 0, 1, 1, 500};
    EXPECT_EQ(merako_spi_configure(m_h, &spi), MERAKO_OK);
    uint8_t out[3] = {};
    uint32_t got = 0;
    EXPECT_EQ(merako_spi_read(m_h, out, 3, &got), MERAKO_OK);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(merako_flash_start(m_h, 4096), MERAKO_OK);
    EXPECT_EQ(merako_flash_stop(m_h), MERAKO_OK);
    // Looks up the slot number of a function by its name. It takes no handle and leaves no line in
    // the trace; a name the pin does not have gives -1.
    const int slot = merako_pin_function(0, "gpio0_out0");
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(merako_pin_function(0, "no such function"), -1);
    EXPECT_EQ(merako_pin_set(m_h, 0, slot), MERAKO_OK);
    EXPECT_EQ(merako_voltage(m_h, MERAKO_VOLTAGE_2V5), MERAKO_OK);
    // The voltage is set by a call of its own instead of a command text, so Sent shows it by the
    // call's name.
    EXPECT_EQ(m_trace.Sent(), (Strings{"spi configure 1,1,0,1,500000,1\\r\\n", "spi read 1,3\\r\\n",
                                       "spiflash start 4096\\r\\n", "spiflash stop\\r\\n",
                                       "gpio configure 0," + std::to_string(slot) + "\\r\\n",
                                       "MERAKO_SetExternalPowerLevel_2V5"}));
}

// The adapter's buffer calls carry just a count and start at the beginning of the memory, so the
// library builds an access at an offset from transfers of offset plus length bytes. The counts in
// the trace show this.
TEST_F(Api, MemoryAtAnOffsetKeepsWhatLiesAround)
{
    uint32_t size = 0;
    ASSERT_EQ(merako_memory_size(m_h, &size), MERAKO_OK);
    EXPECT_EQ(size, 32u * 1024u * 1024u);
    ASSERT_EQ(merako_mem_write(m_h, 0, "XYZW", 4), MERAKO_OK);
    // Behind the offset: the head is read and written back with the data.
    ASSERT_EQ(merako_mem_write(m_h, 2, "ab", 2), MERAKO_OK);
    char out[8] = {};
    ASSERT_EQ(merako_mem_read(m_h, 1, out, 4), MERAKO_OK);
    // The memory now holds X, Y, a, b and then zero, so four bytes from offset 1 end in a NUL. The
    // expected string needs its explicit length to keep that byte.
    EXPECT_EQ(std::string(out, 4), std::string("Yab\0", 4));
    const auto lines = m_trace.Since();
    // The lines are the first write, the read of the head, the write of head plus data, and the
    // read at offset 1. Asking for the memory size left no line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].call, "MERAKO_GetBuffer");
    // The head in front of offset 2 is two bytes long; with the two new bytes the write back then
    // counts four.
    EXPECT_EQ(lines[1].command, "count=2");
    EXPECT_EQ(lines[2].call, "MERAKO_PutBuffer");
    EXPECT_EQ(lines[2].command, "count=4");
    // Offset 1 plus length 4: the read fetches five bytes from the start and drops the first.
    EXPECT_EQ(lines[3].command, "count=5");
    // The last byte of the memory can be had; one past it cannot.
    EXPECT_EQ(merako_mem_write(m_h, size - 1, "z", 1), MERAKO_OK);
    EXPECT_EQ(merako_mem_read(m_h, size - 1, out, 1), MERAKO_OK);
    EXPECT_EQ(out[0], 'z');
}

// Each case is an argument beyond its field: bad argument, its cause, and nothing sent.
struct BadCase {
    // Shown with a failed expectation, since the loop over the cases is the same code for each of
    // them.
    const char* what;
    // Makes the one call under test on the fixture's handle and returns its status.
    std::function<merako_status(merako_t*)> call;
    std::string cause; // empty: any cause that is not empty
};

// The library checks arguments before it talks to the adapter. Most cases sit one step past a
// limit, so moving a limit in the library should show here.
TEST_F(Api, ArgumentsBeyondTheirFieldSendNothing)
{
    // Static, so the lambdas without a capture can name it; so can they with answer. The automatic
    // variables below need a capture by reference.
    static uint8_t buffer[MERAKO_SCAN_SIZE];
    static char answer[64];
    uint16_t value = 0;
    // Times 1000 this is 2147484000, just above 2147483647, the largest value of 31 bits; 2147483
    // would still fit. The PLL case with 0x80000000 is at the same limit.
    const merako_spi_settings fast{0, 0, 0, 0, 2147484};
    // The first field is a single bit, so 2 is the smallest value beyond it.
    const merako_spi_settings notBit{2, 0, 0, 0, 1000};
    // Some limits are easy to misread. PHY address 32 is the first beyond 5 bits. A write takes
    // four bytes after a register byte, so five are refused. For the write at 0xFFFFFFFF with two
    // bytes, a sum in 32 bits would wrap to 1 and pass the bounds check. The reads with a count of
    // 256 are one above what a byte can count.
    const std::vector<BadCase> cases = {
        {"mdio value", [](merako_t* h) { return merako_mdio_write(h, 1, 2, 70000); },
         "MDIO register value 70000 is beyond 16 bits"},
        {"mdio phy", [&](merako_t* h) { return merako_mdio_read(h, 32, 0, &value); },
         "MDIO PHY address 32 is beyond 5 bits"},
        {"mdio reg", [](merako_t* h) { return merako_mdio_write(h, 0, -1, 0); }, ""},
        {"pll", [](merako_t* h) { return merako_pll_set(h, 0x80000000u); }, ""},
        {"i2c bus", [](merako_t* h) { return merako_i2c_speed(h, 3, 0); },
         "I2C bus 3 is neither 1 nor 2"},
        {"i2c speed", [](merako_t* h) { return merako_i2c_speed(h, 1, 3); }, ""},
        {"i2c slave",
         [](merako_t* h) { return merako_i2c_read(h, 1, 0x10000, 0, 1, buffer, 1, nullptr); },
         "I2C slave address 0x10000 is beyond 16 bits"},
        {"i2c reg",
         [](merako_t* h) { return merako_i2c_read(h, 1, 0x50, 0x100, 1, buffer, 1, nullptr); }, ""},
        {"i2c reg size",
         [](merako_t* h) { return merako_i2c_read(h, 1, 0x50, 0, 5, buffer, 1, nullptr); }, ""},
        {"i2c count 0",
         [](merako_t* h) { return merako_i2c_read(h, 1, 0x50, 0, 1, buffer, 0, nullptr); }, ""},
        {"i2c count 256",
         [](merako_t* h) { return merako_i2c_read(h, 1, 0x50, 0, 1, buffer, 256, nullptr); }, ""},
        {"i2c write 5 after a register byte",
         [](merako_t* h) { return merako_i2c_write(h, 1, 0x50, 0, 1, buffer, 5); }, ""},
        {"i2c write buffer 0",
         [](merako_t* h) { return merako_i2c_write_buffer(h, 1, 0x50, 0, 1, 0); }, ""},
        {"scan room", [](merako_t* h) { return merako_i2c_scan(h, 1, buffer, 10, nullptr); }, ""},
        {"spi clock", [&](merako_t* h) { return merako_spi_configure(h, &fast); }, ""},
        {"spi bit", [&](merako_t* h) { return merako_spi_configure(h, &notBit); }, ""},
        {"spi count", [](merako_t* h) { return merako_spi_read(h, buffer, 256, nullptr); }, ""},
        {"flash 0", [](merako_t* h) { return merako_flash_start(h, 0); }, ""},
        {"flash beyond memory",
         [](merako_t* h) { return merako_flash_start(h, 32u * 1024 * 1024 + 1); }, ""},
        {"memory read beyond",
         [](merako_t* h) { return merako_mem_read(h, 32u * 1024 * 1024, buffer, 1); },
         "1 bytes from offset 33554432 go beyond the adapter's memory of 33554432 bytes"},
        {"memory write overflowing the offset",
         [](merako_t* h) { return merako_mem_write(h, 0xFFFFFFFFu, buffer, 2); }, ""},
        {"pin", [](merako_t* h) { return merako_pin_set(h, 16, 0); }, ""},
        {"pin slot", [](merako_t* h) { return merako_pin_set(h, 0, 23); }, ""},
        {"answer buffer",
         [](merako_t* h) { return merako_send(h, "hello", answer, sizeof answer, nullptr); }, ""},
        {"null command", [](merako_t* h) { return merako_send(h, nullptr, nullptr, 0, nullptr); },
         ""},
        {"null out", [](merako_t* h) { return merako_pll_get(h, nullptr); }, ""},
    };
    for (const BadCase& c : cases) {
        // The same handle serves all cases in a row: a bad argument leaves it usable.
        EXPECT_EQ(c.call(m_h), MERAKO_BAD_ARGUMENT) << c.what;
        if (c.cause.empty())
            EXPECT_STRNE(merako_error(m_h), "") << c.what;
        else
            EXPECT_STREQ(merako_error(m_h), c.cause.c_str()) << c.what;
        // Checked inside the loop so that a command sent by mistake is blamed on its own case;
        // Since also moves the mark for the next one.
        EXPECT_TRUE(m_trace.Since().empty()) << c.what;
    }
    // A success after a failure clears the cause.
    EXPECT_EQ(merako_flash_stop(m_h), MERAKO_OK);
    EXPECT_STREQ(merako_error(m_h), "");
}

// Each refusal names the operation with its bus, address and register, then the answer; an
// address where no device answered is a nack of its own.
TEST_F(Api, RefusalsNameTheCallAndKeepTheAnswer)
{
    // The largest value the library itself lets through, one below the bad argument 0x80000000, so
    // here it is the adapter that says no.
    EXPECT_EQ(merako_pll_set(m_h, 0x7FFFFFFF), MERAKO_REFUSED);
    // The cause gives the answer without its line end, while merako_answer keeps the CR and LF.
    EXPECT_STREQ(merako_error(m_h), "pll set: adapter answered: ERR,frequency out of range");
    EXPECT_STREQ(merako_answer(m_h), "ERR,frequency out of range\r\n");
    EXPECT_EQ(merako_send(m_h, "no such command", nullptr, 0, nullptr), MERAKO_REFUSED);
    EXPECT_STREQ(merako_error(m_h), "send: adapter answered: ERR,unknown command");
    EXPECT_STREQ(merako_answer(m_h), "ERR,unknown command\r\n");

    uint8_t bytes[4] = {};
    // The register appears in the cause as wide as its size in bytes: size 1 gives 0x00, size 2
    // gives 0x0012, and size 0 leaves the register out. A raw command is named just "send",
    // because the library does not take its text apart.
    const struct {
        const char* what;
        std::function<merako_status(merako_t*)> call;
        const char* cause;
    } nacks[] = {
        {"register read",
         [&](merako_t* h) { return merako_i2c_read(h, 2, 0x33, 0, 1, bytes, 1, nullptr); },
         "i2c read bus 2 address 0x33 register 0x00: no device answered (ERR,nack)"},
        {"array read, two address bytes",
         [&](merako_t* h) { return merako_i2c_read(h, 1, 0x68, 0x12, 2, bytes, 4, nullptr); },
         "i2c read bus 1 address 0x68 register 0x0012: no device answered (ERR,nack)"},
        {"read without a register",
         [&](merako_t* h) { return merako_i2c_read(h, 2, 0x1234, 0, 0, bytes, 2, nullptr); },
         "i2c read bus 2 address 0x1234: no device answered (ERR,nack)"},
        {"write", [&](merako_t* h) { return merako_i2c_write(h, 1, 0x11, 0xAB, 1, bytes, 1); },
         "i2c write bus 1 address 0x11 register 0xab: no device answered (ERR,nack)"},
        {"raw command",
         [](merako_t* h) { return merako_send(h, "i2c read 1,0x11,1", nullptr, 0, nullptr); },
         "send: no device answered (ERR,nack)"},
    };
    for (const auto& c : nacks) {
        EXPECT_EQ(c.call(m_h), MERAKO_NACK) << c.what;
        EXPECT_STREQ(merako_error(m_h), c.cause) << c.what;
        // The raw answer stays available beside the worded cause, and is the same for each way of
        // reaching an absent device.
        EXPECT_STREQ(merako_answer(m_h), "ERR,nack\r\n") << c.what;
    }
    // Other refusals of the same commands are refusals, not nacks.
    EXPECT_EQ(merako_i2c_read(m_h, 1, 0x50, 0, 1, bytes, 1, nullptr), MERAKO_OK);
    // A raw command is passed on unread, so bus 3 gets as far as the adapter and comes back as a
    // refusal. The I2C functions stop the same bus number as a bad argument.
    EXPECT_EQ(merako_send(m_h, "i2c read 3,0x50,1", nullptr, 0, nullptr), MERAKO_REFUSED);
    EXPECT_STREQ(merako_error(m_h), "send: adapter answered: ERR,no such bus");
}

// An adapter name that cannot be opened, with the status and the full text that merako_last_error
// must give for it.
struct OpenCase {
    const char* adapter;
    merako_status status;
    const char* cause;
};

// Separates two kinds of failure: a well-formed name behind which nothing answers is not found,
// while a name of no known form is a bad argument.
TEST(ApiOpen, EachFailureSaysWhy)
{
    // The first case counts on nobody listening on port 1 of the loopback address.
    const OpenCase cases[] = {
        {"tcp:127.0.0.1:1", MERAKO_NOT_FOUND, "tcp:127.0.0.1:1: connection refused"},
        {"serial:/dev/nope", MERAKO_NOT_FOUND, "serial:/dev/nope: no such file"},
        {"bogus", MERAKO_BAD_ARGUMENT,
         "bogus: not an adapter (sim, tcp:HOST:PORT, serial:PATH[@BAUD], lib:PATH or none)"},
        {"tcp:host:port", MERAKO_BAD_ARGUMENT,
         "tcp:host:port: not an adapter (sim, tcp:HOST:PORT, serial:PATH[@BAUD], lib:PATH or "
         "none)"},
        {"none", MERAKO_NOT_FOUND, "none: no adapter"},
    };
    for (const OpenCase& c : cases) {
        // A value that is not null, so the check below proves that a failed open stores null
        // itself. It is never dereferenced.
        merako_t* h = reinterpret_cast<merako_t*>(1);
        EXPECT_EQ(merako_open(c.adapter, &h), c.status) << c.adapter;
        EXPECT_EQ(h, nullptr) << c.adapter;
        EXPECT_STREQ(merako_last_error(), c.cause);
    }
}

TEST(ApiOpen, PeerThatIsNoAdapter)
{
    // The script's bytes are the first thing the host receives for its hello, so the open itself
    // has to judge them.
    merakotest::CScriptedPeer peer(
        [](int fd) {
            merakotest::CScriptedPeer::Send(fd, {'H', 'T', 'T', 'P', '/', '1', '.', '1'});
        },
        false);
    merako_t* h = nullptr;
    EXPECT_EQ(merako_open(peer.Device().c_str(), &h), MERAKO_NOT_FOUND);
    EXPECT_EQ(std::string(merako_last_error()),
              peer.Device() + ": the peer does not speak MERAKO/1 or MERAKO/2");
}

// A scripted adapter: what the operation missed comes before the answer that lacked it, and
// bytes that are no reply leave the handle not responding.
TEST(ApiScripted, EmptyScanAndBrokenReply)
{
    // The script runs beside the test and has to match its calls in order: the frame of the scan,
    // then that of the PLL read.
    merakotest::CScriptedPeer peer([](int fd) {
        if (!merakotest::CScriptedPeer::ReadFrame(fd))
            return;
        // Says OK but lists no address, which the scan reports as a refusal of its own wording.
        merakotest::CScriptedPeer::Send(
            fd, wire::EncodeFrame(wire::FrameType::Answer, std::string_view("OK\r\n")));
        if (!merakotest::CScriptedPeer::ReadFrame(fd))
            return;
        // These bytes form no valid frame, so the host cannot tell what follows and gives the
        // exchange up as a protocol error.
        merakotest::CScriptedPeer::Send(fd, {'#', '#', '#', '#', '#', '#', '#', '#'});
        // Waits for another frame, so the script does not end right after its last bytes while the
        // host is still reading them.
        merakotest::CScriptedPeer::ReadFrame(fd);
    });
    merako_t* h = nullptr;
    ASSERT_EQ(merako_open(peer.Device().c_str(), &h), MERAKO_OK) << merako_last_error();
    uint8_t addresses[MERAKO_SCAN_SIZE];
    // Starts at 99 so that the 0 expected below must have been stored by the call, although the
    // call fails.
    size_t found = 99;
    EXPECT_EQ(merako_i2c_scan(h, 2, addresses, sizeof addresses, &found), MERAKO_REFUSED);
    EXPECT_EQ(found, 0u);
    EXPECT_STREQ(merako_error(h), "i2c scan bus 2: no device answered on the bus (OK)");
    EXPECT_STREQ(merako_answer(h), "OK\r\n");
    uint32_t hertz = 0;
    EXPECT_EQ(merako_pll_get(h, &hertz), MERAKO_NOT_RESPONDING);
    EXPECT_EQ(std::string(merako_error(h)), "pll get: " + peer.Device() + ": protocol error");
    EXPECT_STREQ(merako_answer(h), "") << "the scan's answer is no answer to the PLL";
    merako_close(h);
}

// An adapter that serves another host says so to the hello; the cause reaches the caller as the
// device gives it.
TEST(ApiOpen, AdapterInUseByAnotherHost)
{
    // The peer answers the hello with an error frame that says "busy", the same word merako-sim
    // uses while another session holds the adapter; the library turns it into a sentence.
    merakotest::CScriptedPeer peer(
        [](int fd) {
            merakotest::CScriptedPeer::Send(
                fd, wire::EncodeFrame(wire::FrameType::Error, std::string_view("busy")));
        },
        false);
    merako_t* h = nullptr;
    EXPECT_EQ(merako_open(peer.Device().c_str(), &h), MERAKO_NOT_FOUND);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(std::string(merako_last_error()),
              peer.Device() + ": the adapter is in use by another host");
}

// A null pointer and an empty string both hand the choice to the variable, and an empty or unset
// variable in turn means "sim".
TEST(ApiOpen, NullOrEmptyMeansMerakoDevice)
{
    merako_t* h = nullptr;
    // A name that cannot be opened shows that the variable was read: had it been ignored, both
    // calls would have opened the simulated adapter.
    setenv("MERAKO_DEVICE", "bogus", 1);
    EXPECT_EQ(merako_open(nullptr, &h), MERAKO_BAD_ARGUMENT);
    EXPECT_EQ(merako_open("", &h), MERAKO_BAD_ARGUMENT);
    for (const char* value : {"", "sim"}) {
        setenv("MERAKO_DEVICE", value, 1);
        ASSERT_EQ(merako_open(nullptr, &h), MERAKO_OK) << value;
        EXPECT_STREQ(merako_adapter(h), "sim");
        EXPECT_STREQ(merako_last_error(), "");
        merako_close(h);
    }
    unsetenv("MERAKO_DEVICE");
    ASSERT_EQ(merako_open(nullptr, &h), MERAKO_OK);
    merako_close(h);
    // The variable keeps this value for the tests that follow in the same process; it is not put
    // back to what it was.
    setenv("MERAKO_DEVICE", "sim", 1);
    EXPECT_EQ(merako_open("sim", nullptr), MERAKO_BAD_ARGUMENT);
}

// Opening fails without a handle, so its cause is kept per thread. A shared text would now be the
// one about "bogus".
TEST(ApiOpen, LastErrorBelongsToTheThread)
{
    merako_t* h = nullptr;
    ASSERT_EQ(merako_open("none", &h), MERAKO_NOT_FOUND);
    std::thread other([] {
        merako_t* mine = nullptr;
        EXPECT_EQ(merako_open("bogus", &mine), MERAKO_BAD_ARGUMENT);
    });
    // Joined before the check, so the other thread's failure has certainly happened by then.
    other.join();
    EXPECT_STREQ(merako_last_error(), "none: no adapter");
}

// Fixes the exact words, which programs may show to their users, and the version text.
TEST(ApiStatus, TextsAndVersion)
{
    EXPECT_STREQ(merako_version(), "1.0.0");
    EXPECT_STREQ(merako_status_text(MERAKO_OK), "ok");
    EXPECT_STREQ(merako_status_text(MERAKO_REFUSED), "refused");
    EXPECT_STREQ(merako_status_text(MERAKO_NOT_FOUND), "not found");
    EXPECT_STREQ(merako_status_text(MERAKO_NOT_RESPONDING), "not responding");
    EXPECT_STREQ(merako_status_text(MERAKO_BAD_ARGUMENT), "bad argument");
    EXPECT_STREQ(merako_status_text(MERAKO_NACK), "no device answered");
    // A number beyond the named statuses gets a text too instead of a null pointer.
    EXPECT_STREQ(merako_status_text(static_cast<merako_status>(6)), "unknown status");
    // There is nothing to compare: passing means that closing null returns.
    merako_close(nullptr);
}

// Both handles are written before either is read. If they shared one simulated adapter, the reads
// through a would give "bbbb" and 0x2222.
TEST(ApiHandles, TwoSimulatedHandlesAreTwoAdapters)
{
    merako_t* a = nullptr;
    merako_t* b = nullptr;
    ASSERT_EQ(merako_open("sim", &a), MERAKO_OK);
    ASSERT_EQ(merako_open("sim", &b), MERAKO_OK);
    ASSERT_EQ(merako_mem_write(a, 0, "aaaa", 4), MERAKO_OK);
    ASSERT_EQ(merako_mem_write(b, 0, "bbbb", 4), MERAKO_OK);
    ASSERT_EQ(merako_mdio_write(a, 1, 4, 0x1111), MERAKO_OK);
    ASSERT_EQ(merako_mdio_write(b, 1, 4, 0x2222), MERAKO_OK);
    char out[4];
    uint16_t value = 0;
    ASSERT_EQ(merako_mem_read(a, 0, out, 4), MERAKO_OK);
    EXPECT_EQ(std::string(out, 4), "aaaa");
    ASSERT_EQ(merako_mdio_read(a, 1, 4, &value), MERAKO_OK);
    EXPECT_EQ(value, 0x1111);
    // Closing one leaves the other working.
    merako_close(a);
    ASSERT_EQ(merako_mdio_read(b, 1, 4, &value), MERAKO_OK);
    EXPECT_EQ(value, 0x2222);
    merako_close(b);
}

// Handles may be used at the same time as long as each stays on its own thread; this looks for
// state that they share by accident.
TEST(ApiHandles, TwoThreadsOnTwoHandlesAtOnce)
{
    constexpr int kRounds = 500;
    // Counts mismatches instead of using expectations in the thread; -1 says that the open failed
    // and no round ran.
    auto work = [](uint16_t base, int* mismatches) {
        merako_t* h = nullptr;
        if (merako_open("sim", &h) != MERAKO_OK) {
            *mismatches = -1;
            return;
        }
        for (int i = 0; i < kRounds; ++i) {
            const auto value = static_cast<uint16_t>(base + i);
            uint16_t back = 0;
            uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
            uint8_t read[2] = {};
            // The chain stops at the first call that fails, so a round counts once at most. Offset
            // 7 makes the memory write fetch and rewrite the seven bytes before it, the longer
            // path through the library.
            if (merako_mdio_write(h, 1, 4, value) != MERAKO_OK ||
                merako_mdio_read(h, 1, 4, &back) != MERAKO_OK || back != value ||
                merako_mem_write(h, 7, bytes, 2) != MERAKO_OK ||
                merako_mem_read(h, 7, read, 2) != MERAKO_OK || std::memcmp(read, bytes, 2) != 0)
                ++*mismatches;
        }
        merako_close(h);
    };
    int first = 0;
    int second = 0;
    // The values run from 0x1000 to 0x11F3 in one thread and from 0x8000 to 0x81F3 in the other.
    // The ranges do not meet, so a value that strays between the handles is noticed.
    std::thread a(work, uint16_t{0x1000}, &first);
    std::thread b(work, uint16_t{0x8000}, &second);
    a.join();
    b.join();
    // Each thread had a counter of its own and both are joined, so reading the counters needs no
    // lock.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

// The shared library's dynamic symbol table holds merako_* and nothing else: no Asio, no
// simulator, no C++ library template code that a host program could bind to by mistake.
TEST(ApiExports, OnlyMerakoFunctions)
{
    const auto exported = merakotest::ExportedNames(reinterpret_cast<void*>(&merako_open));
    // Has to hold before the dereference below: an empty result means the table could not be read,
    // which is different from a library without exports.
    ASSERT_TRUE(exported) << "nm -D could not read the library";
    const std::set<std::string>& names = *exported;
    // The sets must be equal, so a missing name fails as much as an extra one: whoever adds a
    // public function adds its name here.
    std::set<std::string> expected{
        "merako_version",        "merako_status_text",   "merako_open",
        "merako_open_lazy",      "merako_close",         "merako_last_error",
        "merako_error",          "merako_answer",        "merako_adapter",
        "merako_send",           "merako_memory_size",   "merako_mem_read",
        "merako_mem_write",      "merako_voltage",       "merako_pin_set",
        "merako_pin_function",   "merako_i2c_read",      "merako_i2c_write",
        "merako_i2c_scan",       "merako_i2c_speed",     "merako_i2c_write_buffer",
        "merako_spi_configure",  "merako_spi_read",      "merako_mdio_read",
        "merako_mdio_write",     "merako_mdio_mmd_read", "merako_mdio_mmd_write",
        "merako_pll_get",        "merako_pll_set",       "merako_flash_start",
        "merako_flash_stop",     "merako_adapters",      "merako_adapters_count",
        "merako_adapters_get",   "merako_adapters_free", "merako_maps_load",
        "merako_maps_free",      "merako_free",          "merako_maps_list_json",
        "merako_reg_read_json",  "merako_reg_write",     "merako_reg_dump_json",
        "merako_phy_status_json"};
    expected.insert("merako_phy_mmd_status_json");
    EXPECT_EQ(names, expected);
}

// merako-sim over TCP: the same operations, and an adapter that goes away under an open handle.
TEST(ApiOverTcp, AdapterKilledUnderAnOpenHandleThenBack)
{
    // The server runs as a process of its own, so it can be killed the way a real adapter would be
    // unplugged.
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    merako_t* h = nullptr;
    ASSERT_EQ(merako_open(sim.Device().c_str(), &h), MERAKO_OK) << merako_last_error();
    EXPECT_EQ(merako_adapter(h), sim.Device());
    ASSERT_EQ(merako_mdio_write(h, 1, 4, 0xCAFE), MERAKO_OK) << merako_error(h);
    uint16_t value = 0;
    ASSERT_EQ(merako_mdio_read(h, 1, 4, &value), MERAKO_OK);
    EXPECT_EQ(value, 0xCAFE);
    // One mebibyte, written at offset 100, so 1048676 bytes cross the connection with the head
    // included, far more than a command's frame.
    std::vector<uint8_t> data(1 << 20);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    // The fill steps by 7 modulo 256 and repeats after 256 bytes, so data shifted by a few bytes
    // would not compare equal.
    ASSERT_EQ(merako_mem_write(h, 100, data.data(), static_cast<uint32_t>(data.size())), MERAKO_OK);
    std::vector<uint8_t> back(data.size());
    ASSERT_EQ(merako_mem_read(h, 100, back.data(), static_cast<uint32_t>(back.size())), MERAKO_OK);
    EXPECT_EQ(back, data);

    // Remembered before the kill, because the second server has to listen on the very address that
    // the open handle knows.
    const std::string where = sim.Where();
    sim.Kill();
    EXPECT_EQ(merako_mdio_read(h, 1, 4, &value), MERAKO_NOT_RESPONDING);
    const std::string cause = merako_error(h);
    // Compares just the beginning: operation, PHY, register and adapter are fixed, while the
    // reason after them depends on how the connection broke. rfind with position 0 tests for a
    // prefix.
    EXPECT_EQ(cause.rfind("mdio read phy 1 register 4: " + sim.Device() + ": ", 0), 0u) << cause;

    // Back on the same address: the next call reconnects.
    merakotest::CSimProcess again;
    ASSERT_TRUE(again.StartTcp({}, where)) << again.Error();
    // Uses the handle from before the kill. The new process starts with a fresh adapter, so the
    // register is written again, with another value than before.
    ASSERT_EQ(merako_mdio_write(h, 1, 4, 0x1234), MERAKO_OK) << merako_error(h);
    ASSERT_EQ(merako_mdio_read(h, 1, 4, &value), MERAKO_OK);
    EXPECT_EQ(value, 0x1234);
    merako_close(h);
}

// An environment variable set for one test and put back after it.
class ScopedVariable {
public:
    // Keeps just the pointer to the name, so the name must outlive the object; the callers pass
    // literals.
    ScopedVariable(const char* name, const std::string& value) : m_name(name)
    {
        // Copied into a string before setenv, which may invalidate the pointer that getenv
        // returned. An unset variable leaves m_old empty, which is different from one set to an
        // empty text.
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        // Unset stays unset: setting an empty value instead could mean something else to the code
        // that reads the variable.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A copy of one list entry that outlives the list and can be compared whole.
struct Listed {
    std::string adapter, kind, description, probe;
    int probed, status;
    bool operator==(const Listed&) const = default;
};

// Lets GoogleTest print an entry in readable form when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Listed& e)
{
    return out << "{" << e.adapter << " | " << e.kind << " | " << e.description << " | " << e.probed
               << " " << e.status << " " << e.probe << "}";
}

// Turns the C list into values and frees it. A failed call is safe to continue from, because the
// count, get and free functions accept a null list.
std::vector<Listed> ListAdapters(int probe)
{
    merako_adapter_list* list = nullptr;
    EXPECT_EQ(merako_adapters(probe, &list), MERAKO_OK) << merako_last_error();
    std::vector<Listed> entries;
    for (std::size_t i = 0; i < merako_adapters_count(list); ++i) {
        const merako_adapter_info* e = merako_adapters_get(list, i);
        // The strings are copied here, before the list that holds them is freed.
        entries.push_back({e->adapter, e->kind, e->description, e->probe_result, e->probed,
                           static_cast<int>(e->probe_status)});
    }
    // The index equal to the count is the first one past the end and must give null.
    EXPECT_EQ(merako_adapters_get(list, merako_adapters_count(list)), nullptr);
    merako_adapters_free(list);
    return entries;
}

// What merako_adapters lists: sim, the serial ports of the (here made up) sysfs tree, the
// libraries of MERAKO_MAKER_LIBRARIES; nothing is opened unless asked, and then each probe says
// what answered: merako-sim on one pseudo-terminal, nobody on the other, no node for the third.
TEST(ApiAdapters, ListedUntouchedThenProbed)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartPty()) << sim.Error();
    merakotest::CSilentPort silent;
    // Both prefixes must hold, because the code below cuts by fixed lengths: 5 for "/dev/" and 9
    // for "/dev/pts/". From /dev/pts/7 these leave pts/7 and 7.
    ASSERT_EQ(sim.Where().rfind("/dev/pts/", 0), 0u) << sim.Where();
    ASSERT_EQ(silent.Path().rfind("/dev/pts/", 0), 0u) << silent.Path();

    merakotest::CFakeSysfs sys("merako-api-sysfs");
    const std::string usb = "devices/pci0000:00/usb1/1-2";
    sys.UsbDevice(usb, "1234", "5678", "Maker", "Product", "ABC");
    sys.Device(usb + "/1-2:1.0", "usb", "cdc_acm");
    // The last argument is the node's name under /dev. This one does not exist there, so the port
    // is listed but cannot be opened.
    sys.Tty(usb + "/1-2:1.0", "ttyACM0", "merako-no-such-tty");
    sys.Device("devices/platform/a.serial", "platform", "uart-a");
    // Gives a made-up port the node of the real pseudo-terminal, so a probe of it reaches
    // merako-sim.
    sys.Tty("devices/platform/a.serial", "ttyA0", sim.Where().substr(5));
    sys.Device("devices/platform/b.serial", "platform", "uart-b");
    sys.Tty("devices/platform/b.serial", "ttyB0", silent.Path().substr(5));
    const ScopedVariable root("MERAKO_SYSFS", sys.Root().string());
    const std::string library = (sys.Root() / "libmaker.so").string();
    // The file exists but cannot be loaded, in contrast to the second library, which has no file
    // at all.
    sys.Write("libmaker.so", "not a library");
    // The first library is named twice and an empty entry stands between the colons; the list must
    // show that library once and nothing for the empty entry.
    const ScopedVariable libraries("MERAKO_MAKER_LIBRARIES",
                                   library + "::/nonexistent/libother.so:" + library);

    const std::string sysfsNode = "serial:/dev/merako-no-such-tty";
    // Written in the order in which the objects were made; the order of the two pseudo-terminals
    // in the list depends on their numbers and is settled below.
    const std::vector<Listed> listed{
        {"sim", "sim", "the simulated adapter, inside the process", "", 0, 0},
        {"serial:" + sim.Where(), "serial", "driver uart-a", "", 0, 0},
        {"serial:" + silent.Path(), "serial", "driver uart-b", "", 0, 0},
        {sysfsNode, "serial", "USB 1234:5678 Maker Product serial ABC", "", 0, 0},
        {"lib:" + library, "lib", "a maker's library", "", 0, 0},
        {"lib:/nonexistent/libother.so", "lib", "a maker's library: no such file", "", 0, 0},
    };
    // The ports in the order of their paths: /dev/merako-... before /dev/pts/N, those by N.
    std::vector<Listed> expected{listed[0], listed[3]};
    // Compares the numbers and not the texts: as text /dev/pts/10 would come before /dev/pts/9.
    // The system hands out the numbers, so either port may be first.
    const bool simFirst = std::stoi(sim.Where().substr(9)) < std::stoi(silent.Path().substr(9));
    expected.push_back(simFirst ? listed[1] : listed[2]);
    expected.push_back(simFirst ? listed[2] : listed[1]);
    expected.push_back(listed[4]);
    expected.push_back(listed[5]);
    EXPECT_EQ(ListAdapters(0), expected);
    // The silent port notes whether anything was written to it, which tells a plain listing from
    // one that says hello.
    EXPECT_FALSE(silent.Written()) << "a port was opened without a probe";

    const std::vector<Listed> probed = ListAdapters(1);
    // Stops the test on a different size, since the loop below uses the same index in both lists.
    ASSERT_EQ(probed.size(), expected.size());
    EXPECT_TRUE(silent.Written()) << "the probe said no hello";
    for (std::size_t i = 0; i < probed.size(); ++i) {
        const Listed& e = probed[i];
        EXPECT_EQ(e.adapter, expected[i].adapter);
        EXPECT_EQ(e.description, expected[i].description);
        EXPECT_EQ(e.probed, 1) << e;
        if (e.adapter == "sim") {
            EXPECT_EQ(e.status, MERAKO_OK) << e;
            // The probe result gives the memory in bytes: 33554432 is 32 MiB. The adapter inside
            // the process speaks no wire protocol, so it says "simulated" where the next case
            // names version 2.
            EXPECT_EQ(e.probe, "simulated mem=33554432");
        } else if (e.adapter == "serial:" + sim.Where()) {
            EXPECT_EQ(e.status, MERAKO_OK) << e;
            EXPECT_EQ(e.probe, "MERAKO/2 mem=33554432");
        } else if (e.adapter == "serial:" + silent.Path()) {
            EXPECT_EQ(e.status, MERAKO_NOT_FOUND) << e;
            EXPECT_EQ(e.probe, "no answer to the hello (timed out)");
        } else if (e.adapter == sysfsNode) {
            EXPECT_EQ(e.status, MERAKO_NOT_FOUND) << e;
            EXPECT_NE(e.probe.find("no such file"), std::string::npos) << e;
        } else {
            // A file that is no library, and no file: neither opens.
            EXPECT_NE(e.status, MERAKO_OK) << e;
            EXPECT_FALSE(e.probe.empty()) << e;
            // The entry already carries the adapter's name, so the result must not begin with it
            // again. npos means that the name is not a prefix.
            EXPECT_EQ(e.probe.rfind(e.adapter, 0), std::string::npos) << "said twice: " << e;
        }
    }
    // The simulator's port still serves a session of its own after the probe's.
    merako_t* h = nullptr;
    // A probe has to end its session properly: on a serial line the same simulator must then
    // accept another hello.
    ASSERT_EQ(merako_open(sim.Device().c_str(), &h), MERAKO_OK) << merako_last_error();
    uint32_t hertz = 0;
    EXPECT_EQ(merako_pll_get(h, &hertz), MERAKO_OK) << merako_error(h);
    merako_close(h);
}

// Checks the list functions with null arguments and the fields of an entry that has no USB device
// behind it.
TEST(ApiAdapters, NullsAndTheListsEdges)
{
    EXPECT_EQ(merako_adapters(0, nullptr), MERAKO_BAD_ARGUMENT);
    EXPECT_STREQ(merako_last_error(), "out is a null pointer");
    EXPECT_EQ(merako_adapters_count(nullptr), 0u);
    EXPECT_EQ(merako_adapters_get(nullptr, 0), nullptr);
    merako_adapters_free(nullptr);
    // Takes libraries of the surrounding environment out of the list. The machine's own serial
    // ports may still appear, so the test looks at the first entry and asks for at least one.
    const ScopedVariable libraries("MERAKO_MAKER_LIBRARIES", "");
    merako_adapter_list* list = nullptr;
    ASSERT_EQ(merako_adapters(0, &list), MERAKO_OK);
    EXPECT_STREQ(merako_last_error(), "");
    // sim comes first on every machine; an unprobed entry says nothing of a probe.
    ASSERT_GE(merako_adapters_count(list), 1u);
    const merako_adapter_info* first = merako_adapters_get(list, 0);
    EXPECT_STREQ(first->adapter, "sim");
    // -1 stands for "no USB number", since 0 could be taken for a number; the serial number is an
    // empty text, not a null pointer.
    EXPECT_EQ(first->usb_vendor, -1);
    EXPECT_EQ(first->usb_product, -1);
    EXPECT_STREQ(first->serial_number, "");
    EXPECT_EQ(first->probed, 0);
    EXPECT_STREQ(first->probe_result, "");
    merako_adapters_free(list);
}

// The adapter writes a buffer into the device its bus addressed last: after an address write
// that no device took, that is the device addressed before, whose cells must stay as they were.
TEST_F(Api, WriteBufferToAnAbsentDeviceWritesNothing)
{
    // The device at 0x50 becomes the one addressed last, which is where a stray buffer write would
    // end up.
    const uint8_t cells[] = {0x11, 0x22, 0xFF, 0xFF};
    ASSERT_EQ(merako_i2c_write(m_h, 1, 0x50, 0x00, 1, cells, 4), MERAKO_OK);
    // Differs from the cells in each byte, so a write that went through cannot be missed in the
    // comparison at the end.
    const uint8_t buffer[] = {0xAA, 0xBB, 0xCC, 0xDD};
    ASSERT_EQ(merako_mem_write(m_h, 0, buffer, 4), MERAKO_OK);
    m_trace.Since();

    EXPECT_EQ(merako_i2c_write_buffer(m_h, 1, 0x11, 0x00, 1, 4), MERAKO_NACK);
    EXPECT_STREQ(
        merako_error(m_h),
        "i2c write-buffer bus 1 address 0x11 register 0x00: no device answered (ERR,nack)");
    // One command and no more: after the nack the library must not send "i2c writebuffer". If it
    // did, 0xAA to 0xDD would replace the cells of 0x50.
    EXPECT_EQ(m_trace.Sent(), Strings{"i2c write 1,0x11,0x0\\r\\n"});

    uint8_t out[4] = {};
    uint32_t got = 0;
    ASSERT_EQ(merako_i2c_read(m_h, 1, 0x50, 0x00, 1, out, 4, &got), MERAKO_OK) << merako_error(m_h);
    EXPECT_EQ(std::vector<uint8_t>(out, out + got), std::vector<uint8_t>(cells, cells + 4));
}

// A zero-length transfer moves nothing, wherever it lies; its bounds are still checked.
TEST_F(Api, ZeroLengthTransfersMoveNothing)
{
    const uint32_t size = 32u * 1024u * 1024u;
    uint8_t byte = 0;
    // Offset equal to size is allowed with length 0, as offset plus length does not exceed the
    // size. With length 1 the same offset is a bad argument.
    EXPECT_EQ(merako_mem_read(m_h, size, &byte, 0), MERAKO_OK) << merako_error(m_h);
    EXPECT_EQ(merako_mem_write(m_h, size, &byte, 0), MERAKO_OK) << merako_error(m_h);
    // With nothing to copy the pointer is not needed, so null is accepted here.
    EXPECT_EQ(merako_mem_read(m_h, 0, nullptr, 0), MERAKO_OK) << merako_error(m_h);
    EXPECT_EQ(merako_mem_write(m_h, 0, nullptr, 0), MERAKO_OK) << merako_error(m_h);
    EXPECT_TRUE(m_trace.Since().empty());
    // One past the end fails even for length 0, and no command is sent to find that out.
    EXPECT_EQ(merako_mem_read(m_h, size + 1, &byte, 0), MERAKO_BAD_ARGUMENT);
    EXPECT_STREQ(merako_error(m_h),
                 "0 bytes from offset 33554433 go beyond the adapter's memory of 33554432 bytes");
    EXPECT_EQ(merako_mem_write(m_h, size + 1, &byte, 0), MERAKO_BAD_ARGUMENT);
    EXPECT_TRUE(m_trace.Since().empty());
}

// The command and the answer of a raw exchange at their limits: the longest command goes out, one
// byte more is refused before anything is sent, saying the limit.
TEST_F(Api, RawCommandAtItsLimit)
{
    // With the CR and LF that the library appends, 65534 characters make 65536 bytes.
    const std::string longest(65534, 'a');
    // The refusal is the proof that the text went out whole: the adapter received it and did not
    // know the command.
    EXPECT_EQ(merako_send(m_h, longest.c_str(), nullptr, 0, nullptr), MERAKO_REFUSED);
    EXPECT_EQ(m_trace.Sent().size(), 1u);
    // One character more, counted before the line end is added, which is why the message speaks of
    // 65535 bytes.
    const std::string over = longest + "a";
    EXPECT_EQ(merako_send(m_h, over.c_str(), nullptr, 0, nullptr), MERAKO_BAD_ARGUMENT);
    EXPECT_STREQ(merako_error(m_h),
                 "a command of 65535 bytes is beyond 65534, the longest the adapter takes");
    EXPECT_TRUE(m_trace.Since().empty());
}

// A scripted adapter of version 1 that answers each request with the next reply, in order.
struct Reply {
    wire::FrameType type;
    std::string payload;
};

// Builds a script that owns its replies, so it can run after the caller's vector is gone. It reads
// a request before it sends a reply, which ties the nth reply to the nth request; a call that
// sends two requests would use up two replies.
std::function<void(int)> Replies(std::vector<Reply> replies)
{
    return [replies = std::move(replies)](int fd) {
        for (const Reply& reply : replies) {
            // No further request means that the host has gone, and the script ends early.
            if (!merakotest::CScriptedPeer::ReadFrame(fd))
                return;
            merakotest::CScriptedPeer::Send(fd, wire::EncodeFrame(reply.type, reply.payload));
        }
        // Stays until the host closes or sends more, so the connection is not dropped right behind
        // the last reply.
        merakotest::CScriptedPeer::ReadFrame(fd);
    };
}

// Shortens the usual reply, an answer frame with a text.
Reply Answer(std::string text)
{
    return {wire::FrameType::Answer, std::move(text)};
}

// Answers that said OK but hold no value, a value that is not a whole decimal number, one beyond
// its field, or more or fewer values than asked for: each a refusal that names the operation and
// what is wrong, and no value taken from it (no 0 for "", no 12 for "12x").
TEST(ApiScripted, AnswersAreReadStrictly)
{
    using Call = std::function<merako_status(merako_t*, uint64_t&)>;
    const Call mdio = [](merako_t* h, uint64_t& v) {
        // Starts at a value other than 0, so the 0 expected after a refusal shows that the call
        // cleared its output and did not leave it alone.
        uint16_t value = 0x1234;
        const merako_status s = merako_mdio_read(h, 1, 2, &value);
        v = value;
        return s;
    };
    const Call pll = [](merako_t* h, uint64_t& v) {
        uint32_t hertz = 1234;
        const merako_status s = merako_pll_get(h, &hertz);
        v = hertz;
        return s;
    };
    const Call scan = [](merako_t* h, uint64_t& v) {
        uint8_t addresses[MERAKO_SCAN_SIZE] = {};
        size_t found = 99;
        const merako_status s = merako_i2c_scan(h, 1, addresses, sizeof addresses, &found);
        v = found;
        return s;
    };
    // Makes a call that asks for count values, at most four because of the buffer's size. The 99
    // has the same part as the starting values above.
    const auto spi = [](uint32_t count) {
        return Call([count](merako_t* h, uint64_t& v) {
            uint8_t out[4] = {};
            uint32_t got = 99;
            const merako_status s = merako_spi_read(h, out, count, &got);
            v = got;
            return s;
        });
    };
    const auto i2c = [](uint32_t count) {
        return Call([count](merako_t* h, uint64_t& v) {
            uint8_t out[4] = {};
            uint32_t got = 99;
            // Register size 0 sends no register write first, so the read makes one request and
            // takes one reply, like the other calls here.
            const merako_status s = merako_i2c_read(h, 1, 0x50, 0, 0, out, count, &got);
            v = got;
            return s;
        });
    };
    // One answer of the adapter and what the call must make of it. Several cases come as
    // neighbours of a limit: 65535 is taken and 70000 is not, 4294967295 is and 4294967296 is not,
    // 127 is and 128 is not. "OK,1,,2" is asked for three values so that the count is right and
    // the empty one is the fault found.
    const struct {
        const char* answer;
        Call call;
        const char* cause; // "": accepted
        // A refusal leaves 0 here, even where the first values of the answer were good.
        uint64_t value;    // what the call gave: the value, or the count of values
    } cases[] = {
        {"OK,\r\n", mdio, "mdio read phy 1 register 2: the answer's value '' is not a number (OK,)",
         0},
        {"OK,abc\r\n", pll, "pll get: the answer's value 'abc' is not a number (OK,abc)", 0},
        {"OK,12x\r\n", pll, "pll get: the answer's value '12x' is not a number (OK,12x)", 0},
        {"OK,-1\r\n", pll, "pll get: the answer's value '-1' is not a number (OK,-1)", 0},
        {"OK, 5\r\n", pll, "pll get: the answer's value ' 5' is not a number (OK, 5)", 0},
        {"OK,010\r\n", mdio,
         "mdio read phy 1 register 2: the answer's value '010' is not a number (a leading zero "
         "leaves its base in doubt) (OK,010)",
         0},
        {"OK,\r\n", scan, "i2c scan bus 1: the answer's value '' is not a number (OK,)", 0},
        {"OK,1,,2\r\n", spi(3), "spi read: the answer's value '' is not a number (OK,1,,2)", 0},
        {"OK,1,2,3\r\n", spi(2),
         "spi read: the answer holds 3 values, not the 2 asked for (OK,1,2,3)", 0},
        {"OK,1\r\n", spi(2), "spi read: the answer holds 1 value, not the 2 asked for (OK,1)", 0},
        {"OK,1,2\r\n", i2c(1),
         "i2c read bus 1 address 0x50: the answer holds 2 values, not the 1 asked for (OK,1,2)", 0},
        {"OK,1,2\r\n", mdio,
         "mdio read phy 1 register 2: the answer holds 2 values, not the 1 asked for (OK,1,2)", 0},
        {"OK,70000\r\n", mdio,
         "mdio read phy 1 register 2: the answer's value 70000 is beyond 16 bits (OK,70000)", 0},
        {"OK,4294967296\r\n", pll,
         "pll get: the answer's value 4294967296 is beyond 32 bits (OK,4294967296)", 0},
        {"OK,128\r\n", scan, "i2c scan bus 1: the answer's value 128 is beyond 7 bits (OK,128)", 0},
        {"OK,1,256\r\n", i2c(2),
         "i2c read bus 1 address 0x50: the answer's value 256 is beyond 8 bits (OK,1,256)", 0},
        {"OK\r\n", mdio, "mdio read phy 1 register 2: the answer holds no value (OK)", 0},
        // What the adapter answers is taken as it stands: the widest values, a line end of LF
        // alone, a bus scan of any length.
        {"OK,4294967295\r\n", pll, "", 4294967295u},
        {"OK,65535\r\n", mdio, "", 65535},
        {"OK,0,255\n", spi(2), "", 2},
        {"OK,127,0,5\r\n", scan, "", 3},
    };
    // The replies follow the order of the cases. A case whose call sent no request, or two, would
    // shift the replies of all cases behind it.
    std::vector<Reply> replies;
    for (const auto& c : cases)
        replies.push_back(Answer(c.answer));
    merakotest::CScriptedPeer peer(Replies(replies));
    merako_t* h = nullptr;
    ASSERT_EQ(merako_open(peer.Device().c_str(), &h), MERAKO_OK) << merako_last_error();
    for (const auto& c : cases) {
        uint64_t value = 0;
        const merako_status status = c.call(h, value);
        // An empty cause marks a case that is accepted; the first character is then the NUL, which
        // counts as false.
        EXPECT_EQ(status, *c.cause ? MERAKO_REFUSED : MERAKO_OK) << c.answer;
        EXPECT_STREQ(merako_error(h), c.cause) << c.answer;
        EXPECT_STREQ(merako_answer(h), c.answer);
        EXPECT_EQ(value, c.value) << c.answer;
    }
    merako_close(h);
}

// merako_answer() belongs to the last call: a refusal of the link (the wire protocol's E) sets it
// to the adapter's reason, a call that received nothing leaves it empty; no answer of a call
// before is ever taken for this call's.
TEST(ApiScripted, EachCallHasItsOwnAnswer)
{
    // Eight replies for the eight calls that reach the adapter; the bad argument near the end
    // sends nothing and takes none.
    merakotest::CScriptedPeer peer(Replies({
        Answer("OK,100000000\r\n"),
        {wire::FrameType::Error, "overcurrent"},
        Answer("OK,100000000\r\n"),
        {wire::FrameType::Error, "no memory here"},
        Answer("OK,100000000\r\n"),
        {wire::FrameType::Done, ""},
        Answer("OK,100000000\r\n"),
        {wire::FrameType::Error, "write protected"},
    }));
    merako_t* h = nullptr;
    ASSERT_EQ(merako_open(peer.Device().c_str(), &h), MERAKO_OK) << merako_last_error();
    uint32_t hertz = 0;
    uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_EQ(merako_pll_get(h, &hertz), MERAKO_OK);
    EXPECT_STREQ(merako_answer(h), "OK,100000000\r\n");
    EXPECT_EQ(merako_voltage(h, MERAKO_VOLTAGE_3V3), MERAKO_REFUSED);
    EXPECT_STREQ(merako_error(h), "voltage: adapter answered: overcurrent");
    EXPECT_STREQ(merako_answer(h), "overcurrent");

    ASSERT_EQ(merako_pll_get(h, &hertz), MERAKO_OK);
    EXPECT_EQ(merako_mem_read(h, 0, bytes, 4), MERAKO_REFUSED);
    EXPECT_STREQ(merako_error(h), "mem read: adapter answered: no memory here");
    EXPECT_STREQ(merako_answer(h), "no memory here");

    ASSERT_EQ(merako_pll_get(h, &hertz), MERAKO_OK);
    // The adapter confirms with a frame that carries no text, so the call succeeds and its answer
    // is empty.
    EXPECT_EQ(merako_voltage(h, MERAKO_VOLTAGE_OFF), MERAKO_OK);
    EXPECT_STREQ(merako_answer(h), "");

    ASSERT_EQ(merako_pll_get(h, &hertz), MERAKO_OK);
    // Refused before sending, so the last reply stays for the memory write. Had this call sent a
    // request, it would have received "write protected" in its place.
    EXPECT_EQ(merako_pll_set(h, 0x80000000u), MERAKO_BAD_ARGUMENT);
    EXPECT_STREQ(merako_answer(h), "") << "nothing was sent";
    EXPECT_EQ(merako_mem_write(h, 0, bytes, 4), MERAKO_REFUSED);
    EXPECT_STREQ(merako_error(h), "mem write: adapter answered: write protected");
    EXPECT_STREQ(merako_answer(h), "write protected");
    merako_close(h);
}

// An answer with a NUL byte in it comes whole: the buffer holds every byte and the length says
// how many, not where the first NUL lies.
TEST(ApiScripted, RawAnswerWithANulByteComesWhole)
{
    // The explicit length 8 is needed, as a string made from the literal alone would end at the
    // NUL after "OK,a".
    const std::string text("OK,a\0b\r\n", 8);
    merakotest::CScriptedPeer peer(Replies({Answer(text)}));
    merako_t* h = nullptr;
    ASSERT_EQ(merako_open(peer.Device().c_str(), &h), MERAKO_OK) << merako_last_error();
    // Filled with 'x' so that the NUL checked at the end must have been written by the call.
    std::vector<char> answer(MERAKO_ANSWER_SIZE, 'x');
    size_t length = 0;
    ASSERT_EQ(merako_send(h, "echo", answer.data(), answer.size(), &length), MERAKO_OK)
        << merako_error(h);
    EXPECT_EQ(length, text.size());
    // Built from buffer and length; a comparison as C strings would stop at the inner NUL and miss
    // the rest.
    EXPECT_EQ(std::string(answer.data(), length), text);
    EXPECT_EQ(answer[length], '\0');
    merako_close(h);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro, while Clang answers through __has_feature. That test sits in a nested #if
// because a preprocessor without __has_feature could not parse it.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// In a child whose address space ends a little above what it uses: the block a transfer at an
// offset needs cannot be had. Exits 0 when each call says so as a bad argument.
[[noreturn]] void TransfersBeyondTheMachinesMemory()
{
    // Opened before the limit is set, so the simulated adapter already has its own memory.
    merako_t* h = nullptr;
    if (merako_open("sim", &h) != MERAKO_OK)
        _exit(2);
    // The first number in this file is the size of the process's address space in pages.
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    // Leaves 16 MiB above the present size: enough for small allocations such as the error text,
    // too little for the block wanted below.
    const uint64_t room = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + (16u << 20);
    const rlimit limit{room, room};
    // Zero pages means that the file could not be read; a limit made from that would lie below
    // what is already in use.
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        _exit(3);
    // 24 MiB lies inside the adapter's 32 MiB, so the bounds check passes, but a block of 24 MiB
    // and one byte does not fit into the 16 MiB left.
    const uint32_t offset = 24u << 20;
    // Names offset plus length, 25165825 bytes, although the caller asked for one byte: the
    // transfer starts at the beginning of the memory.
    const std::string cause =
        "not enough memory for a transfer of " + std::to_string(offset + 1) + " bytes";
    uint8_t byte = 0;
    int wrong = 0;
    // Read and write both need such a block, and the second call also shows that the handle
    // survived the first failure.
    for (const bool write : {false, true}) {
        const merako_status status =
            write ? merako_mem_write(h, offset, &byte, 1) : merako_mem_read(h, offset, &byte, 1);
        if (status != MERAKO_BAD_ARGUMENT || merako_error(h) != cause) {
            std::fprintf(stderr, "%s: %s (%s)\n", write ? "write" : "read",
                         merako_status_text(status), merako_error(h));
            ++wrong;
        }
    }
    _exit(wrong);
}

// Memory this machine cannot give is the caller's request beyond what is here, never a refusal of
// the adapter.
TEST(ApiMemory, NoMemoryForATransferIsABadArgument)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizer's allocator reserves more address space than a limit leaves";
    // In this style GoogleTest starts the test program anew for the child instead of just forking,
    // so threads of the parent cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(TransfersBeyondTheMachinesMemory(), testing::ExitedWithCode(0), "");
}

} // namespace
