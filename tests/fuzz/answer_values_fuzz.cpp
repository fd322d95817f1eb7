// Answers come from outside the program: any bytes up to the buffer's size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/NumberRule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const auto values = core::ParseAnswerValues(answer);
    if (values.size() > core::kMaxAnswerValues)
        __builtin_trap();
    if (!values.empty() && answer.find("OK,") == std::string_view::npos)
        __builtin_trap();
    return 0;
}
