/*
 * Drives the pin page through its fixture and compares the commands and boxes it produces with a
 * table of pins and function slots kept here. The table is keyed by slot and read per pin to
 * predict what each list offers, while expected commands come from a pin-to-slot map in which
 * unnamed pins stand at slot 0. A press of the update button must send one command per pin in
 * ascending order and stop at the first exchange that fails or is not confirmed. Tests that press
 * more than once call Reset before each press, so the records they check belong to that press
 * alone; the choices in the lists survive it.
 */
#include <map>
#include <string>
#include <vector>

#include "pages/EIO.h"
#include "tests/support/PageFixture.h"

using pages::CEIO;

namespace {

constexpr int kPins = 16;

// Relies on the sixteen lists having consecutive ids, starting with that of pin 0.
int ListId(int pin)
{
    return CEIO::kIdPinList0 + pin;
}

std::u16string Number(int n)
{
    const std::string digits = std::to_string(n);
    // Widens each character by itself, which is enough because to_string yields only ASCII digits
    // here.
    return std::u16string(digits.begin(), digits.end());
}

// Configure(4, 7) gives "gpio configure 4,7" and a line end, the pin first and the slot second.
std::string Configure(int pin, int slot)
{
    return "gpio configure " + std::to_string(pin) + "," + std::to_string(slot) + "\r\n";
}

// The adapter's pin multiplexer, written the way its documentation lists it: for each function
// slot, the pins that offer it and the function's name there.
std::map<int, std::map<int, std::u16string>> FunctionsBySlot()
{
    // Ordered maps matter here: walking the outer one yields slots in ascending order, which is
    // the order the lists are checked against.
    std::map<int, std::map<int, std::u16string>> bySlot;
    for (int pin = 0; pin < kPins; ++pin) {
        const std::u16string n = Number(pin);
        bySlot[0][pin] = u"GPIO0_IN" + n;
        bySlot[1][pin] = u"Logic \u201c0\u201d";
        bySlot[2][pin] = u"Logic \u201c1\u201d";
        bySlot[3][pin] = u"GPIO0_OUT" + n;
        bySlot[4][pin] = u"GEN_OUT" + n;
        // Slot 12 carries camera data on pins 0 to 11 only. Pins 12 to 14 get its sync and clock
        // signals below, and pin 15 does not offer the slot.
        if (pin <= 11)
            bySlot[12][pin] = u"CAM_D" + n;
    }
    bySlot[5] = {{0, u"50 MHZ"}};
    bySlot[6] = {{1, u"PLL Out"}, {15, u"PLL Out"}};
    bySlot[7] = {{2, u"SPI_NCS"}, {3, u"SPI_MISO"}, {4, u"SPI_CLK"}, {5, u"SPI_MOSI"}};
    bySlot[8] = {{2, u"UART4 CTS"}, {3, u"UART4 RXD"}, {4, u"UART4 TXD"}, {5, u"UART4 RTS"}};
    bySlot[9] = {{6, u"CAN_TX"}, {8, u"CAN_TX"}, {11, u"CAN_TX"}, {9, u"CAN_RX"}, {10, u"CAN_RX"}};
    bySlot[10] = {{2, u"SPIM_NCS"}, {3, u"SPIM_MISO"}, {4, u"SPIM_CLK"}, {5, u"SPIM_MOSI"}};
    bySlot[11] = {{2, u"MDIO_CLK"}, {3, u"MDIO_DATA"}};
    // Added entry by entry because the loop has already filled this slot; assigning a whole map,
    // as for the other slots, would discard the data pins.
    bySlot[12][12] = u"CAM_VSYNC";
    bySlot[12][13] = u"CAM_PIXCLK";
    bySlot[12][14] = u"CAM_HSYNC";
    bySlot[13] = {{0, u"MOTOR1_STEP"}, {1, u"MOTOR1_DIR"}};
    bySlot[14] = {
        {12, u"TIM5_CH1_OUT"}, {13, u"TIM5_CH2_OUT"}, {14, u"TIM5_CH3_OUT"}, {15, u"TIM2_CH1_IN"}};
    bySlot[16] = {{14, u"MOTOR2_STEP"}, {15, u"MOTOR2_DIR"}};
    bySlot[17] = {{2, u"RS485_nRE"}, {3, u"RS485_RXD"}, {4, u"RS485_TXD"}, {5, u"RS485_DE"}};
    bySlot[18] = {{10, u"UART1_RX"}, {11, u"UART1_TX"}, {12, u"UART1_RTS"}, {13, u"UART1_CTS"}};
    bySlot[19] = {{4, u"SAI2_SD_A"},    {5, u"SAI2_FS_A"}, {6, u"SAI2_SCK_A"},
                  {7, u"SAI2_SD_B"},    {8, u"SAI2_FS_B"}, {9, u"SAI2_SCK_B"},
                  {10, u"SAI2_MCLK_B"}, {11, u"SAI4_CK1"}, {12, u"SAI4_D1"}};
    bySlot[20] = {{14, u"I2CM_SCL"}, {15, u"I2CM_SDA"}};
    bySlot[21] = {{12, u"Encoder INA"}, {13, u"Encoder INB"}};
    bySlot[23] = {{12, u"FlashEMU_NCS"},
                  {13, u"FlashEMU_MISO"},
                  {14, u"FlashEMU_SCK"},
                  {15, u"FlashEMU_MOSI"}};
    return bySlot;
}

class EioPage : public testing_support::CPageFixture<CEIO> {
protected:
    // Chooses the function by its name, as the operator reads it in the list.
    void ChooseFunction(int pin, const std::u16string& name)
    {
        int index = -1;
        // Stops at the first match, since index is no longer negative after it.
        for (int i = 0; i < driver->ItemCount(ListId(pin)) && index < 0; ++i)
            if (ItemText(ListId(pin), i) == name)
                index = i;
        // A fatal failure leaves only this helper, not the test that called it. The test then
        // carries on with the pin's choice unchanged.
        ASSERT_GE(index, 0) << "pin " << pin << " offers no " << testing_support::Utf8(name);
        Choose(ListId(pin), index);
    }

