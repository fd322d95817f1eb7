#include <QString>
#include <gtest/gtest.h>

#include "device/NumberRule.h"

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
        EXPECT_EQ(device::ParseSizeText(QString::fromLatin1(c.text)), c.size)
            << '"' << c.text << '"';
}

TEST(ParseSizeText, OnlyAsciiDigitsCount)
{
    // Arabic-Indic digits and full-width digits are not decimal digits of this rule.
    EXPECT_EQ(device::ParseSizeText(QString::fromUtf8("\u0661\u0662")), 0u);
    EXPECT_EQ(device::ParseSizeText(QString::fromUtf8("3\uff14")), 3u);
}
