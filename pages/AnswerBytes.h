#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pages {

// The values of a data answer as the I2C and SPI pages keep them: the low 8 bits of each value,
// one byte per value in answer order, in a zero-filled buffer of 1,024 bytes. An answer gives at
// most 1,023 values, so every value has its byte.
struct CAnswerBytes {
    std::array<uint8_t, 1024> bytes{};
    uint32_t count = 0;
};

CAnswerBytes AnswerBytes(std::string_view answer);

} // namespace pages