    // AllPins({{4, 7}}) gives sixteen commands with slot 7 for pin 4 and slot 0 for the rest.
    // Without an argument it describes a page on which nothing has been chosen.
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
    // Written out separately from the table, so an entry missing from both the table and the page
    // is still noticed. Pin 7, for example, has the five common slots 0 to 4 plus 12 and 19, which
    // makes 7.
    const int counts[kPins] = {8, 8, 11, 11, 11, 11, 8, 7, 8, 8, 9, 9, 11, 10, 10, 10};
    const auto bySlot = FunctionsBySlot();
    for (int pin = 0; pin < kPins; ++pin) {
        const int list = ListId(pin);
        ASSERT_EQ(driver->ItemCount(list), counts[pin]) << "pin " << pin;

        std::vector<std::pair<int, std::u16string>> expected;
        // Turns the table round for one pin: each slot that lists the pin adds one expected item,
        // already in slot order.
        for (const auto& [slot, pins] : bySlot) {
            if (auto it = pins.find(pin); it != pins.end())
                expected.emplace_back(slot, it->second);
        }
        // Keeps expected[i] within range in the loop below.
        ASSERT_EQ(static_cast<int>(expected.size()), driver->ItemCount(list)) << "pin " << pin;
        for (int i = 0; i < driver->ItemCount(list); ++i) {
            EXPECT_EQ(ItemText(list, i), expected[i].second) << "pin " << pin << " item " << i;
            // The slot travels as the item's data because position and slot part ways at the first
            // gap: on pin 0, position 6 holds slot 12.
            EXPECT_EQ(driver->ItemData(list, i), expected[i].first)
                << "pin " << pin << " item " << i;
            // No pin offers slot 15 or 22.
            EXPECT_NE(driver->ItemData(list, i), 15);
            EXPECT_NE(driver->ItemData(list, i), 22);
        }
        // The first item is slot 0, so a new page shows every pin as an input.
        EXPECT_EQ(driver->CurrentIndex(list), 0) << "pin " << pin;
        EXPECT_EQ(Text(list), u"GPIO0_IN" + Number(pin));
    }
}

TEST_F(EioPage, LogicLevelsUseTypographicQuotes)
{
    EXPECT_EQ(ItemText(ListId(7), 1), u"Logic \u201c0\u201d");
    EXPECT_EQ(ItemText(ListId(7), 2), u"Logic \u201c1\u201d");
    EXPECT_EQ(ItemText(ListId(0), 5), u"50 MHZ");
}

TEST_F(EioPage, UpdateRightAfterStartSendsSlotZeroForEveryPinInOrder)
{
    // No answers are queued, so the fake's default reply serves all sixteen commands.
    Click(CEIO::kIdUpdate);
    EXPECT_EQ(fake.Commands(), AllPins());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"Pinmux updated");
    EXPECT_EQ(Boxes()[0].title, u"Info");
    EXPECT_EQ(Boxes()[0].icon, ui::Icon::Information);
    EXPECT_EQ(Boxes()[0].owner, page.get());
}

