/*
 * Checks the page that sends a typed command line to the device and shows the answer, and whose
 * voltage buttons call the link without any command text. The command travels from its field, with
 * CR LF added, through the fake link, and the answer goes into the response field unchanged. A
 * failed exchange leaves that field alone and raises a box, whereas an answer that reports an
 * error is just shown. The fake's queued answers are used up one per click.
 */
#include <string>
#include <vector>

#include "pages/GeneralForm.h"
#include "tests/support/PageFixture.h"
#include "wire/Voltage.h"

using pages::CGeneralForm;
using GeneralPage = testing_support::CPageFixture<CGeneralForm>;

TEST_F(GeneralPage, SendsHelloWithCrLfAndOneZero)
{
    fake.QueueAnswer("OK,MERAKO\r\n");
    Click(CGeneralForm::kIdSend);

    // Nothing was typed, so hello is what the command field holds at first.
    ASSERT_EQ(fake.Commands(), std::vector<std::string>{"hello\r\n"});
    EXPECT_EQ(fake.calls[0].size, 1024);
    EXPECT_EQ(Text(CGeneralForm::kIdResponse), u"OK,MERAKO\r\n")
        << "the answer is shown as it came";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GeneralPage, SendsTheFieldExactlyAsTyped)
{
    // Spaces stay, an empty field still sends the line end, and %d must not be taken as a format.
    // Each character becomes one byte: U+00E9 goes out as 0xE9, while the euro sign, U+20AC, does
    // not fit and turns into a question mark.
    const struct {
        std::u16string typed;
        std::string sent;
    } cases[] = {
        {u"", "\r\n"},
        {u"  status  ", "  status  \r\n"},
        {u"pll setfreq %d", "pll setfreq %d\r\n"},
        {u"i2c \u20ac\u00e9", "i2c ?\xe9\r\n"},
    };
    for (const auto& c : cases) {
        fake.calls.clear();
        Type(CGeneralForm::kIdCommand, c.typed);
        Click(CGeneralForm::kIdSend);
        // An ASSERT, because the next line indexes the first command and may not run on an empty
        // list.
        ASSERT_EQ(fake.Commands().size(), 1u);
        EXPECT_EQ(fake.Commands()[0], c.sent) << testing_support::Utf8(c.typed);
    }
}

TEST_F(GeneralPage, SecondShorterAnswerReplacesTheFirstAndTypedText)
{
    Type(CGeneralForm::kIdResponse, u"typed by the operator");
    fake.QueueAnswer("OK,1,2,3,4,5,6,7,8,9\r\n");
    fake.QueueAnswer("OK\r\n");
    // Each press is one action with its own zero-filled buffer; even within one action the
    // answer ends at its own zero.
    Click(CGeneralForm::kIdSend);
    EXPECT_EQ(Text(CGeneralForm::kIdResponse), u"OK,1,2,3,4,5,6,7,8,9\r\n");
    Click(CGeneralForm::kIdSend);
    EXPECT_EQ(Text(CGeneralForm::kIdResponse), u"OK\r\n");
}

TEST_F(GeneralPage, FailedExchangeKeepsTheResponseAndSaysNotResponding)
{
    // A good first answer gives the response field known text, which each failure below must leave
    // in place.
    fake.QueueAnswer("OK,first\r\n");
    Click(CGeneralForm::kIdSend);
    // 2 and -1 count as failures just as 0 does, unlike the results of the voltage calls, where
    // any non-zero value is success.
    for (int result : {0, 2, -1}) {
        messages.Clear();
        fake.QueueFailure(result);
        Click(CGeneralForm::kIdSend);
        ASSERT_EQ(Boxes().size(), 1u) << result;
        EXPECT_EQ(Boxes()[0].text, u"MERAKO not responding");
        EXPECT_EQ(Boxes()[0].title, u"Error");
        EXPECT_EQ(Boxes()[0].icon, ui::Icon::Warning);
        EXPECT_EQ(Boxes()[0].owner, page.get());
        EXPECT_EQ(Text(CGeneralForm::kIdResponse), u"OK,first\r\n");
    }
}

TEST_F(GeneralPage, AnErrorAnswerIsShownNotReported)
{
    fake.QueueAnswer("ERR,unknown command\r\n");
    Click(CGeneralForm::kIdSend);
    EXPECT_EQ(Text(CGeneralForm::kIdResponse), u"ERR,unknown command\r\n");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GeneralPage, VoltageButtonsCallTheirFunctionOnceAndReportOnlyAZeroResult)
{
    const struct {
        int id;
        wire::Voltage voltage;
    } buttons[] = {
        {CGeneralForm::kIdVoltageOff, wire::Voltage::Off},
        {CGeneralForm::kIdVoltage3V3, wire::Voltage::V3_3},
        {CGeneralForm::kIdVoltage2V5, wire::Voltage::V2_5},
        {CGeneralForm::kIdVoltage1V8, wire::Voltage::V1_8},
    };
    for (const auto& b : buttons) {
        fake.calls.clear();
        messages.Clear();
        fake.voltageResult = 7; // any non-zero result is success
        Click(b.id);
        ASSERT_EQ(fake.calls.size(), 1u);
        EXPECT_EQ(fake.calls[0].name, "SetVoltage");
        EXPECT_EQ(fake.calls[0].voltage, b.voltage) << "button " << b.id;
        EXPECT_TRUE(Boxes().empty());

        // The setting stays until it is changed, which is why each round starts by putting 7 back.
        // The boxes were empty after the first click, so the one found now comes from this click.
        fake.voltageResult = 0;
        Click(b.id);
        ASSERT_EQ(BoxTexts(), std::vector<std::u16string>{u"MERAKO not responding"})
            << "button " << b.id;
        EXPECT_EQ(Boxes()[0].title, u"Error");
        EXPECT_EQ(Boxes()[0].icon, ui::Icon::Warning);
    }
}

TEST_F(GeneralPage, FirmwareButtonsStayDisabled)
{
    EXPECT_FALSE(driver->Enabled(CGeneralForm::kIdUploadFirmware));
    EXPECT_FALSE(driver->Enabled(CGeneralForm::kIdLoadDefaultFirmware));
    // A successful exchange with the device must not enable the firmware buttons either.
    Click(CGeneralForm::kIdSend);
    EXPECT_FALSE(driver->Enabled(CGeneralForm::kIdUploadFirmware));
}
