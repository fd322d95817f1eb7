#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/Voltage.h"

namespace cli {

// The words "merako voltage" takes, each with the level it names.
struct VoltageWord {
    std::string_view word;
    wire::Voltage voltage;
};
inline constexpr VoltageWord kVoltageWords[] = {
    {"off", wire::Voltage::Off},
    {"3.3", wire::Voltage::V3_3},
    {"2.5", wire::Voltage::V2_5},
    {"1.8", wire::Voltage::V1_8},
};

// The level a word names; none for any other word.
constexpr std::optional<wire::Voltage> VoltageFromWord(std::string_view word)
{
    for (const VoltageWord& entry : kVoltageWords)
        if (entry.word == word)
            return entry.voltage;
    return std::nullopt;
}

// The words, in the order the help lists them.
inline std::vector<std::string> VoltageWordList()
{
    std::vector<std::string> words;
    for (const VoltageWord& entry : kVoltageWords)
        words.emplace_back(entry.word);
    return words;
}

} // namespace cli
