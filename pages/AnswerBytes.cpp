/*
 * Packs the values parsed from a text answer into a fixed byte array.
 */
#include "pages/AnswerBytes.h"

#include "device/NumberRule.h"

namespace pages {

// The loop below appends without a bounds check and relies on this limit.
static_assert(device::kMaxAnswerValues <= std::tuple_size_v<decltype(CAnswerBytes::bytes)>);

CAnswerBytes AnswerBytes(std::string_view answer)
{
    CAnswerBytes out;
    for (const uint32_t value : device::ParseAnswerValues(answer))
        out.bytes[out.count++] = static_cast<uint8_t>(value & 0xFFu);
    return out;
}

} // namespace pages
