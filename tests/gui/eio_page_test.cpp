/*
 * Checks the pin multiplexer page, which has one function list for each of 16 pins and one Update
 * button. A second table of functions, written slot by slot, is turned into the lists the page
 * should offer. The other tests choose functions by name, press Update and compare the commands
 * the fake adapter logged with those AllPins builds. They also hold the page to its stopping rule:
 * the pins are configured in order from 0, and the first failed exchange or answer without "OK"
 * ends the run with a single message.
 */
#include <QComboBox>
#include <map>
#include <string>
#include <vector>

#include "pages/EIO.h"
#include "tests/support/PageFixture.h"
#include "ui/qt/QtDialog.h"

using pages::CEIO;

namespace {

constexpr int kPins = 16;

// The lists have consecutive ids, so pin 15 is kIdPinList0 + 15.
int ListId(int pin)
{
    return CEIO::kIdPinList0 + pin;
}

// Configure(4, 7) gives "gpio configure 4,7\r\n".
std::string Configure(int pin, int slot)
{
    return "gpio configure " + std::to_string(pin) + "," + std::to_string(slot) + "\r\n";
}

// The adapter's pin multiplexer, written the way its documentation lists it: for each function
// slot, the pins that offer it and the function's name there.
std::map<int, std::map<int, QString>> FunctionsBySlot()
{
    // The outer map is sorted by slot, and the test of the list order depends on that when it
    // walks the map.
    std::map<int, std::map<int, QString>> bySlot;
    for (int pin = 0; pin < kPins; ++pin) {
        const QString n = QString::number(pin);
        bySlot[0][pin] = "GPIO0_IN" + n;
        bySlot[1][pin] = QString::fromUtf16(u"Logic \u201c0\u201d");
        bySlot[2][pin] = QString::fromUtf16(u"Logic \u201c1\u201d");
        bySlot[3][pin] = "GPIO0_OUT" + n;
        bySlot[4][pin] = "GEN_OUT" + n;
        // Pins 0 to 11 carry the camera's data lines; its three sync and clock signals follow on
        // pins 12 to 14.
        if (pin <= 11)
            bySlot[12][pin] = "CAM_D" + n;
    }
    bySlot[5] = {{0, "50 MHZ"}};
    bySlot[6] = {{1, "PLL Out"}, {15, "PLL Out"}};
    bySlot[7] = {{2, "SPI_NCS"}, {3, "SPI_MISO"}, {4, "SPI_CLK"}, {5, "SPI_MOSI"}};
    bySlot[8] = {{2, "UART4 CTS"}, {3, "UART4 RXD"}, {4, "UART4 TXD"}, {5, "UART4 RTS"}};
    bySlot[9] = {{6, "CAN_TX"}, {8, "CAN_TX"}, {11, "CAN_TX"}, {9, "CAN_RX"}, {10, "CAN_RX"}};
    bySlot[10] = {{2, "SPIM_NCS"}, {3, "SPIM_MISO"}, {4, "SPIM_CLK"}, {5, "SPIM_MOSI"}};
    bySlot[11] = {{2, "MDIO_CLK"}, {3, "MDIO_DATA"}};
    // Added one by one, since assigning a whole list to slot 12 would throw away the CAM_D entries
    // from the loop.
    bySlot[12][12] = "CAM_VSYNC";
    bySlot[12][13] = "CAM_PIXCLK";
    bySlot[12][14] = "CAM_HSYNC";
    bySlot[13] = {{0, "MOTOR1_STEP"}, {1, "MOTOR1_DIR"}};
    bySlot[14] = {
        {12, "TIM5_CH1_OUT"}, {13, "TIM5_CH2_OUT"}, {14, "TIM5_CH3_OUT"}, {15, "TIM2_CH1_IN"}};
    bySlot[16] = {{14, "MOTOR2_STEP"}, {15, "MOTOR2_DIR"}};
    bySlot[17] = {{2, "RS485_nRE"}, {3, "RS485_RXD"}, {4, "RS485_TXD"}, {5, "RS485_DE"}};
    bySlot[18] = {{10, "UART1_RX"}, {11, "UART1_TX"}, {12, "UART1_RTS"}, {13, "UART1_CTS"}};
    bySlot[19] = {{4, "SAI2_SD_A"},    {5, "SAI2_FS_A"}, {6, "SAI2_SCK_A"},
                  {7, "SAI2_SD_B"},    {8, "SAI2_FS_B"}, {9, "SAI2_SCK_B"},
                  {10, "SAI2_MCLK_B"}, {11, "SAI4_CK1"}, {12, "SAI4_D1"}};
    bySlot[20] = {{14, "I2CM_SCL"}, {15, "I2CM_SDA"}};
    bySlot[21] = {{12, "Encoder INA"}, {13, "Encoder INB"}};
    bySlot[23] = {
        {12, "FlashEMU_NCS"}, {13, "FlashEMU_MISO"}, {14, "FlashEMU_SCK"}, {15, "FlashEMU_MOSI"}};
    return bySlot;
}

class EioPage : public testing_support::CPageFixture<CEIO> {
protected:
    // Chooses the function by its name, as the operator reads it in the list.
    void ChooseFunction(int pin, const QString& name)
    {
        int index = -1;
        // Stops at the first entry with this name; index stays -1 if there is none.
        for (int i = 0; i < driver->ItemCount(ListId(pin)) && index < 0; ++i)
            if (ItemText(ListId(pin), i) == name)
                index = i;
        // A name the pin doesn't offer fails here, before the list is touched.
        ASSERT_GE(index, 0) << "pin " << pin << " offers no " << name.toStdString();
        Choose(ListId(pin), index);
    }

