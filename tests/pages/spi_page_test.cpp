/*
 * Drives an SPI settings page through its controls and checks the exact command text it sends, the
 * error boxes it raises and the bytes it shows. A test sets fields and lists, queues a reply on
 * the fake link where the reply matters, clicks a button, and then compares what the fake recorded
 * with what the page displays. The reply has to be queued before the click, since the click sends
 * the command. Loops over cases reuse one page, so fields and list choices carry over from case to
 * case unless they are set again.
 */
#include <string>
#include <vector>

#include "pages/SPIForm.h"
#include "tests/support/PageFixture.h"

using pages::CSPIForm;

namespace {

using Commands = std::vector<std::string>;

using testing_support::DumpOf;

class SPIPage : public testing_support::CPageFixture<CSPIForm> {
protected:
    std::u16string Dump() const { return ViewText(CSPIForm::kIdDataView); }
    std::string Configure()
    {
        // Clears what earlier clicks left, so that the command returned is this click's own. Typed
        // fields and list choices survive it: tests set them first and then call this.
        Reset();
        Click(CSPIForm::kIdConfigure);
        return SentCommand();
    }
    std::string Read()
    {
        Reset();
        // One value is enough for the read to succeed; an answer without "OK," would raise an
        // error box.
        fake.QueueAnswer("OK,1\r\n");
        Click(CSPIForm::kIdReadArray);
        return SentCommand();
    }
};

} // namespace

TEST_F(SPIPage, StartsWithItsListsAtTheirFirstItems)
{
    const struct {
        int id;
        const char16_t* first;
        const char16_t* second;
    } lists[] = {
        {CSPIForm::kIdNcsPolarity, u"Low", u"High"},
        {CSPIForm::kIdClkPolarity, u"Low", u"High"},
        {CSPIForm::kIdClkPhase, u"1st edge", u"2nd edge"},
        {CSPIForm::kIdFirstBit, u"MSB", u"LSB"},
    };
    for (const auto& list : lists) {
        // Stops the test on a wrong count, because the next lines read items 0 and 1.
        ASSERT_EQ(driver->ItemCount(list.id), 2) << list.id;
        EXPECT_EQ(ItemText(list.id, 0), list.first);
        EXPECT_EQ(ItemText(list.id, 1), list.second);
        EXPECT_EQ(driver->CurrentIndex(list.id), 0);
    }
    EXPECT_NE(page->DataView(CSPIForm::kIdDataView), nullptr);
    EXPECT_TRUE(Dump().empty());
}

TEST_F(SPIPage, ConfigureSendsTheInitialSettings)
{
    Click(CSPIForm::kIdConfigure);
    // After the leading 1 come NCS polarity, clock polarity, clock phase, the clock in hertz and
    // the first bit; 1000000 is the field's initial 1000 kHz.
    ASSERT_EQ(fake.Commands(), Commands{"spi configure 1,0,0,0,1000000,0\r\n"});
    EXPECT_EQ(fake.calls[0].size, 1024);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SPIPage, ConfigureSendsEachListAsThePositionOfItsItem)
{
    // One list at a time, so that each position shows in its own place of the command.
    const struct {
        int list;
        const char* sent;
    } cases[] = {
        {CSPIForm::kIdNcsPolarity, "spi configure 1,1,0,0,1000000,0\r\n"},
        {CSPIForm::kIdClkPolarity, "spi configure 1,0,1,0,1000000,0\r\n"},
        {CSPIForm::kIdClkPhase, "spi configure 1,0,0,1,1000000,0\r\n"},
        {CSPIForm::kIdFirstBit, "spi configure 1,0,0,0,1000000,1\r\n"},
    };
    for (const auto& c : cases) {
        Reset();
        Choose(c.list, 1);
        EXPECT_TRUE(fake.calls.empty()) << "choosing an item sends nothing";
        EXPECT_EQ(Configure(), c.sent);
        // Back to the first item, so that the next case again differs from the initial command in
        // one place.
        Choose(c.list, 0);
    }
    // All four together show that no list's position displaces another's.
    for (const auto& c : cases)
        Choose(c.list, 1);
    EXPECT_EQ(Configure(), "spi configure 1,1,1,1,1000000,1\r\n");
}

TEST_F(SPIPage, ClockFieldInKilohertzGoesOutAsHertzIn32Bits)
{
    // The prefix picks the base: 010 is octal 8, while 08 ends after its 0 because 8 is no octal
    // digit. The product is cut to 32 bits and printed as signed, so -1 is taken as 4294967295,
    // whose thousandfold leaves 2^32 - 1000 and prints as -1000.
    const struct {
        const char* kHz;
        const char* hertz;
    } cases[] = {
        {"0x10", "16000"},
        {"010", "8000"},
        {"08", "0"},
        {"", "0"},
        {"abc", "0"},
        {"-1", "-1000"},
        {"2147483", "2147483000"},
        {"2147484", "-2147483296"}, // 2,147,484,000 is above the signed range
        {"4294968", "704"},         // 4,294,968,000 wraps past 2^32
        {"99999999999", "-1000"},   // the field's own overflow, 4294967295, times 1000
    };
    for (const auto& c : cases) {
        Type(CSPIForm::kIdClkFreq, c.kHz);
        EXPECT_EQ(Configure(), std::string("spi configure 1,0,0,0,") + c.hertz + ",0\r\n") << c.kHz;
    }
}

