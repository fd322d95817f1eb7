/*
 * Drives the page as an operator would and checks what reaches a fake device, what the response
 * field shows and which messages come up. The fixture supplies the page, the fake and the recorded
 * messages. A test sets answers or results on the fake first, then clicks, then reads the records,
 * because a click uses what was prepared before it. Records pile up over clicks, so the loops
 * clear them before counting again.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "pages/GeneralForm.h"
#include "tests/support/PageFixture.h"
#include "ui/qt/QtDialog.h"

using pages::CGeneralForm;
using GeneralPage = testing_support::CPageFixture<CGeneralForm>;

TEST_F(GeneralPage, SendsHelloWithCrLfAndOneZero)
{
    // Nothing is typed here, so "hello" is the text the command field starts with; the page adds
    // the CR and LF.
    fake.QueueAnswer("OK,MERAKO\r\n");
    Click(CGeneralForm::kIdSend);

    ASSERT_EQ(fake.Commands(), std::vector<std::string>{"hello\r\n"});
    EXPECT_EQ(fake.calls[0].size, 1024);
    EXPECT_EQ(Text(CGeneralForm::kIdResponse), "OK,MERAKO\r\n") << "the answer is shown as it came";
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(GeneralPage, SendsTheFieldExactlyAsTyped)
{
    // An empty field still sends its line end, blanks are kept and "%d" is not taken as a format.
    // The euro sign has no place in Latin-1 and goes out as "?", while the accented e becomes the
    // single byte E9.
    const struct {
        QString typed;
        std::string sent;
    } cases[] = {
        {"", "\r\n"},
        {"  status  ", "  status  \r\n"},
        {"pll setfreq %d", "pll setfreq %d\r\n"},
        {QString::fromUtf8("i2c \u20ac\u00e9"), "i2c ?\xe9\r\n"},
    };
    for (const auto& c : cases) {
        fake.calls.clear();
        Type(CGeneralForm::kIdCommand, c.typed);
        Click(CGeneralForm::kIdSend);
        ASSERT_EQ(fake.Commands().size(), 1u);
        EXPECT_EQ(fake.Commands()[0], c.sent) << c.typed.toStdString();
    }
}

TEST_F(GeneralPage, ALongAnswerIsShownFromItsFirstCharacter)
{
    auto* response = ui::qt::Item<QLineEdit>(*page, CGeneralForm::kIdResponse);
    // 3 + 400 + 2 = 405 characters, far more than the field can show. Setting the text of a
    // QLineEdit leaves the cursor at the end and scrolls there, so the page has to bring it back
    // to 0.
    const std::string longAnswer = "OK," + std::string(400, 'x') + "\r\n";
    fake.QueueAnswer(longAnswer);
    Click(CGeneralForm::kIdSend);
    ASSERT_EQ(Text(CGeneralForm::kIdResponse).size(), static_cast<qsizetype>(longAnswer.size()));
    EXPECT_EQ(response->cursorPosition(), 0);
    (void)response->grab(); // lays the field out as it is painted
    EXPECT_LT(response->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
              response->width() / 4)
        << "the start of the answer, with its OK, is in sight";
}

TEST_F(GeneralPage, SecondShorterAnswerReplacesTheFirstAndTypedText)
{
    ui::qt::Item<QLineEdit>(*page, CGeneralForm::kIdResponse)->setText("typed by the operator");
    fake.QueueAnswer("OK,1,2,3,4,5,6,7,8,9\r\n");
    fake.QueueAnswer("OK\r\n");
    // Each press is one action with its own zero-filled buffer; even within one action the
    // answer ends at its own zero.
    Click(CGeneralForm::kIdSend);
    EXPECT_EQ(Text(CGeneralForm::kIdResponse), "OK,1,2,3,4,5,6,7,8,9\r\n");
    Click(CGeneralForm::kIdSend);
    EXPECT_EQ(Text(CGeneralForm::kIdResponse), "OK\r\n");
}

TEST_F(GeneralPage, FailedExchangeKeepsTheResponseAndSaysNotResponding)
{
    fake.QueueAnswer("OK,first\r\n");
    Click(CGeneralForm::kIdSend);
    // 2 and -1 fail just as 0 does, so a mere non-zero check would not do for an exchange, unlike
    // for the voltage calls.
    for (int result : {0, 2, -1}) {
        messages.Clear();
        fake.QueueFailure(result);
        Click(CGeneralForm::kIdSend);
        ASSERT_EQ(messages.messages.size(), 1u) << result;
        EXPECT_EQ(messages.messages[0].text, "MERAKO not responding");
        EXPECT_EQ(messages.messages[0].title, "Error");
        EXPECT_EQ(messages.messages[0].icon, ui::Icon::Warning);
        EXPECT_EQ(messages.messages[0].owner, page.get());
        EXPECT_EQ(Text(CGeneralForm::kIdResponse), "OK,first\r\n");
    }
}

TEST_F(GeneralPage, AnErrorAnswerIsShownNotReported)
{
    fake.QueueAnswer("ERR,unknown command\r\n");
    Click(CGeneralForm::kIdSend);
    EXPECT_EQ(Text(CGeneralForm::kIdResponse), "ERR,unknown command\r\n");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(GeneralPage, VoltageButtonsCallTheirFunctionOnceAndReportOnlyAZeroResult)
{
    const struct {
        int id;
        const char* call;
    } buttons[] = {
        {CGeneralForm::kIdVoltageOff, "SetExternalPowerLevel_Off"},
        {CGeneralForm::kIdVoltage3V3, "SetExternalPowerLevel_3V3"},
        {CGeneralForm::kIdVoltage2V5, "SetExternalPowerLevel_2V5"},
        {CGeneralForm::kIdVoltage1V8, "SetExternalPowerLevel_1V8"},
    };
    for (const auto& b : buttons) {
        fake.calls.clear();
        messages.Clear();
        fake.voltageResult = 7; // any non-zero result is success
        Click(b.id);
        ASSERT_EQ(fake.calls.size(), 1u);
        EXPECT_EQ(fake.calls[0].name, b.call);
        EXPECT_TRUE(messages.messages.empty());

        // The click before this left no message, so exactly one text below means that the zero
        // result raised it.
        fake.voltageResult = 0;
        Click(b.id);
        ASSERT_EQ(messages.Texts(), std::vector<QString>{"MERAKO not responding"}) << b.call;
        EXPECT_EQ(messages.messages[0].title, "Error");
        EXPECT_EQ(messages.messages[0].icon, ui::Icon::Warning);
    }
}

TEST_F(GeneralPage, FirmwareButtonsStayDisabled)
{
    EXPECT_FALSE(driver->Enabled(CGeneralForm::kIdUploadFirmware));
    EXPECT_FALSE(driver->Enabled(CGeneralForm::kIdLoadDefaultFirmware));
    // A send in between must not switch the upload button on.
    Click(CGeneralForm::kIdSend);
    EXPECT_FALSE(driver->Enabled(CGeneralForm::kIdUploadFirmware));
}
