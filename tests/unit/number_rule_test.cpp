/*
 * Runs tables of text through ParseNumber and ParseAnswerValues and compares the unsigned 32-bit
 * results. ParseNumber is tried on narrow text and on QString, which must agree; ParseAnswerValues
 * splits a device answer into a list whose items follow the same number rules. Bad input is
 * expected to give 0 or an empty list.
 */
#include <QLocale>
#include <QString>
#include <clocale>
#include <gtest/gtest.h>

#include "device/NumberRule.h"

using device::ParseAnswerValues;
using device::ParseNumber;

TEST(NumberRule, ReadsTextAsTheInputFieldsDo)
{
    // A leading 0x selects hexadecimal and a leading 0 octal, so "0777" is 7*64 + 7*8 + 7 = 511
    // and "08" stops at the 8 with 0. A minus wraps modulo 2^32: "-42" gives 4294967296 - 42 =
    // 4294967254. Magnitudes beyond 32 bits give 4294967295, with or without a minus.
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
        EXPECT_EQ(ParseNumber(QString::fromLatin1(c.text)), c.value)
            << '"' << c.text << "\" as field text";
    }
}

TEST(NumberRule, WideTextStopsAtTheFirstCharacterThatIsNoDigit)
{
    EXPECT_EQ(ParseNumber(QString::fromUtf8("12\u0663")), 12u)
        << "a non-ASCII digit is not a digit";
    EXPECT_EQ(ParseNumber(QString::fromUtf8("\u00a012")), 0u)
        << "no-break space is not white space";
    EXPECT_EQ(ParseNumber(QString::fromUtf8("\u20ac5")), 0u);
}

TEST(NumberRule, IgnoresTheLocale)
{
    // The name is copied into a string because a later setlocale call may overwrite the buffer it
    // returns.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // may be missing; then the C locale stays
    // German groups thousands with a point, so a locale-aware reading would give 1000.
    EXPECT_EQ(ParseNumber(QStringLiteral("1.000")), 1u);
    EXPECT_EQ(ParseNumber(QStringLiteral("1,5")), 1u);
    EXPECT_EQ(ParseNumber(std::string_view("0x1F")), 31u);
    // The C locale belongs to the whole process, so leaving it changed would affect later tests.
    std::setlocale(LC_ALL, previous.c_str());
    QLocale::setDefault(QLocale::c());
}

TEST(AnswerValues, OneValuePerCommaFromTheFirstOkComma)
{
    using V = std::vector<uint32_t>;
    // Without "OK," in exactly that case the list is empty, while a bare "OK," yields one 0. In
    // "OK,1 OK,2" the first item is "1 OK", read as 1, and the second is 2.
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
    // The loop builds "OK,1,1,..." with 2000 values, well past the limit, so the surplus must be
    // dropped.
    std::string answer = "OK";
    for (int i = 0; i < 2000; ++i)
        answer += ",1";
    const auto values = ParseAnswerValues(answer);
    EXPECT_EQ(values.size(), 1023u);
}