TEST_F(SPIPage, ConfigureNeedsOKAnywhereInTheAnswer)
{
    const struct {
        const char* answer;
        bool refused;
    } cases[] = {
        {"OK\r\n", false}, // no comma needed here
        {"OK,\r\n", false}, {"xxOKyy", false},
        {"ok\r\n", true},   {"ERR,clock out of range\r\n", true},
        {"", true},
    };
    for (const auto& c : cases) {
        Reset();
        fake.QueueAnswer(c.answer);
        Click(CSPIForm::kIdConfigure);
        ExpectErrors(
            c.refused ? std::vector<std::u16string>{u"MERAKO failed to set parameters of SPI bus"}
                      : std::vector<std::u16string>{},
            c.answer);
        // Neither an accepted nor a refused answer rewrites the field, which still holds its
        // initial text.
        EXPECT_EQ(Text(CSPIForm::kIdClkFreq), u"1000");
    }
    Reset();
    // A call that fails is told apart from an answer that refuses: it has its own message.
    fake.QueueFailure(0);
    Click(CSPIForm::kIdConfigure);
    ExpectErrors({u"MERAKO not responding"});
}

TEST_F(SPIPage, ReadSendsTheSizeAsASignedNumber)
{
    // The size is sent as 32 signed bits, so -1 and 4294967295 share one bit pattern and both go
    // out as -1. An empty field counts as 0, and the command is still sent.
    const struct {
        const char* size;
        const char* sent;
    } cases[] = {
        {"128", "spi read 1,128\r\n"},
        {"0x100", "spi read 1,256\r\n"},
        {"0", "spi read 1,0\r\n"},
        {"-1", "spi read 1,-1\r\n"},
        {"4294967295", "spi read 1,-1\r\n"},
        {"010", "spi read 1,8\r\n"},
        {"", "spi read 1,0\r\n"},
    };
    for (const auto& c : cases) {
        Type(CSPIForm::kIdSize, c.size);
        EXPECT_EQ(Read(), c.sent) << c.size;
    }
}

TEST_F(SPIPage, ReadShowsEachAnswerValueAsItsLowByte)
{
    // Values are split at commas and an empty one counts as 0, so "1,2," gives three bytes. Of a
    // larger value the low 8 bits remain: 0x1FF is shown as 0xFF.
    const struct {
        const char* answer;
        std::vector<uint8_t> shown;
    } cases[] = {
        {"OK,0x1F,0x20\r\n", {0x1F, 0x20}},
        {"OK,31,32\r\n", {0x1F, 0x20}},
        {"OK,1,,2\r\n", {0x01, 0x00, 0x02}},
        {"OK,1,2,\r\n", {0x01, 0x02, 0x00}},
        {"OK,0x1FF\r\n", {0xFF}},
        {"OK,010\r\n", {0x08}},
        {"OK,\r\n", {0x00}},
        {"ERR,busy OK,5,6\r\n", {0x05, 0x06}}, // taken from the first "OK," on
    };
    for (const auto& c : cases) {
        Reset();
        fake.QueueAnswer(c.answer);
        Click(CSPIForm::kIdReadArray);
        // 128 is the initial size; how many bytes are shown follows the answer, not this request.
        EXPECT_EQ(fake.Commands(), Commands{"spi read 1,128\r\n"});
        EXPECT_TRUE(Boxes().empty()) << c.answer;
        EXPECT_EQ(Dump(), DumpOf(c.shown)) << c.answer;
    }
    // The view still holds the last case, 5 and 6. The literal text pins the layout itself, which
    // the comparison above leaves to DumpOf.
    EXPECT_TRUE(Dump().starts_with(u"00000000 : 05 06 ")) << testing_support::Utf8(Dump());
}

TEST_F(SPIPage, ReadShowsAWholeBufferOfValues)
{
    // An answer that fills all 1,024 bytes without a zero: "OK" and 1,022 commas, each comma
    // one value of 0, more than were asked for.
    fake.QueueReply({1, "OK" + std::string(1022, ','), false});
    Click(CSPIForm::kIdReadArray);
    EXPECT_TRUE(Boxes().empty());
    // The first comma belongs to "OK,"; the 1,021 after it separate 1,022 empty values.
    EXPECT_EQ(Dump(), DumpOf(std::vector<uint8_t>(1022, 0)));
}

TEST_F(SPIPage, AFailedReadKeepsTheDataView)
{
    // A read needs "OK" with a comma right behind it, so the bare "OK" that configure accepts
    // fails here, and so does "OK ,1" with its space.
    const struct {
        testing_support::CFakeDeviceLink::Reply reply;
        const char16_t* message;
    } cases[] = {
        {{1, "OK\r\n"}, u"MERAKO cannot get data over SPI bus"},
        {{1, "ok,1,2\r\n"}, u"MERAKO cannot get data over SPI bus"},
        {{1, "ERR,no device\r\n"}, u"MERAKO cannot get data over SPI bus"},
        {{1, "OK ,1"}, u"MERAKO cannot get data over SPI bus"},
        {{0, ""}, u"MERAKO not responding"},
        {{-1, ""}, u"MERAKO not responding"},
    };
    for (const auto& c : cases) {
        Reset();
        // Typed after Reset and before the click, so that a read which cleared or redrew the view
        // would show.
        TypeOver(CSPIForm::kIdDataView, u"earlier");
        fake.QueueReply(c.reply);
        Click(CSPIForm::kIdReadArray);
        // A failed read is not tried again.
        EXPECT_EQ(fake.Commands().size(), 1u);
        ExpectErrors({c.message}, c.reply.answer);
        EXPECT_EQ(Dump(), u"earlier") << c.reply.answer;
    }
}

TEST_F(SPIPage, TxFillValueReachesNoCommand)
{
    // Both commands with the initial fill value are the reference for each fill typed below.
    const std::string configure = Configure();
    const std::string read = Read();
    for (const char* fill : {"0x00", "0x55", "", "-1"}) {
        Type(CSPIForm::kIdTxFill, fill);
        EXPECT_EQ(Configure(), configure) << fill;
        EXPECT_EQ(Read(), read) << fill;
    }
}
