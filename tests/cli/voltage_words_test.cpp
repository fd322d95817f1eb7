#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/VoltageWords.h"

using wire::Voltage;

// The words "merako voltage" takes, both ways; scripts depend on them.
TEST(VoltageWords, EachWordNamesItsLevel)
{
    const struct {
        const char* word;
        std::optional<Voltage> voltage;
    } words[] = {
        {"off", Voltage::Off},  {"3.3", Voltage::V3_3}, {"2.5", Voltage::V2_5},
        {"1.8", Voltage::V1_8}, {"OFF", std::nullopt},  {"3.3V", std::nullopt},
        {"3V3", std::nullopt},  {"1", std::nullopt},    {"", std::nullopt},
        {" off", std::nullopt},
    };
    for (const auto& w : words)
        EXPECT_EQ(cli::VoltageFromWord(w.word), w.voltage) << '"' << w.word << '"';
}

TEST(VoltageWords, TheListNamesEveryLevelOnceInTheHelpsOrder)
{
    EXPECT_EQ(cli::VoltageWordList(), (std::vector<std::string>{"off", "3.3", "2.5", "1.8"}));
    for (Voltage voltage : wire::kVoltages) {
        int named = 0;
        for (const cli::VoltageWord& entry : cli::kVoltageWords)
            named += entry.voltage == voltage;
        EXPECT_EQ(named, 1);
    }
}
