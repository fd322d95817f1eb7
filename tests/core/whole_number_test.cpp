/*
 * Checks the strict number reader for scripts: it takes decimal, octal and hexadecimal text with
 * an optional sign, gives no value for typos, blanks or overflow, and agrees with the panel's rule
 * on a sample of valid numbers.
 */
#include <gtest/gtest.h>
#include <optional>

#include "core/NumberRule.h"

// Scripts get the panel's bases, but a typo must be an error instead of a 0 sent to the adapter.
TEST(ParseWholeNumber, BasesOfThePanelAndNothingElse)
{
    // -1 wraps to 4294967295, but 4294967296 is refused rather than wrapped.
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
    // 017 is octal and must be 15 in both.
    for (const char* text : {"0x5D", "017", "255", "-3", "0", "0xffffffff"})
        EXPECT_EQ(core::ParseWholeNumber(text), core::ParseNumber(std::string_view(text))) << text;
}
