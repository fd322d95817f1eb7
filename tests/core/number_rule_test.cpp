// The number rule in one place: the fields' reader (number_rule), the Memory page's size field,
// the PLL page's kilohertz, the answers' values and the scripts' whole numbers.
#include <clocale>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/NumberRule.h"
#include "core/TypedText.h"

using core::HertzFromKilohertzText;
using core::KilohertzText;
using core::ParseAnswerValues;
using core::ParseNumber;

TEST(NumberRule, ReadsTextAsTheInputFieldsDo)
{
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"0", 0},
        {"42", 42},
        {"  \t\n42", 42},
        {"+42", 42},
        {"-1", 4294967295u},
        {"-42", 4294967254u},
        {"--1", 0},
        {"+-1", 0},
        {"- 1", 0},
        {"0x5D", 0x5D},
        {"0X5d", 0x5D},
        {"0x", 0},
        {"0xg", 0},
        {"-0x10", 4294967280u},
        {"010", 8},
        {"08", 0},
        {"0777", 511},
        {"12abc", 12},
        {"1 2", 1},
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},
        {"-4294967296", 4294967295u},
        {"99999999999999999999999", 4294967295u},
        {"0xFFFFFFFF", 4294967295u},
        {"0x100000000", 4294967295u},
        {"0xFFFFFFFFF", 4294967295u},
        {"1.5", 1},
        {"1,000", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseNumber(std::string_view(c.text)), c.value) << '"' << c.text << '"';
        EXPECT_EQ(ParseNumber(core::FromLatin1(c.text)), c.value)
            << '"' << c.text << "\" as field text";
    }
}

TEST(NumberRule, WideTextStopsAtTheFirstCharacterThatIsNoDigit)
{
    EXPECT_EQ(ParseNumber(std::u16string_view(u"12\u0663")), 12u)
        << "a non-ASCII digit is not a digit";
    EXPECT_EQ(ParseNumber(std::u16string_view(u"\u00a012")), 0u)
        << "no-break space is not white space";
    EXPECT_EQ(ParseNumber(std::u16string_view(u"\u20ac5")), 0u);
}

