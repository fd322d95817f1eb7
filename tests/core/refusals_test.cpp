// What a script relies on beyond the panel: every answer without "OK" is kept as a refusal,
// even by operations whose page shows nothing for it, and the panel's outcome is unchanged.
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "core/Fields.h"
#include "core/NumberRule.h"
#include "core/Operations.h"
#include "tests/fake/FakeDeviceLink.h"

using testing_support::CFakeDeviceLink;

namespace {

struct Case {
    const char* name;
    // Gives a plain Outcome for every operation; those that return a value as well are converted,
    // which leaves the value behind so that one table can hold them all.
    std::function<core::Outcome(core::IDeviceLink&)> run;
    bool panelFails; // the page reports this refusal itself
};

const Case kRefusable[] = {
    {"send", [](core::IDeviceLink& l) { return core::Outcome(core::SendRaw(l, "bogus")); }, false},
    {"i2c speed", [](core::IDeviceLink& l) { return core::I2cSetSpeed(l, 1, 2); }, false},
    {"mdio write", [](core::IDeviceLink& l) { return core::MdioWrite(l, 1, 4, 7); }, false},
    {"pll set", [](core::IDeviceLink& l) { return core::PllSet(l, 1000); }, false},
    {"mdio read", [](core::IDeviceLink& l) { return core::Outcome(core::MdioRead(l, 1, 2)); },
     true},
    {"spi read", [](core::IDeviceLink& l) { return core::Outcome(core::SpiRead(l, 4)); }, true},
    {"flash start", [](core::IDeviceLink& l) { return core::FlashStart(l, 16); }, true},
    {"pins",
     [](core::IDeviceLink& l) {
         // Only one pin, so that there is one refusal to count, as with the other entries; slot 7
         // is a function pin 3 has.
         return core::ConfigurePins(l, {{{3, 7}}});
     },
     true},
};

} // namespace

TEST(Refusals, EveryAnswerWithoutOkIsKeptWhateverThePanelShows)
{
    // Two questions are kept apart: ok and messages are what the page shows, Accepted() is what
    // the answers said. A refused speed change is ok with no message and yet not accepted, while a
    // refused SPI read is neither ok nor accepted.
    for (const Case& c : kRefusable) {
        CFakeDeviceLink refusing;
        refusing.defaultReply = {1, "ERR,out of range\r\n", true};
        const core::Outcome refused = c.run(refusing);
        EXPECT_FALSE(refused.Accepted()) << c.name;
        ASSERT_EQ(refused.refusals.size(), 1u) << c.name;
        EXPECT_EQ(refused.refusals[0], "ERR,out of range\r\n") << c.name;
        EXPECT_EQ(refused.ok, !c.panelFails) << c.name << ": the panel's outcome is as before";
        if (!c.panelFails) {
            EXPECT_TRUE(refused.messages.empty()) << c.name << ": the panel shows nothing";
        }

        CFakeDeviceLink accepting;
        accepting.defaultReply = {1, "OK,1,2,3,4\r\n", true};
        const core::Outcome accepted = c.run(accepting);
        EXPECT_TRUE(accepted.Accepted()) << c.name;
    }
}

TEST(Refusals, AFailedCallIsNotARefusal)
{
    // With no answer there is no text to keep: refusals stay empty, and only ok and the message
    // tell of the failure. A caller can thus tell a silent adapter from one that said no.
    CFakeDeviceLink dead;
    dead.QueueFailure();
    const core::Outcome outcome = core::PllSet(dead, 1000);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.refusals.empty());
    EXPECT_EQ(outcome.messages, std::vector<std::string>{"MERAKO not responding"});
}

TEST(Refusals, AScanAnswerBeyondSevenBitsIsRefusedNotMasked)
{
    // The answer is judged as a whole: 80 is a good address, but 300 beside it makes the scan not
    // accepted.
    CFakeDeviceLink fake;
    fake.QueueAnswer("OK,80,300\r\n");
    const auto scan = core::I2cScan(fake, 1);
    EXPECT_TRUE(scan.ok) << "the panel still shows what it always showed";
    EXPECT_FALSE(scan.Accepted()) << "300 is no 7-bit address, and its low bits are not 44";

    fake.QueueAnswer("OK,80,127\r\n");
    const auto good = core::I2cScan(fake, 1);
    EXPECT_TRUE(good.Accepted());
    EXPECT_EQ(good.value, (std::vector<uint8_t>{80, 127}));
}