TEST_F(EioPage, SendsTheChosenFunctionsSlotNotItsListPosition)
{
    // Slots here lie beyond gaps in the pin's list or are shared by several pins, as CAN_TX is by
    // pins 6, 8 and 11.
    const struct {
        int pin;
        std::u16string name;
        int slot;
    } cases[] = {
        {0, u"CAM_D0", 12},         {0, u"MOTOR1_STEP", 13},
        {0, u"50 MHZ", 5},          {7, u"Logic \u201c1\u201d", 2},
        {15, u"FlashEMU_MOSI", 23}, {1, u"PLL Out", 6},
        {15, u"PLL Out", 6},        {6, u"CAN_TX", 9},
        {8, u"CAN_TX", 9},          {11, u"CAN_TX", 9},
        {14, u"MOTOR2_STEP", 16},   {12, u"Encoder INA", 21},
    };
    for (const auto& c : cases) {
        Reset();
        ChooseFunction(c.pin, c.name);
        Click(CEIO::kIdUpdate);
        EXPECT_EQ(fake.Commands(), AllPins({{c.pin, c.slot}}))
            << testing_support::Utf8(c.name) << " on pin " << c.pin;
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Pinmux updated"});
        // Puts the pin back to slot 0, because the page lives through all the cases and the next
        // one expects only its own pin to differ.
        Choose(ListId(c.pin), 0);
    }
    // "CAM_D0" sits at position 6 of pin 0, so sending positions would have sent 6 above.
    EXPECT_EQ(ItemText(ListId(0), 6), u"CAM_D0");
}

TEST_F(EioPage, SeveralChoicesGoOutTogether)
{
    // Pins 2 and 3 take the same slot 11, so the choices must be kept per pin and not per slot.
    ChooseFunction(2, u"MDIO_CLK");
    ChooseFunction(3, u"MDIO_DATA");
    ChooseFunction(13, u"FlashEMU_MISO");
    Click(CEIO::kIdUpdate);
    EXPECT_EQ(fake.Commands(), AllPins({{2, 11}, {3, 11}, {13, 23}}));
}

TEST_F(EioPage, FailedExchangeStopsAtThatPinAndTheNextPressStartsAgain)
{
    ChooseFunction(4, u"SPI_CLK");
    // Five good answers cover pins 0 to 4, which places the queued failure on pin 5.
    for (int pin = 0; pin < 5; ++pin)
        fake.QueueAnswer("OK\r\n");
    fake.QueueFailure();
    Click(CEIO::kIdUpdate);

    const std::vector<std::string> sent = fake.Commands();
    ASSERT_EQ(sent.size(), 6u) << "pins 0 to 5, nothing after the failing one";
    const std::vector<std::string> all = AllPins({{4, 7}});
    // The failing command itself counts as sent, so the record is the first six of the full list,
    // with slot 7 at pin 4.
    EXPECT_EQ(sent, std::vector<std::string>(all.begin(), all.begin() + 6));
    ASSERT_EQ(BoxTexts(), std::vector<std::u16string>{u"MERAKO not responding"});
    EXPECT_EQ(Boxes()[0].title, u"Error");
    EXPECT_EQ(Boxes()[0].icon, ui::Icon::Warning);
    EXPECT_EQ(Text(ListId(4)), u"SPI_CLK") << "the choices stay as they were";

    Reset();
    // The second press begins again at pin 0 and does not resume at pin 5, so all sixteen commands
    // are expected.
    Click(CEIO::kIdUpdate);
    EXPECT_EQ(fake.Commands(), AllPins({{4, 7}}));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Pinmux updated"});
}

TEST_F(EioPage, AnAnswerWithoutOkStopsAtThatPinWithItsNumber)
{
    // The answers show that the match is case-sensitive and needs the two letters together, and
    // that an empty answer is a refusal. Pins 0 and 15 cover both ends of the run.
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
        Reset();
        // Every pin before the chosen one is confirmed, so the bad answer falls on exactly that
        // pin.
        for (int pin = 0; pin < c.pin; ++pin)
            fake.QueueAnswer("OK\r\n");
        fake.QueueAnswer(c.answer);
        Click(CEIO::kIdUpdate);

        // For pin 15 this is all sixteen commands, yet the only box must still be the error, not
        // the success message.
        EXPECT_EQ(fake.Commands().size(), static_cast<std::size_t>(c.pin + 1)) << c.answer;
        ASSERT_EQ(Boxes().size(), 1u) << c.answer;
        EXPECT_EQ(Boxes()[0].text, u"MERAKO cannot configure pin " + Number(c.pin));
        EXPECT_EQ(Boxes()[0].title, u"Error");
        EXPECT_EQ(Boxes()[0].icon, ui::Icon::Warning);
        EXPECT_EQ(Boxes()[0].owner, page.get());
    }
}

TEST_F(EioPage, AnyAnswerHoldingOkCountsAsConfigured)
{
    // "OK" may stand anywhere in the answer, with text before or after it and without a line end.
    for (const char* answer : {"OK\r\n", "xxOKyy", "OK,1,2\r\n"}) {
        Reset();
        // Set as the default and not queued, so all sixteen pins get the same answer.
        fake.defaultReply = {1, answer, true};
        Click(CEIO::kIdUpdate);
        EXPECT_EQ(fake.Commands().size(), 16u) << answer;
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Pinmux updated"}) << answer;
    }
}
