// The panel's own command texts through the nine functions of the device library, on whatever
// backend MERAKO_DEVICE selects (the in-process simulator by default; the build runs this file
// over TCP and a pseudo-terminal as well).
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "merakolib.h"

namespace {

class Library : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(MERAKO_OpenDevice(), 0) << "no adapter on this backend"; }
    void TearDown() override { MERAKO_CloseDevice(); }

    // One exchange as a page makes it: a 1,024-byte buffer, the text with CR LF and a zero.
    std::string Send(const std::string& command)
    {
        char answer[1024];
        std::memset(answer, 0, sizeof answer);
        EXPECT_EQ(MERAKO_SendCommand(command.c_str(), answer, sizeof answer), 1) << command;
        return std::string(answer, strnlen(answer, sizeof answer));
    }
};

} // namespace

TEST_F(Library, EachPageDefaultActionGetsItsAnswer)
{
    const struct {
        const char* command;
        const char* answer;
    } script[] = {
        {"hello\r\n", nullptr},                  // General: any greeting with "OK"
        {"pll getfreq\r\n", "OK,100000000\r\n"}, // PLL at start
        {"i2c write 1,0x5d,0x0\r\n", "OK\r\n"},  // I2C Read reg: the address write...
        {"i2c read 1,0x5d,1\r\n", "OK,90\r\n"},  // ...and the ID 0x5A
        {"i2c scan 1\r\n", "OK,72,80,93,118\r\n"},
        {"i2c scan 2\r\n", "OK,81,104\r\n"},
        {"i2c configure 1,0\r\n", "OK\r\n"},
        {"spi configure 1,0,0,0,1000000,0\r\n", "OK\r\n"},
        {"mdio read 1,0\r\n", "OK,4416\r\n"},
        {"gpio configure 0,0\r\n", "OK\r\n"},
        {"spiflash stop\r\n", "OK\r\n"},
        {"spiflash start 0\r\n", "ERR,size out of range\r\n"}, // the flash page right after start
    };
    for (const auto& step : script) {
        const std::string answer = Send(step.command);
        if (step.answer)
            EXPECT_EQ(answer, step.answer) << step.command;
        else
            EXPECT_NE(answer.find("OK"), std::string::npos) << step.command << " -> " << answer;
    }
    const std::string read = Send("spi read 1,128\r\n");
    ASSERT_EQ(read.rfind("OK,0,1,2,", 0), 0u) << read;
}

TEST_F(Library, EepromWrittenByRegistersReadsBackAcrossAPage)
{
    // Write reg with a one-byte register address, four times across the 8-byte page boundary.
    for (int reg = 6; reg < 10; ++reg) {
        char command[64];
        std::snprintf(command, sizeof command, "i2c write 1,0x50,0x%x,0x%x\r\n", reg, 0xa0 + reg);
        EXPECT_EQ(Send(command), "OK\r\n");
    }
    EXPECT_EQ(Send("i2c write 1,0x50,0x6\r\n"), "OK\r\n");
    EXPECT_EQ(Send("i2c read 1,0x50,4\r\n"), "OK,166,167,168,169\r\n");
}

TEST_F(Library, WriteBufferTakesTheBytesPutIntoMemory)
{
    std::vector<unsigned char> block(4 + 128, 0);
    block[0] = 0x11;
    block[1] = 0x22;
    block[2] = 0x33;
    block[3] = 0x44;
    ASSERT_EQ(MERAKO_PutBuffer(block.data(), 4), 1);
    EXPECT_EQ(Send("i2c write 2,0x51,0x10,0x0\r\n"), "OK\r\n");
    EXPECT_EQ(Send("i2c writebuffer 2,4,1\r\n"), "OK\r\n");
    EXPECT_EQ(Send("i2c write 2,0x51,0x10,0x0\r\n"), "OK\r\n");
    EXPECT_EQ(Send("i2c read 2,0x51,4\r\n"), "OK,17,34,51,68\r\n");

    std::vector<unsigned char> back(4);
    ASSERT_EQ(MERAKO_GetBuffer(back.data(), 4), 1);
    EXPECT_EQ(back, std::vector<unsigned char>({0x11, 0x22, 0x33, 0x44}));
}

TEST_F(Library, MdioResetClearsItselfAndPllRefusesOutOfRange)
{
    EXPECT_EQ(Send("mdio write 1,0,32768\r\n"), "OK\r\n");
    EXPECT_EQ(Send("mdio read 1,0\r\n"), "OK,4416\r\n");
    EXPECT_EQ(Send("pll setfreq -5000\r\n"), "ERR,frequency out of range\r\n");
    EXPECT_EQ(Send("pll setfreq 250000000\r\n"), "OK\r\n");
    EXPECT_EQ(Send("pll getfreq\r\n"), "OK,250000000\r\n");
    EXPECT_EQ(Send("gpio configure 0,6\r\n"), "ERR,function not available on this pin\r\n");
}

TEST_F(Library, GarbageGetsAnErrorAndTheNextCommandWorks)
{
    std::string garbage(4096, '\x01');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>(1 + (i * 131) % 255);
    const std::string answer = Send(garbage);
    EXPECT_EQ(answer.rfind("ERR,", 0), 0u) << answer;
    EXPECT_EQ(Send("pll getfreq\r\n"), "OK,100000000\r\n");
}

TEST_F(Library, VoltagesSwitchAndShowInStatus)
{
    EXPECT_NE(MERAKO_SetExternalPowerLevel_1V8(), 0);
    EXPECT_NE(Send("status\r\n").find("voltage 1.8v"), std::string::npos);
    EXPECT_NE(MERAKO_SetExternalPowerLevel_Off(), 0);
    EXPECT_NE(Send("status\r\n").find("voltage off"), std::string::npos);
}
