/*
 * Stands in for the adapter by script. The link methods each build a Call, do their canned work
 * and finish in Record, which logs the call, tells the onCall hook and hands back the preset
 * result. SendCommand takes the oldest queued reply and falls back to defaultReply once the queue
 * is empty, so replies must be queued before the command that is to get them.
 */
#include "tests/fake/FakeDeviceLink.h"

#include <algorithm>
#include <cstring>

namespace testing_support {

void CFakeDeviceLink::QueueAnswer(std::string answer, int32_t result)
{
    m_replies.push_back({result, std::move(answer), true});
}
void CFakeDeviceLink::QueueFailure(int32_t result)
{
    m_replies.push_back({result, {}, true});
}
void CFakeDeviceLink::QueueReply(Reply reply)
{
    m_replies.push_back(std::move(reply));
}

std::vector<std::string> CFakeDeviceLink::Commands() const
{
    std::vector<std::string> out;
    for (const Call& call : calls)
        if (call.name == "SendCommand")
            out.push_back(call.command);
    return out;
}

int CFakeDeviceLink::Count(const std::string& name) const
{
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
}

int32_t CFakeDeviceLink::Record(Call call, int32_t result)
{
    calls.push_back(std::move(call));
    // Runs after the log entry is stored and any output buffer is filled, so a reply queued by the
    // hook serves the next command, not this one. The reference points into calls and lasts only
    // until another call is recorded.
    if (onCall)
        onCall(calls.back());
    return result;
}

int32_t CFakeDeviceLink::OpenDevice()
{
    return Record(Call("OpenDevice"), openResult);
}
int32_t CFakeDeviceLink::CloseDevice()
{
    return Record(Call("CloseDevice"), 1);
}

int32_t CFakeDeviceLink::SendCommand(const char* command, char* answer, int32_t size)
{
    Call call("SendCommand");
    call.command = command ? command : "";
    call.size = size;
    Reply reply = defaultReply;
    if (!m_replies.empty()) {
        reply = std::move(m_replies.front());
        m_replies.pop_front();
    }
    // A result other than 1 leaves the caller's buffer untouched.
    if (reply.result == 1 && answer && size > 0) {
        const std::size_t room = static_cast<std::size_t>(size);
        const std::size_t n = std::min(reply.answer.size(), room);
        std::memcpy(answer, reply.answer.data(), n);
        // The four bytes of "OK\r\n" get their zero at index 4 if size is 5; with size 4 they fill
        // the buffer and no zero is written.
        if (reply.terminate && n < room)
            answer[n] = '\0';
    }
    return Record(std::move(call), reply.result);
}

int32_t CFakeDeviceLink::GetBuffer(unsigned char* buffer, uint32_t count)
{
    Call call("GetBuffer");
    call.count = count;
    if (getBufferResult == 1) {
        const std::size_t have = std::min<std::size_t>(memory.size(), count);
        // An empty memory may have a null data pointer, which memcpy must not get even for zero
        // bytes.
        if (have)
            std::memcpy(buffer, memory.data(), have);
        if (count > have)
            std::memset(buffer + have, 0, count - have);
    }
    return Record(std::move(call), getBufferResult);
}

int32_t CFakeDeviceLink::PutBuffer(unsigned char* buffer, uint32_t count)
{
    Call call("PutBuffer");
    call.count = count;
    call.data.assign(buffer, buffer + count);
    // Reads 128 bytes past count, so the caller's buffer must be at least count + 128 bytes long.
    call.zeroTail =
        std::all_of(buffer + count, buffer + count + 128, [](unsigned char b) { return b == 0; });
    return Record(std::move(call), putBufferResult);
}

int32_t CFakeDeviceLink::SetVoltage(wire::Voltage voltage)
{
    Call call("SetVoltage");
    call.voltage = voltage;
    return Record(std::move(call), voltageResult);
}

} // namespace testing_support
