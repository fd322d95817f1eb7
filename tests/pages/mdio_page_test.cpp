/*
 * Checks the MDIO page, where one value field serves both directions: Read shows the register's
 * contents there and Write sends what it holds. Each click is a single exchange built from the
 * PHY, register and value fields. A read reports a failed exchange and an answer without data by
 * different messages and keeps the field in both cases. A write reports just the failed exchange
 * and does not look at the answer.
 */
#include <string>
#include <vector>

#include "pages/MDIOForm.h"
#include "tests/support/PageFixture.h"

using pages::CMDIOForm;
using MdioPage = testing_support::CPageFixture<CMDIOForm>;

TEST_F(MdioPage, ReadsPhyOneRegisterZeroAtFirst)
{
    fake.QueueAnswer("OK,0x1234\r\n");
    Click(CMDIOForm::kIdRead);
    // The untouched fields give PHY 1 and register 0.
    EXPECT_EQ(fake.Commands(), std::vector<std::string>{"mdio read 1,0\r\n"});
    EXPECT_EQ(Text(CMDIOForm::kIdRegisterValue), u"0x1234");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MdioPage, FieldsGoOutAsSignedDecimals)
{
    // Nothing is cut to the width of a register on the way out: 0x12345 is sent as 74565, and
    // 0xFFFFFFFF as -1, being a signed 32-bit number. An empty field or plain text counts as 0,
    // 010 is octal 8, and a leading space is skipped, so the last value is 0x1140, or 4416.
    const struct {
        const char* phy;
        const char* reg;
        const char* value;
        int button;
        std::string sent;
    } cases[] = {
        {"0x01", "0x1F", "", CMDIOForm::kIdRead, "mdio read 1,31\r\n"},
        {"0x01", "0x1F", "", CMDIOForm::kIdWrite, "mdio write 1,31,0\r\n"},
        {"-1", "0x00", "", CMDIOForm::kIdRead, "mdio read -1,0\r\n"},
        {"0x01", "-1", "-1", CMDIOForm::kIdWrite, "mdio write 1,-1,-1\r\n"},
        {"0x01", "0x00", "0x12345", CMDIOForm::kIdWrite, "mdio write 1,0,74565\r\n"},
        {"0x01", "0x00", "0xFFFFFFFF", CMDIOForm::kIdWrite, "mdio write 1,0,-1\r\n"},
        {"3", "010", "0x8000", CMDIOForm::kIdWrite, "mdio write 3,8,32768\r\n"},
        {"", "reg", " 0x1140", CMDIOForm::kIdWrite, "mdio write 0,0,4416\r\n"},
    };
    for (const auto& c : cases) {
        fake.calls.clear();
        Type(CMDIOForm::kIdPhyAddress, c.phy);
        Type(CMDIOForm::kIdRegisterAddress, c.reg);
        Type(CMDIOForm::kIdRegisterValue, c.value);
        Click(c.button);
        EXPECT_EQ(fake.Commands(), std::vector<std::string>{c.sent});
    }
}

TEST_F(MdioPage, ReadShowsTheLowSixteenBitsOfTheFirstValue)
{
    // The value after OK, is cut to 16 bits, so 0x12345 shows as 0x2345 and 4294967295 as 0xFFFF.
    // Text that is no number, or nothing at all after the comma, counts as 0 and is not an error.
    // Words before OK are passed over.
    const struct {
        std::string answer;
        const char16_t* shown;
    } cases[] = {
        {"OK,0x1234,0x5678\r\n", u"0x1234"},
        {"OK,0x12345\r\n", u"0x2345"},
        {"OK,4294967295\r\n", u"0xFFFF"},
        {"OK,31\r\n", u"0x1F"},
        {"OK,0\r\n", u"0x0"},
        {"OK,abc\r\n", u"0x0"},
        {"OK,", u"0x0"},
        {"status: OK,0x796D\r\n", u"0x796D"},
    };
    for (const auto& c : cases) {
        // Filler that no answer produces, so a read that left the field alone would fail the
        // check.
        Type(CMDIOForm::kIdRegisterValue, "typed");
        fake.QueueAnswer(c.answer);
        Click(CMDIOForm::kIdRead);
        EXPECT_EQ(Text(CMDIOForm::kIdRegisterValue), c.shown) << c.answer;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MdioPage, ReadWithoutDataSaysNoDeviceAndKeepsTheField)
{
    // A plain OK belongs here too: without a comma there is no value to show.
    for (const std::string answer : {"OK\r\n", "ok,0x1234\r\n", "ERR,no phy\r\n", ""}) {
        messages.Clear();
        Type(CMDIOForm::kIdRegisterValue, "0xBEEF");
        fake.QueueAnswer(answer);
        Click(CMDIOForm::kIdRead);
        ASSERT_EQ(Boxes().size(), 1u) << answer;
        EXPECT_EQ(Boxes()[0].text, u"MERAKO cannot find MDIO device");
        EXPECT_EQ(Boxes()[0].title, u"Error");
        EXPECT_EQ(Boxes()[0].icon, ui::Icon::Warning);
        EXPECT_EQ(Boxes()[0].owner, page.get());
        EXPECT_EQ(Text(CMDIOForm::kIdRegisterValue), u"0xBEEF");
    }
}

TEST_F(MdioPage, FailedExchangeSaysNotRespondingOnlyAndKeepsTheField)
{
    for (int button : {CMDIOForm::kIdRead, CMDIOForm::kIdWrite}) {
        messages.Clear();
        Type(CMDIOForm::kIdRegisterValue, "0xBEEF");
        fake.QueueFailure();
        Click(button);
        // For Read this also rules out the message about a missing device, which is kept for
        // answers that did arrive.
        ASSERT_EQ(BoxTexts(), std::vector<std::u16string>{u"MERAKO not responding"}) << button;
        EXPECT_EQ(Boxes()[0].owner, page.get());
        EXPECT_EQ(Text(CMDIOForm::kIdRegisterValue), u"0xBEEF");
    }
}

TEST_F(MdioPage, WriteIgnoresTheAnswerAndAReadValueWritesBackUnchanged)
{
    // Even a refusal from the device raises no box after a write, and the typed value stays.
    fake.QueueAnswer("ERR,read only\r\n");
    Type(CMDIOForm::kIdRegisterValue, "0x1140");
    Click(CMDIOForm::kIdWrite);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Text(CMDIOForm::kIdRegisterValue), u"0x1140");

    fake.calls.clear();
    // This answer is for the read; the write after it takes the fake's default reply. The field
    // then holds 0xBEEF, and its 0x prefix is what lets Write read it back as 48879.
    fake.QueueAnswer("OK,0xBEEF\r\n");
    Click(CMDIOForm::kIdRead);
    Click(CMDIOForm::kIdWrite);
    EXPECT_EQ(fake.Commands(),
              (std::vector<std::string>{"mdio read 1,0\r\n", "mdio write 1,0,48879\r\n"}));
}
