#include "cli/Arguments.h"

#include "cli/Context.h"
#include "core/Fields.h"
#include "platform/Files.h"

namespace cli {

uint32_t Number(std::string_view argument, const std::string& text, uint32_t least, uint32_t most,
                std::string_view why)
{
    const core::field::Read read = core::field::Number(argument, text, least, most, why);
    if (!read.value)
        throw UsageError{read.error};
    return *read.value;
}

std::filesystem::path PathArgument(const std::string& text)
{
    return platform::PathFromUtf8(text);
}

} // namespace cli
