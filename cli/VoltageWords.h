#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "merako.h"

namespace cli {

// The words "merako voltage" takes, each with the level it names.
struct VoltageWord {
    std::string_view word;
    merako_voltage_level level;
};
inline constexpr VoltageWord kVoltageWords[] = {
    {"off", MERAKO_VOLTAGE_OFF},
    {"3.3", MERAKO_VOLTAGE_3V3},
    {"2.5", MERAKO_VOLTAGE_2V5},
    {"1.8", MERAKO_VOLTAGE_1V8},
};

// The level a word names, in any case ("OFF", "Off"); none for any other word.
constexpr std::optional<merako_voltage_level> VoltageFromWord(std::string_view word)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (const VoltageWord& entry : kVoltageWords) {
        bool same = entry.word.size() == word.size();
        for (std::size_t i = 0; same && i < word.size(); ++i)
            same = lower(word[i]) == entry.word[i];
        if (same)
            return entry.level;
    }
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