TEST(NumberRule, IgnoresTheLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // may be missing; then the C locale stays
    EXPECT_EQ(ParseNumber(std::u16string_view(u"1.000")), 1u);
    EXPECT_EQ(ParseNumber(std::u16string_view(u"1,5")), 1u);
    EXPECT_EQ(ParseNumber(std::string_view("0x1F")), 31u);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(AnswerValues, OneValuePerCommaFromTheFirstOkComma)
{
    using V = std::vector<uint32_t>;
    const struct {
        std::string answer;
        V values;
    } cases[] = {
        {"OK,0x12,7\r\n", {0x12, 7}},
        {"OK,1,2,3", {1, 2, 3}},
        {"OK,", {0}},
        {"OK,\r\n", {0}},
        {"OK,abc", {0}},
        {"OK,1,2,", {1, 2, 0}},
        {"OK,1,,2", {1, 0, 2}},
        {"OK,010,08", {8, 0}},
        {"OK,-1", {4294967295u}},
        {"OK,4294967296", {4294967295u}},
        {"xxOK,5", {5}},
        {"ERR,1,OK,5,6", {5, 6}},
        {"OK,1 OK,2", {1, 2}},
        {"OK", {}},
        {"ok,1", {}},
        {"O K,1", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseAnswerValues(c.answer), c.values) << c.answer;
}

TEST(AnswerValues, NeverMoreThan1023Values)
{
    std::string answer = "OK";
    for (int i = 0; i < 2000; ++i)
        answer += ",1";
    const auto values = ParseAnswerValues(answer);
    EXPECT_EQ(values.size(), 1023u);
}

// The Memory page's size field is decimal only and clamps, unlike the number rule of the other
// fields: "0x10" is 0 and "010" is 10.
TEST(ParseSizeText, DecimalWithClampingThenUnsigned)
{
    const struct {
        const char* text;
        uint32_t size;
    } cases[] = {
        {"1024", 1024},
        {"12abc", 12},
        {"", 0},
        {"abc", 0},
        {"  \t 7", 7},
        {"+5", 5},
        {"-0", 0},
        {"- 5", 0},
        {"--5", 0},
        {"0x10", 0},
        {"010", 10},
        {"1 000", 1},
        {"-1", 4'294'967'295u},
        {"-2", 4'294'967'294u},
        {"2147483647", 2'147'483'647u},
        {"2147483648", 2'147'483'647u},
        {"4294967295", 2'147'483'647u},
        {"99999999999999999999999999", 2'147'483'647u},
        {"-2147483648", 2'147'483'648u},
        {"-2147483649", 2'147'483'648u},
        {"-99999999999999999999999999", 2'147'483'648u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::ParseSizeText(core::FromLatin1(c.text)), c.size) << '"' << c.text << '"';
}

TEST(ParseSizeText, OnlyAsciiDigitsCount)
{
    // Arabic-Indic digits and full-width digits are not decimal digits of this rule.
    EXPECT_EQ(core::ParseSizeText(u"\u0661\u0662"), 0u);
    EXPECT_EQ(core::ParseSizeText(u"3\uff14"), 3u);
}

TEST(PllFrequency, KilohertzTextToHertz)
{
    const struct {
        const char16_t* typed;
        int32_t hertz;
    } cases[] = {
        // Decimal, with sign, white space, exponent, and text behind the number.
        {u"0.5", 500},
        {u"-5", -5000},
        {u"0.0004", 0},
        {u"-0.0004", 0},
        {u"1e3", 1000000},
        {u"2E-3", 2},
        {u"1e", 1000},
        {u"1e+", 1000},
        {u"5.", 5000},
        {u".5", 500},
        {u"\t +100000", 100000000},
        {u"100000kHz", 100000000},
        {u"12,5", 12000},
        {u"12\u00a0", 12000},
        // Hexadecimal with point and power-of-two exponent.
        {u"0x10", 16000},
        {u"-0x10", -16000},
        {u"0x1.8p1", 3000},
        {u"0X1P-1", 500},
        {u"0x.8", 500},
        {u"0x", 0},
        {u"0xg", 0},
        {u"0xinf", 0},
        // Infinity and not-a-number have no hertz.
        {u"inf", 0},
        {u"-Infinity", 0},
        {u"nan", 0},
        {u"NaN(42)", 0},
        // No number at all.
        {u"", 0},
        {u"abc", 0},
        {u".", 0},
        {u"-", 0},
        {u"\uff11\uff12", 0},
        // Whole hertz typed with more than seven significant digits go out exactly, also where
        // reading the kilohertz into a double first would land just below the hertz.
        {u"123456.789", 123456789},
        {u"528080.433", 528080433},
        {u"1.005", 1005},
        {u"810000.000", 810000000},
        {u"10000.001", 10000001},
        // Beyond 32 bits only the low 32 bits go out, as a signed number.
        {u"2147483.648", -2147483648},
        {u"4294967.297", 1},
        {u"5000000", 705032704},
        {u"-5000000", -705032704},
        {u"9e15", -494665728},
        {u"-9e15", 494665728},
        // Beyond 64 bits, or beyond a double, nothing is left to send.
        {u"1e16", 0},
        {u"-1e16", 0},
        {u"1e999", 0},
        {u"1e-999", 0},
        {u"0x1p99999", 0},
    };
    for (const auto& c : cases) {
        const std::u16string_view typed = c.typed;
        EXPECT_EQ(HertzFromKilohertzText(typed), c.hertz) << '"' << core::ToUtf8(typed) << '"';
    }
}

TEST(PllFrequency, HertzToKilohertzTextKeepsEveryDigit)
{
    const struct {
        uint32_t hertz;
        const char* shown;
    } cases[] = {
        {0, "0.000"},
        {1, "0.001"},
        {12345, "12.345"},
        {100000000, "100000.000"},
        // A single-precision division would show 123456.792 and 4294967.5.
        {123456789, "123456.789"},
        {810000001, "810000.001"},
        {4294967295u, "4294967.295"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KilohertzText(c.hertz), c.shown) << c.hertz;
}

TEST(PllFrequency, EveryWholeHertzShownReadsBackAsTheSameHertz)
{
    // What Get shows, Set sends back unchanged, across the adapter's range and beyond it.
    for (uint32_t hertz = 0; hertz <= 0x7fffffffu - 999983u; hertz += 999983u)
        ASSERT_EQ(HertzFromKilohertzText(KilohertzText(hertz)), static_cast<int32_t>(hertz))
            << hertz;
    for (uint32_t hertz : {10000000u, 810000000u, 528080433u, 2147483647u})
        EXPECT_EQ(HertzFromKilohertzText(KilohertzText(hertz)), static_cast<int32_t>(hertz))
            << hertz;
}

// Scripts get the panel's bases, but a typo must be an error instead of a 0 sent to the adapter.
TEST(ParseWholeNumber, BasesOfThePanelAndNothingElse)
{
    const struct {
        const char* text;
        std::optional<uint32_t> value;
    } cases[] = {
        {"0", 0u},
        {"93", 93u},
        {"0x5D", 0x5Du},
        {"0X5d", 0x5Du},
        {"010", 8u},
        {"-1", 4294967295u},
        {"+7", 7u},
        {"4294967295", 4294967295u},
        {"0xFFFFFFFF", 4294967295u},
        {"4294967296", std::nullopt},
        {"", std::nullopt},
        {"x", std::nullopt},
        {"0x", std::nullopt},
        {"08", std::nullopt},
        {"12abc", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"-", std::nullopt},
        {"0x1g", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::ParseWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseWholeNumber, AgreesWithThePanelRuleOnEveryNumberItTakes)
{
    for (const char* text : {"0x5D", "017", "255", "-3", "0", "0xffffffff"})
        EXPECT_EQ(core::ParseWholeNumber(text), core::ParseNumber(std::string_view(text))) << text;
}
