/*
 * Passes one command text to a device link and reads the reply from a fixed buffer: Exchange fills
 * it, Text cuts it at the first zero, and the two answer tests search that view.
 */
#include "core/Exchange.h"

#include <cstring>

namespace core {

std::string_view CAnswerBuffer::Text() const
{
    const void* zero = std::memchr(m_bytes.data(), 0, m_bytes.size());
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - m_bytes.data())
             : m_bytes.size();
    // The view points into m_bytes, so it must not outlive the buffer or be kept across another
    // exchange.
    return std::string_view(m_bytes.data(), length);
}

bool Exchange(IDeviceLink& link, std::string_view command, CAnswerBuffer& answer)
{
    // The library takes a zero-terminated text.
    const std::string sent(command);
    return link.SendCommand(sent.c_str(), answer.Data(), CAnswerBuffer::kSize) == 1;
}

bool AnswerHasOK(std::string_view answer)
{
    return answer.find("OK") != std::string_view::npos;
}
bool AnswerHasData(std::string_view answer)
{
    return answer.find("OK,") != std::string_view::npos;
}

} // namespace core
