/*
 * Sends typed commands through a fake link and checks what reaches it and what comes back. The
 * fixture turns UTF-16 text into command bytes, and the exchange fills the caller's answer buffer
 * from the fake's replies, which must be queued before the send that uses them. The last two tests
 * need no link: they cover recognising answers and building command strings.
 */
#include <gtest/gtest.h>

#include "core/Commands.h"
#include "core/Exchange.h"
#include "core/TypedText.h"
#include "tests/fake/FakeDeviceLink.h"

using core::CAnswerBuffer;

namespace {

struct Exchange : ::testing::Test {
    testing_support::CFakeDeviceLink fake;

    bool Send(std::u16string_view typed, CAnswerBuffer& answer)
    {
        return core::Exchange(fake, core::ToCommandBytes(typed), answer);
    }
};

} // namespace

TEST_F(Exchange, SendsLatin1WithOneZeroAndTheWholeBufferSize)
{
    CAnswerBuffer answer;
    fake.QueueAnswer("OK\r\n");
    // The emoji is two UTF-16 units but one character, so it must become one question mark, not
    // two.
    ASSERT_TRUE(Send(u"caf\u00e9 \u20ac \U0001F600\r\n", answer));
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].command, "caf\xe9 ? ?\r\n") << "one ? per character outside Latin-1";
    EXPECT_EQ(fake.calls[0].size, 1024);
    EXPECT_EQ(answer.Text(), "OK\r\n");
}

TEST_F(Exchange, EveryResultButOneFails)
{
    // Success is exactly 1: a test for nonzero or positive would let 2 through.
    for (int32_t result : {0, 2, -1, 0x7FFFFFFF}) {
        CAnswerBuffer answer;
        fake.QueueReply({result, "OK,1\r\n", true});
        EXPECT_FALSE(Send(u"x\r\n", answer)) << result;
        EXPECT_EQ(answer.Text(), "") << "a failed call leaves the answer unread";
    }
}

TEST_F(Exchange, ASecondAnswerEndsAtItsOwnZero)
{
    // The buffer is reused, and the first answer (16 bytes) is longer than the second (6), so
    // reading past the new zero could show old digits.
    CAnswerBuffer answer;
    fake.QueueAnswer("OK,1,2,3,4,5,6\r\n");
    fake.QueueAnswer("OK,9\r\n");
    ASSERT_TRUE(Send(u"a\r\n", answer));
    ASSERT_TRUE(Send(u"b\r\n", answer));
    EXPECT_EQ(answer.Text(), "OK,9\r\n");
}

TEST_F(Exchange, AnAnswerWithoutZeroIsTheWholeBufferAndNoMore)
{
    CAnswerBuffer answer;
    fake.QueueReply({1, std::string(2000, 'A'), false});
    ASSERT_TRUE(Send(u"a\r\n", answer));
    EXPECT_EQ(answer.Text().size(), 1024u);
    EXPECT_EQ(answer.Text(), std::string(1024, 'A'));
}

TEST(AnswerTests, CaseSensitiveSubstrings)
{
    EXPECT_TRUE(core::AnswerHasOK("xxOKyy"));
    EXPECT_FALSE(core::AnswerHasOK("ok"));
    EXPECT_FALSE(core::AnswerHasOK("O K"));
    // Data means OK directly followed by a comma, anywhere in the answer.
    EXPECT_TRUE(core::AnswerHasData("ERR OK,1"));
    EXPECT_FALSE(core::AnswerHasData("OK\r\n"));
    EXPECT_FALSE(core::AnswerHasData("OK ,1"));
}

TEST(CommandFormats, ConversionsMeanWhatTheFormatsSay)
{
    using namespace core::cmd;
    const uint32_t bytes3[] = {0x0, 0x1, 0x23};
    const uint32_t bytes5[] = {0xff, 0, 0x10, 0xabc, 0x7};
    // I2C addresses and data are unpadded hex and not cut to a byte (0xabc stays whole), while
    // MDIO values are decimal: 0x12345 becomes 74565. Raw text is no format string, so its percent
    // signs survive. An empty data list leaves no trailing comma.
    const struct {
        std::string built;
        const char* expected;
    } cases[] = {
        {Raw("hello"), "hello\r\n"},
        {Raw("%d %x"), "%d %x\r\n"},
        {GpioConfigure(15, 23), "gpio configure 15,23\r\n"},
        {I2cWrite(1, 0x5d, {}), "i2c write 1,0x5d\r\n"},
        {I2cWrite(2, 0xffff, bytes3), "i2c write 2,0xffff,0x0,0x1,0x23\r\n"},
        {I2cWrite(1, 0x50, bytes5), "i2c write 1,0x50,0xff,0x0,0x10,0xabc,0x7\r\n"},
        {I2cReadOne(1, 0x5d), "i2c read 1,0x5d,1\r\n"},
        {I2cRead(2, 0x51, 255), "i2c read 2,0x51,255\r\n"},
        {I2cScan(1), "i2c scan 1\r\n"},
        {I2cScan(2), "i2c scan 2\r\n"},
        {I2cConfigure(2, 2), "i2c configure 2,2\r\n"},
        {I2cConfigure(1, 0), "i2c configure 1,0\r\n"},
        {I2cWriteBuffer(1, -1), "i2c writebuffer 1,-1,1\r\n"},
        {SpiConfigure(0, 0, 0, 1000000, 0), "spi configure 1,0,0,0,1000000,0\r\n"},
        {SpiConfigure(1, 1, 1, -1000, 1), "spi configure 1,1,1,1,-1000,1\r\n"},
        {SpiRead(static_cast<int32_t>(4294967295u)), "spi read 1,-1\r\n"},
        {MdioRead(1, 31), "mdio read 1,31\r\n"},
        {MdioWrite(-1, 0, 0x12345), "mdio write -1,0,74565\r\n"},
        {PllGetFreq(), "pll getfreq\r\n"},
        {PllSetFreq(static_cast<int32_t>(0x80000000u)), "pll setfreq -2147483648\r\n"},
        {SpiflashStart(65536), "spiflash start 65536\r\n"},
        {SpiflashStop(), "spiflash stop\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.expected);
}
