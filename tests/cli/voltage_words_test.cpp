/*
 * Pins down which voltage words are accepted, and checks that the word list and the table behind
 * it cover the same four levels.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/VoltageWords.h"

// The words "merako voltage" takes, in any case; scripts depend on them.
TEST(VoltageWords, EachWordNamesItsLevelInAnyCase)
{
    // Apart from letter case the match is exact: a unit, a leading space or a shortened word gives
    // no level.
    const struct {
        const char* word;
        std::optional<merako_voltage_level> level;
    } words[] = {
        {"off", MERAKO_VOLTAGE_OFF}, {"OFF", MERAKO_VOLTAGE_OFF}, {"Off", MERAKO_VOLTAGE_OFF},
        {"3.3", MERAKO_VOLTAGE_3V3}, {"2.5", MERAKO_VOLTAGE_2V5}, {"1.8", MERAKO_VOLTAGE_1V8},
        {"3.3V", std::nullopt},      {"3V3", std::nullopt},       {"1", std::nullopt},
        {"", std::nullopt},          {" off", std::nullopt},      {"of", std::nullopt},
    };
    for (const auto& w : words)
        EXPECT_EQ(cli::VoltageFromWord(w.word), w.level) << '"' << w.word << '"';
}

TEST(VoltageWords, TheListNamesEveryLevelOnceInTheHelpsOrder)
{
    EXPECT_EQ(cli::VoltageWordList(), (std::vector<std::string>{"off", "3.3", "2.5", "1.8"}));
    for (const merako_voltage_level level :
         {MERAKO_VOLTAGE_OFF, MERAKO_VOLTAGE_3V3, MERAKO_VOLTAGE_2V5, MERAKO_VOLTAGE_1V8}) {
        int named = 0;
        // Adds one per matching row, so a missing level gives 0 and a duplicated one 2, and both
        // fail.
        for (const cli::VoltageWord& entry : cli::kVoltageWords)
            named += entry.level == level;
        EXPECT_EQ(named, 1);
    }
}
