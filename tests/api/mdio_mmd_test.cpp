// Clause 45 MMD registers through clause 22's registers 13 and 14 with libmerako, on the
// in-process simulated adapter: the values, the exact commands the trace records, and the
// arguments refused with nothing sent.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "merako.h"

namespace {

using Strings = std::vector<std::string>;

// The trace file's name holds the process id and the test name, so tests running side by side
// don't read each other's commands. SetUp sets the variable before it opens the adapter, and
// TearDown closes the adapter before removing the file.
class MdioMmd : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = std::filesystem::temp_directory_path() /
                 ("merako-mmd-" + std::to_string(getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name() + ".trace");
        std::filesystem::remove(m_path);
        setenv("MERAKO_TRACE", m_path.c_str(), 1);
        ASSERT_EQ(merako_open("sim", &m_h), MERAKO_OK) << merako_last_error();
        // Moves m_seen past whatever opening the adapter sent, so a test's first Sent() returns
        // that test's own commands.
        Sent();
    }
    void TearDown() override
    {
        merako_close(m_h);
        unsetenv("MERAKO_TRACE");
        std::filesystem::remove(m_path);
    }

    // The command texts sent since the last call (as the trace escapes them).
    Strings Sent()
    {
        Strings lines;
        std::ifstream in(m_path);
        for (std::string line; std::getline(in, line);) {
            // A trace line is cut at its tabs: the second field is the call's name, the third the
            // command text. Without a third tab, substr's count runs past the end and is clamped
            // to the rest of the line.
            const auto first = line.find('\t');
            const auto second = line.find('\t', first + 1);
            if (second != std::string::npos &&
                line.substr(first + 1, second - first - 1) == "MERAKO_SendCommand") {
                const auto third = line.find('\t', second + 1);
                lines.push_back(line.substr(second + 1, third - second - 1));
            }
        }
        // m_seen counts SendCommand lines, not trace lines. The min keeps the start iterator in
        // range if the file now holds fewer of them than before; the result is then empty.
        Strings fresh(lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_seen, lines.size())),
                      lines.end());
        m_seen = lines.size();
        return fresh;
    }

    uint16_t Read(int device, uint32_t reg)
    {
        // The preset differs from each value the tests expect, so a call that reports success
        // without storing anything still fails the comparison, even where 0 is expected.
        uint16_t value = 0xDEAD;
        EXPECT_EQ(merako_mdio_mmd_read(m_h, 1, device, reg, &value), MERAKO_OK)
            << merako_error(m_h);
        return value;
    }

    std::filesystem::path m_path;
    std::size_t m_seen = 0;
    merako_t* m_h = nullptr;
};

} // namespace

TEST_F(MdioMmd, ReadsTheSimulatedPhysMmdRegisters)
{
    struct Row {
        int device;
        uint32_t reg;
        uint16_t value;
    };
    // 0xFFFF is the highest register number accepted; BadArgumentsSendNothing shows 0x10000
    // refused.
    const Row table[] = {
        {1, 2, 0x0D4A},  {1, 3, 0x5C21},  {1, 1, 0x0006}, {3, 20, 0x0006}, {3, 22, 0},
        {7, 60, 0x0006}, {7, 61, 0x0006}, {7, 1, 0x002C}, {4, 0, 0},       {3, 0xFFFF, 0},
    };
    for (const Row& r : table)
        EXPECT_EQ(Read(r.device, r.reg), r.value) << r.device << "." << r.reg;
}

TEST_F(MdioMmd, EachCallIsTheClause22Sequence)
{
    EXPECT_EQ(Read(3, 20), 0x0006);
    // Register 13 carries the function in bits 15:14 and the device in its low five bits. Function
    // 00 selects the address, function 01 the data: 16387 is 0x4000 + 3, and 16391 below is 0x4000
    // + 7. The doubled backslashes match the trace's escaped line ends.
    EXPECT_EQ(Sent(), (Strings{"mdio write 1,13,3\\r\\n", "mdio write 1,14,20\\r\\n",
                               "mdio write 1,13,16387\\r\\n", "mdio read 1,14\\r\\n"}));
    ASSERT_EQ(merako_mdio_mmd_write(m_h, 1, 7, 60, 0x0002), MERAKO_OK) << merako_error(m_h);
    EXPECT_EQ(Sent(), (Strings{"mdio write 1,13,7\\r\\n", "mdio write 1,14,60\\r\\n",
                               "mdio write 1,13,16391\\r\\n", "mdio write 1,14,2\\r\\n"}));
    EXPECT_EQ(Read(7, 60), 0x0002); // the EEE advertisement written is the one read
    ASSERT_EQ(merako_mdio_mmd_write(m_h, 1, 7, 60, 0x0006), MERAKO_OK);
    EXPECT_EQ(Read(7, 60), 0x0006);
}