    // Builds the full command list of one Update. AllPins({{4, 7}}) holds 16 commands in pin
    // order, with slot 7 for pin 4 and slot 0 for the rest.
    std::vector<std::string> AllPins(const std::map<int, int>& slotOfPin = {})
    {
        std::vector<std::string> commands;
        for (int pin = 0; pin < kPins; ++pin) {
            auto it = slotOfPin.find(pin);
            commands.push_back(Configure(pin, it == slotOfPin.end() ? 0 : it->second));
        }
        return commands;
    }
};

} // namespace

TEST_F(EioPage, EachListOffersItsPinsFunctionsInSlotOrderWithTheSlotAsData)
{
    // Counted separately from FunctionsBySlot, so a mistake there shows as well. Pin 0, for
    // example, has slots 0 to 5, 12 and 13, which makes 8.
    const int counts[kPins] = {8, 8, 11, 11, 11, 11, 8, 7, 8, 8, 9, 9, 11, 10, 10, 10};
    const auto bySlot = FunctionsBySlot();
    for (int pin = 0; pin < kPins; ++pin) {
        const int list = ListId(pin);
        ASSERT_EQ(driver->ItemCount(list), counts[pin]) << "pin " << pin;

        std::vector<std::pair<int, QString>> expected;
        // Slots that don't list this pin are skipped. What remains is in slot order, as the page's
        // list should be.
        for (const auto& [slot, pins] : bySlot) {
            if (auto it = pins.find(pin); it != pins.end())
                expected.emplace_back(slot, it->second);
        }
        // Also keeps expected[i] below within its bounds.
        ASSERT_EQ(static_cast<int>(expected.size()), driver->ItemCount(list)) << "pin " << pin;
        for (int i = 0; i < driver->ItemCount(list); ++i) {
            EXPECT_EQ(ItemText(list, i), expected[i].second) << "pin " << pin << " item " << i;
            EXPECT_EQ(driver->ItemData(list, i), expected[i].first)
                << "pin " << pin << " item " << i;
            // No pin offers slot 15 or 22.
            EXPECT_NE(driver->ItemData(list, i), 15);
            EXPECT_NE(driver->ItemData(list, i), 22);
        }
        // A new page has the first entry chosen on each pin, which is slot 0.
        EXPECT_EQ(driver->CurrentIndex(list), 0) << "pin " << pin;
        EXPECT_EQ(Text(list), "GPIO0_IN" + QString::number(pin));
    }
}

TEST_F(EioPage, LogicLevelsUseTypographicQuotes)
{
    EXPECT_EQ(ItemText(ListId(7), 1), QString::fromUtf16(u"Logic \u201c0\u201d"));
    EXPECT_EQ(ItemText(ListId(7), 2), QString::fromUtf16(u"Logic \u201c1\u201d"));
    EXPECT_EQ(ItemText(ListId(0), 5), "50 MHZ");
}

