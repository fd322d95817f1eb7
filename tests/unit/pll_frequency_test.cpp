#include <gtest/gtest.h>

#include "device/NumberRule.h"

using device::HertzFromKilohertzText;
using device::KilohertzText;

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
        const QString typed = QString::fromUtf16(c.typed);
        EXPECT_EQ(HertzFromKilohertzText(typed), c.hertz) << '"' << typed.toStdString() << '"';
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