// A value its field cannot hold is refused and named, never folded into the field: the number
// rule would make 99999999999 hertz 4294967295 and -1 a PHY register of 65535. The panel's
// outcome and value are what they were.
TEST(Refusals, AnswerValuesBeyondTheirFieldAreRefusedAndNamed)
{
    core::I2cTarget target;
    target.addressSize = 1;
    // Each operation gives its value as a number, so that the panel's value can be compared.
    using Value = std::function<std::pair<core::Outcome, uint32_t>(core::IDeviceLink&)>;
    // The result is paired with its value because the conversion to Outcome keeps only the
    // outcome.
    const Value pll = [](core::IDeviceLink& l) {
        const auto r = core::PllGet(l);
        return std::pair<core::Outcome, uint32_t>(r, r.value);
    };
    const Value mdio = [](core::IDeviceLink& l) {
        const auto r = core::MdioRead(l, 1, 2);
        return std::pair<core::Outcome, uint32_t>(r, r.value);
    };
    const Value reg = [target](core::IDeviceLink& l) {
        const auto r = core::I2cReadRegister(l, target);
        return std::pair<core::Outcome, uint32_t>(r, r.value.value_or(0));
    };
    const Value array = [target](core::IDeviceLink& l) {
        const auto r = core::I2cReadArray(l, target, 3);
        // Only the last byte is compared: 300 ends as 44 after folding, since 300 less 256 is 44.
        return std::pair<core::Outcome, uint32_t>(r, r.value.empty() ? 0 : r.value.back());
    };
    // In the SPI rows the value out of range stands in the middle, so the last byte, 3, shows that
    // the fault does not stop the reading.
    const Value spi = [](core::IDeviceLink& l) {
        const auto r = core::SpiRead(l, 3);
        return std::pair<core::Outcome, uint32_t>(r, r.value.empty() ? 0 : r.value.back());
    };
    // The value is what the panel's rule makes of the answer. Too large a number stops at the
    // 32-bit maximum: 99999999999 gives 4294967295. A negative one wraps: -100 gives 4294967296
    // less 100, which is 4294967196. A narrower field then keeps the low bits, so 0x10000 becomes
    // 0 in 16 bits. -0 is no fault, because its value is 0.
    const struct {
        const char* name;
        Value run;
        const char* answer;
        const char* beyond; // the value named, or null when the answer fits
        uint32_t value;     // what the operation gives, as before
    } cases[] = {
        {"pll get", pll, "OK,99999999999\r\n", "99999999999", 4294967295u},
        {"pll get", pll, "OK,-100\r\n", "-100", 4294967196u},
        {"pll get", pll, "OK,4294967295\r\n", nullptr, 4294967295u},
        {"pll get", pll, "OK,100000000\r\n", nullptr, 100000000u},
        {"mdio read", mdio, "OK,-1\r\n", "-1", 65535u},
        {"mdio read", mdio, "OK,0x10000\r\n", "0x10000", 0u},
        {"mdio read", mdio, "OK,0xFFFF\r\n", nullptr, 65535u},
        {"mdio read", mdio, "OK,-0\r\n", nullptr, 0u},
        {"i2c read", reg, "OK,256\r\n", "256", 0u},
        {"i2c read", reg, "OK,0xFF\r\n", nullptr, 255u},
        {"i2c read array", array, "OK,1,2, 300\r\n", "300", 44u},
        {"i2c read array", array, "OK,1,2,255\r\n", nullptr, 255u},
        {"spi read", spi, "OK,1,-2,3\r\n", "-2", 3u},
        {"spi read", spi, "OK,1,0x1ffffffff,3\r\n", "0x1ffffffff", 3u},
    };
    for (const auto& c : cases) {
        const std::string shown = std::string(c.name) + " <- " + c.answer;
        CFakeDeviceLink fake;
        // Both commands of an I2C read get this same answer. The values behind the OK of the
        // address write are not judged, which is why one fault and one refusal are expected.
        fake.defaultReply = {1, c.answer, true};
        const auto [outcome, value] = c.run(fake);
        EXPECT_TRUE(outcome.ok) << shown << ": the panel's outcome is as before";
        EXPECT_TRUE(outcome.messages.empty()) << shown << ": the panel shows nothing new";
        EXPECT_EQ(value, c.value) << shown << ": the panel's value is as before";
        if (!c.beyond) {
            EXPECT_TRUE(outcome.Accepted()) << shown;
            EXPECT_TRUE(outcome.answerFaults.empty()) << shown;
            continue;
        }
        EXPECT_FALSE(outcome.Accepted()) << shown;
        // The whole answer is kept with its line end, while the fault names only the one value,
        // without the space before it: 300, not the text of the answer.
        EXPECT_EQ(outcome.refusals, std::vector<std::string>{c.answer}) << shown;
        ASSERT_EQ(outcome.answerFaults.size(), 1u) << shown;
        EXPECT_NE(outcome.answerFaults[0].find(std::string("answered ") + c.beyond + " for"),
                  std::string::npos)
            << outcome.answerFaults[0];
    }
}