TEST_F(MdioMmd, PostIncrementReadsThroughThePlainCalls)
{
    // Function 10 set by hand after one MMD read left the address at 2: the identifier, then on.
    ASSERT_EQ(Read(1, 2), 0x0D4A);
    // 0x8001 is function 10 with device 1: each access to register 14 moves the address on by one.
    // The three reads therefore take registers 2, 3 and 4.
    ASSERT_EQ(merako_mdio_write(m_h, 1, 13, 0x8001), MERAKO_OK);
    uint16_t words[3] = {};
    for (uint16_t& w : words)
        ASSERT_EQ(merako_mdio_read(m_h, 1, 14, &w), MERAKO_OK) << merako_error(m_h);
    EXPECT_EQ(words[0], 0x0D4A);
    EXPECT_EQ(words[1], 0x5C21);
    EXPECT_EQ(words[2], 0);
    // Function 00 makes register 14 show the address itself: 2 after the MMD read, plus three
    // increments, gives 5.
    ASSERT_EQ(merako_mdio_write(m_h, 1, 13, 0x0001), MERAKO_OK);
    uint16_t address = 0;
    ASSERT_EQ(merako_mdio_read(m_h, 1, 14, &address), MERAKO_OK);
    EXPECT_EQ(address, 5);
    // The next MMD call sets its own address and function again.
    EXPECT_EQ(Read(1, 3), 0x5C21);
}

TEST_F(MdioMmd, BadArgumentsSendNothing)
{
    uint16_t value = 0;
    struct Refusal {
        const char* what;
        std::function<merako_status()> call;
        const char* cause;
    };
    // Each row breaks one limit and keeps the other arguments valid, so the cause can only come
    // from that check. Five bits end at 31 and sixteen at 65535, so 32 and 65536 are the first
    // values refused.
    const Refusal table[] = {
        {"phy", [&] { return merako_mdio_mmd_read(m_h, 32, 1, 0, &value); },
         "MDIO PHY address 32 is beyond 5 bits"},
        {"negative phy", [&] { return merako_mdio_mmd_write(m_h, -1, 1, 0, 0); },
         "MDIO PHY address -1 is beyond 5 bits"},
        {"device", [&] { return merako_mdio_mmd_read(m_h, 1, 32, 0, &value); },
         "MDIO MMD device 32 is beyond 5 bits"},
        {"negative device", [&] { return merako_mdio_mmd_write(m_h, 1, -1, 0, 0); },
         "MDIO MMD device -1 is beyond 5 bits"},
        {"register", [&] { return merako_mdio_mmd_read(m_h, 1, 3, 0x10000, &value); },
         "MDIO MMD register 65536 is beyond 16 bits"},
        {"value", [&] { return merako_mdio_mmd_write(m_h, 1, 7, 60, 0x10000); },
         "MDIO register value 65536 is beyond 16 bits"},
        {"null", [&] { return merako_mdio_mmd_read(m_h, 1, 3, 20, nullptr); }, nullptr},
    };
    for (const Refusal& r : table) {
        EXPECT_EQ(r.call(), MERAKO_BAD_ARGUMENT) << r.what;
        if (r.cause) {
            EXPECT_STREQ(merako_error(m_h), r.cause) << r.what;
        }
        // Asked after each row, so a command that slipped out is reported against the call that
        // sent it.
        EXPECT_EQ(Sent(), Strings{}) << r.what;
    }
}

TEST(MdioMmdFailure, CauseNamesTheCallAndStopsAtTheFirstFailedStep)
{
    merako_t* h = nullptr;
    // The lazy open succeeds even with no adapter behind it; the failure appears at the first MMD
    // call.
    ASSERT_EQ(merako_open_lazy("none", &h), MERAKO_OK) << merako_last_error();
    uint16_t value = 0x1234;
    EXPECT_NE(merako_mdio_mmd_read(h, 1, 3, 20, &value), MERAKO_OK);
    // A failed read clears the caller's value instead of leaving 0x1234 there.
    EXPECT_EQ(value, 0);
    // rfind with position 0 matches at the start only, so this checks the prefix and leaves the
    // underlying cause after the colon open.
    EXPECT_EQ(std::string(merako_error(h)).rfind("mdio mmd read phy 1 device 3 register 20: ", 0),
              0u)
        << merako_error(h);
    EXPECT_NE(merako_mdio_mmd_write(h, 2, 7, 60, 6), MERAKO_OK);
    EXPECT_EQ(std::string(merako_error(h)).rfind("mdio mmd write phy 2 device 7 register 60: ", 0),
              0u)
        << merako_error(h);
    merako_close(h);
}
