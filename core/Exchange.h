#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/DeviceLink.h"

namespace core {

// The message of a library call that did not succeed.
inline constexpr std::string_view kNotResponding = "MERAKO not responding";

// The answer buffer of one operation: 1,024 bytes, zero-filled once when the operation starts
// (when the buffer is made) and not cleared between its exchanges; each answer is written over
// the previous one from the first byte.
class CAnswerBuffer {
public:
    static constexpr int32_t kSize = 1024;

    char* Data() { return m_bytes.data(); }
    const char* Data() const { return m_bytes.data(); }
    // The answer: the bytes up to the first zero, never beyond the buffer.
    std::string_view Text() const;

private:
    std::array<char, kSize> m_bytes{};
};

// Exchanges one finished command text (8-bit, without its zero). True when the library
// returned exactly 1; any other result is a failure, reported by the caller as kNotResponding.
bool Exchange(IDeviceLink& link, std::string_view command, CAnswerBuffer& answer);

// The answer tests, case-sensitive substring searches: an acknowledgement holds "OK" anywhere,
// an answer with data holds "OK,".
bool AnswerHasOK(std::string_view answer);
bool AnswerHasData(std::string_view answer);

} // namespace core
