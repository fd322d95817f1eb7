#include <gtest/gtest.h>

#include <string>

#include "core/TypedText.h"

// What a field gives the adapter: Latin-1 as it is, one "?" for each character beyond it,
// however many code units that character takes.
TEST(TypedText, CommandBytesAreLatin1WithOneQuestionMarkPerForeignCharacter)
{
    const struct {
        std::u16string typed;
        std::string sent;
    } cases[] = {
        {u"", ""},
        {u"hello\r\n", "hello\r\n"},
        {u"caf\u00e9 \u00ff", "caf\xe9 \xff"},
        {u"\u20ac\u0100", "??"},
        {u"a\U0001F600b", "a?b"},
        {std::u16string(u"x\xD800y", 3), "x?y"}, // a lone half of a pair is one character too
        {std::u16string(u"\0z", 2), std::string("\0z", 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::ToCommandBytes(c.typed), c.sent) << core::ToUtf8(c.typed);
}

TEST(TypedText, AnswersReadAsLatin1ByteForByte)
{
    std::string every;
    for (int b = 0; b < 256; ++b)
        every.push_back(static_cast<char>(b));
    const std::u16string text = core::FromLatin1(every);
    ASSERT_EQ(text.size(), 256u);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(text[static_cast<std::size_t>(b)], static_cast<char16_t>(b));
    EXPECT_EQ(core::ToCommandBytes(text), every) << "a Latin-1 answer goes back out unchanged";
}

TEST(TypedText, Utf8RoundTripsAndMalformedBytesBecomeReplacements)
{
    const std::u16string sample = u"Pin 0: \u00e9 \u20ac \U0001F600";
    EXPECT_EQ(core::FromUtf8(core::ToUtf8(sample)), sample);
    EXPECT_EQ(core::ToUtf8(u"\u00e9\u20ac\U0001F600"), "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");

    const struct {
        std::string bytes;
        std::u16string text;
    } malformed[] = {
        {"a\xff"
         "b",
         u"a\uFFFDb"},
        {"\xc3", u"\uFFFD"},             // cut short at the end
        {"\xc3z", u"\uFFFDz"},           // cut short by a plain character
        {"\xc0\xaf", u"\uFFFD"},         // an overlong form
        {"\xed\xa0\x80", u"\uFFFD"},     // a surrogate's code
        {"\xf4\x90\x80\x80", u"\uFFFD"}, // beyond U+10FFFF
    };
    for (const auto& c : malformed)
        EXPECT_EQ(core::FromUtf8(c.bytes), c.text) << c.bytes;
}