TEST(Refusals, TheRawConsoleGetsTheWholeLongestAnswer)
{
    // The 5 taken off are the three characters of "OK," and the two of CR LF, so the total is
    // exactly the longest answer.
    const std::string longAnswer = "OK," + std::string(core::kLongestAnswer - 5, 'x') + "\r\n";
    ASSERT_EQ(longAnswer.size(), static_cast<std::size_t>(core::kLongestAnswer));
    CFakeDeviceLink fake;
    fake.QueueAnswer(longAnswer);
    // The third argument asks for the larger size; without it, the same answer comes back cut to
    // at most 1024 bytes.
    const auto whole = core::SendRaw(fake, "dump", core::kLongestAnswer);
    EXPECT_TRUE(whole.Accepted());
    EXPECT_EQ(whole.value, longAnswer);
    EXPECT_GT(fake.calls.back().size, core::kLongestAnswer) << "room for the zero behind it";

    fake.QueueAnswer(longAnswer);
    EXPECT_LE(core::SendRaw(fake, "dump").value.size(), 1024u) << "the panel keeps its buffer";
}

TEST(Fields, NumbersAreWholeUnsignedAndWithinTheirField)
{
    using core::field::Number;
    // The message gives the limit in the base that was typed: 0x100 is above 0xFF, 256 is above
    // 255. -4294967295 would wrap to 1, so the sign itself is refused. +5 is refused too, although
    // ParseWholeNumber takes a plus sign.
    const struct {
        const char* text;
        uint32_t most;
        std::optional<uint32_t> value;
        const char* error; // a part of the message
    } cases[] = {
        {"0x10", 0xFF, 16u, ""},
        {"010", 0xFF, 8u, ""},
        {"255", 0xFF, 255u, ""},
        {"0x100", 0xFF, std::nullopt, "REG: 0x100 is above 0xFF"},
        {"256", 0xFF, std::nullopt, "REG: 256 is above 255"},
        {"-1", 0xFF, std::nullopt, "negative"},
        {"-4294967295", 0xFFFFFFFF, std::nullopt, "negative"},
        {"4294967296", 0xFFFFFFFF, std::nullopt, "above"},
        {"0x1FFFFFFFF", 0xFFFF, std::nullopt, "above 0xFFFF"},
        {"08", 0xFF, std::nullopt, "not a number"},
        {"12abc", 0xFF, std::nullopt, "not a number"},
        {"", 0xFF, std::nullopt, "not a number"},
        {"+5", 0xFF, std::nullopt, "not a number"},
    };
    for (const auto& c : cases) {
        const core::field::Read read = Number("REG", c.text, 0, c.most);
        EXPECT_EQ(read.value, c.value) << c.text;
        EXPECT_NE(read.error.find(c.error), std::string::npos) << c.text << ": " << read.error;
    }
    EXPECT_NE(Number("SIZE", "0", 1, 9).error.find("below 1"), std::string::npos);
    EXPECT_EQ(core::field::MaxRegister(0), 0u);
    EXPECT_EQ(core::field::MaxRegister(2), 0xFFFFu);
    EXPECT_EQ(core::field::MaxRegister(4), 0xFFFFFFFFu);
}

TEST(Fields, KilohertzBecomeHertzOfTheSignedField)
{
    using core::field::Kilohertz;
    EXPECT_EQ(Kilohertz("KHZ", "100000").value, 100000000u);
    EXPECT_EQ(Kilohertz("KHZ", "100000.5").value, 100000500u);
    EXPECT_EQ(Kilohertz("KHZ", "1e3").value, 1000000u);
    // The highest hertz a signed 32-bit field holds; one more, 2147483.648, is refused below.
    EXPECT_EQ(Kilohertz("KHZ", "2147483.647").value, 2147483647u);
    // 4344967.296 kilohertz is 4344967296 hertz, which would wrap past 32 bits to a plausible
    // 50000000. 1e400 is beyond the range of a double.
    for (const char* bad : {"2147483.648", "4344967.296", "-5", "nan", "inf", "", "1k", "1e400"})
        EXPECT_FALSE(Kilohertz("KHZ", bad).value) << bad;
    // The same hertz as the panel's conversion, so both send the same command.
    for (const char* text : {"100000", "12345.6789", "0.001", "810000"})
        EXPECT_EQ(static_cast<int32_t>(*Kilohertz("KHZ", text).value),
                  core::HertzFromKilohertzText(std::string_view(text)))
            << text;
}
