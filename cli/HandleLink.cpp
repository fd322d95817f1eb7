#include "cli/HandleLink.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace cli {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// merako_send's cause for an answer without "OK" that was empty (an answer without a
// line end is "adapter answered: " followed by it).
constexpr std::string_view kEmptyAnswerRefused = "adapter answered: ";

} // namespace

CHandleLink::CHandleLink() = default;

CHandleLink::~CHandleLink()
{
    merako_close(m_handle);
}

int32_t CHandleLink::OpenDevice()
{
    merako_close(m_handle);
    m_handle = nullptr;
    const merako_status status =
        merako_open(m_adapter.empty() ? nullptr : m_adapter.c_str(), &m_handle);
    m_unparsable = status == MERAKO_BAD_ARGUMENT;
    m_cause = status == MERAKO_OK ? std::string() : std::string(merako_last_error());
    return status == MERAKO_OK ? 1 : 0;
}

int32_t CHandleLink::CloseDevice()
{
    const bool open = m_handle != nullptr;
    merako_close(m_handle);
    m_handle = nullptr;
    m_cause.clear();
    return open ? 1 : 0;
}

bool CHandleLink::Opened()
{
    if (m_handle)
        return true;
    m_cause = "no adapter is open";
    return false;
}

int32_t CHandleLink::Result(merako_status status)
{
    m_cause = status == MERAKO_OK ? std::string() : std::string(merako_error(m_handle));
    return status == MERAKO_OK ? 1 : 0;
}

int32_t CHandleLink::SendCommand(const char* command, char* answer, int32_t size)
{
    if (!Opened())
        return 0;
    // Every command core forms ends with CR LF, which merako_send adds itself: the bytes on
    // the link are the same.
    std::string_view text(command ? command : "");
    if (!command || !answer || size <= 0 || !text.ends_with(kLineEnd)) {
        m_cause = "a command without its line end";
        return 0;
    }
    text.remove_suffix(kLineEnd.size());
    const std::string bare(text);
    m_answer.resize(MERAKO_ANSWER_SIZE);
    std::size_t length = 0;
    const merako_status status =
        merako_send(m_handle, bare.c_str(), m_answer.data(), m_answer.size(), &length);
    // An answer without "OK" is still an answer: judging it is the operation's part. A refusal
    // of the link itself (the adapter rejected the frame) carries no answer and another cause.
    const bool answered =
        status == MERAKO_OK ||
        (status == MERAKO_REFUSED && (length > 0 || merako_error(m_handle) == kEmptyAnswerRefused));
    if (!answered)
        return Result(status);
    // As MERAKOLIB's MERAKO_SendCommand: what fits size - 1 bytes, and a zero.
    const std::size_t kept = std::min<std::size_t>(length, static_cast<std::size_t>(size) - 1);
    std::memcpy(answer, m_answer.data(), kept);
    answer[kept] = '\0';
    m_cause.clear();
    return 1;
}

int32_t CHandleLink::GetBuffer(unsigned char* buffer, uint32_t count)
{
    if (!Opened())
        return 0;
    return Result(merako_mem_read(m_handle, 0, buffer, count));
}

int32_t CHandleLink::PutBuffer(unsigned char* buffer, uint32_t count)
{
    if (!Opened())
        return 0;
    return Result(merako_mem_write(m_handle, 0, buffer, count));
}

int32_t CHandleLink::SetVoltage(wire::Voltage voltage)
{
    if (!Opened())
        return 0;
    merako_voltage_level level = MERAKO_VOLTAGE_OFF;
    switch (voltage) {
    case wire::Voltage::Off:
        level = MERAKO_VOLTAGE_OFF;
        break;
    case wire::Voltage::V3_3:
        level = MERAKO_VOLTAGE_3V3;
        break;
    case wire::Voltage::V2_5:
        level = MERAKO_VOLTAGE_2V5;
        break;
    case wire::Voltage::V1_8:
        level = MERAKO_VOLTAGE_1V8;
        break;
    }
    return Result(merako_voltage(m_handle, level));
}

} // namespace cli