TEST_F(EioPage, UpdateRightAfterStartSendsSlotZeroForEveryPinInOrder)
{
    // Nothing is queued, so defaultReply answers "OK" to all 16 commands.
    Click(CEIO::kIdUpdate);
    EXPECT_EQ(fake.Commands(), AllPins());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Pinmux updated");
    EXPECT_EQ(messages.messages[0].title, "Info");
    EXPECT_EQ(messages.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(messages.messages[0].owner, page.get());
}

TEST_F(EioPage, SendsTheChosenFunctionsSlotNotItsListPosition)
{
    // In most cases slot and list position differ: MOTOR1_STEP is slot 13 but position 7 on pin 0,
    // and FlashEMU_MOSI is slot 23 but position 9 on pin 15. The same name on several pins, such
    // as CAN_TX, must give the same slot.
    const struct {
        int pin;
        QString name;
        int slot;
    } cases[] = {
        {0, "CAM_D0", 12},         {0, "MOTOR1_STEP", 13},
        {0, "50 MHZ", 5},          {7, QString::fromUtf16(u"Logic \u201c1\u201d"), 2},
        {15, "FlashEMU_MOSI", 23}, {1, "PLL Out", 6},
        {15, "PLL Out", 6},        {6, "CAN_TX", 9},
        {8, "CAN_TX", 9},          {11, "CAN_TX", 9},
        {14, "MOTOR2_STEP", 16},   {12, "Encoder INA", 21},
    };
    for (const auto& c : cases) {
        fake.calls.clear();
        messages.Clear();
        ChooseFunction(c.pin, c.name);
        Click(CEIO::kIdUpdate);
        EXPECT_EQ(fake.Commands(), AllPins({{c.pin, c.slot}}))
            << c.name.toStdString() << " on pin " << c.pin;
        EXPECT_EQ(messages.Texts(), std::vector<QString>{"Pinmux updated"});
        // Back to slot 0, because the next case expects only its own pin to differ.
        Choose(ListId(c.pin), 0);
    }
    // "CAM_D0" sits at position 6 of pin 0, so sending positions would have sent 6 above.
    EXPECT_EQ(ItemText(ListId(0), 6), "CAM_D0");
}

TEST_F(EioPage, SeveralChoicesGoOutTogether)
{
    // The commands follow the pin order, not the order of these choices, and pins left alone are
    // still sent with slot 0.
    ChooseFunction(2, "MDIO_CLK");
    ChooseFunction(3, "MDIO_DATA");
    ChooseFunction(13, "FlashEMU_MISO");
    Click(CEIO::kIdUpdate);
    EXPECT_EQ(fake.Commands(), AllPins({{2, 11}, {3, 11}, {13, 23}}));
}

TEST_F(EioPage, FailedExchangeStopsAtThatPinAndTheNextPressStartsAgain)
{
    ChooseFunction(4, "SPI_CLK");
    // Five good answers cover pins 0 to 4, so the failure queued next meets pin 5.
    for (int pin = 0; pin < 5; ++pin)
        fake.QueueAnswer("OK\r\n");
    fake.QueueFailure();
    Click(CEIO::kIdUpdate);

    const std::vector<std::string> sent = fake.Commands();
    ASSERT_EQ(sent.size(), 6u) << "pins 0 to 5, nothing after the failing one";
    // The chosen slot of pin 4 lies within the six commands sent, so the comparison covers it too.
    const std::vector<std::string> all = AllPins({{4, 7}});
    EXPECT_EQ(sent, std::vector<std::string>(all.begin(), all.begin() + 6));
    ASSERT_EQ(messages.Texts(), std::vector<QString>{"MERAKO not responding"});
    EXPECT_EQ(messages.messages[0].title, "Error");
    EXPECT_EQ(messages.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(Text(ListId(4)), "SPI_CLK") << "the choices stay as they were";

    // The queue is empty by now and defaultReply takes over. The second press must begin again at
    // pin 0 and not resume at pin 5.
    fake.calls.clear();
    messages.Clear();
    Click(CEIO::kIdUpdate);
    EXPECT_EQ(fake.Commands(), AllPins({{4, 7}}));
    EXPECT_EQ(messages.Texts(), std::vector<QString>{"Pinmux updated"});
}

TEST_F(EioPage, AnAnswerWithoutOkStopsAtThatPinWithItsNumber)
{
    // Here the exchange itself succeeds and only the text is wrong: "ok" in lower case, "O K" with
    // a gap and an empty answer all count as refusals. The message names the pin, unlike the "not
    // responding" of a failed exchange.
    const struct {
        int pin;
        std::string answer;
    } cases[] = {
        {3, "ERR,function not offered\r\n"},
        {3, "ok\r\n"},
        {3, ""},
        {0, "O K\r\n"},
        {12, "ERR,busy\r\n"},
        {15, "ERR\r\n"},
    };
    for (const auto& c : cases) {
        fake.calls.clear();
        messages.Clear();
        // For pin 3 this queues three good answers ahead of the bad one, so four commands go out.
        // Stopping there leaves the queue empty for the next case.
        for (int pin = 0; pin < c.pin; ++pin)
            fake.QueueAnswer("OK\r\n");
        fake.QueueAnswer(c.answer);
        Click(CEIO::kIdUpdate);

        EXPECT_EQ(fake.Commands().size(), static_cast<std::size_t>(c.pin + 1)) << c.answer;
        ASSERT_EQ(messages.messages.size(), 1u) << c.answer;
        EXPECT_EQ(messages.messages[0].text, QString("MERAKO cannot configure pin %1").arg(c.pin));
        EXPECT_EQ(messages.messages[0].title, "Error");
        EXPECT_EQ(messages.messages[0].icon, ui::Icon::Warning);
        EXPECT_EQ(messages.messages[0].owner, page.get());
    }
}

TEST_F(EioPage, AnyAnswerHoldingOkCountsAsConfigured)
{
    for (const char* answer : {"OK\r\n", "xxOKyy", "OK,1,2\r\n"}) {
        fake.calls.clear();
        messages.Clear();
        // Set as the default and not queued, since the same answer has to serve all 16 pins.
        fake.defaultReply = {1, answer, true};
        Click(CEIO::kIdUpdate);
        EXPECT_EQ(fake.Commands().size(), 16u) << answer;
        EXPECT_EQ(messages.Texts(), std::vector<QString>{"Pinmux updated"}) << answer;
    }
}
