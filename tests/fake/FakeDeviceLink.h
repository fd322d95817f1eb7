#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/DeviceLink.h"
#include "wire/Voltage.h"

namespace testing_support {

// A scripted adapter for tests: records every call with its command text and data, and plays
// back the results and answers a test has queued.
class CFakeDeviceLink final : public core::IDeviceLink {
public:
    struct Call {
        Call() = default;
        explicit Call(std::string callName) : name(std::move(callName)) {}

        std::string name;          // "OpenDevice", "SendCommand", "GetBuffer", "PutBuffer", ...
        std::string command;       // SendCommand: the bytes sent up to (without) the zero
        int32_t size = 0;          // SendCommand: the size argument
        uint32_t count = 0;        // GetBuffer, PutBuffer: the byte count
        std::vector<uint8_t> data; // PutBuffer: the count bytes
        bool zeroTail = false;     // PutBuffer: the 128 bytes behind the data were all zero
        std::optional<wire::Voltage> voltage; // SetVoltage: the level asked for
    };

    struct Reply {
        int32_t result = 1;
        std::string answer;    // copied into the buffer with a zero behind it (if it fits)
        bool terminate = true; // false: the answer's bytes only, no zero written
    };

    // Answers played back in order by SendCommand; when none is queued, defaultReply is used.
    void QueueAnswer(std::string answer, int32_t result = 1);
    void QueueFailure(int32_t result = 0);
    void QueueReply(Reply reply);
    Reply defaultReply{1, "OK\r\n", true};

    int32_t openResult = 1;
    int32_t getBufferResult = 1;
    int32_t putBufferResult = 1;
    int32_t voltageResult = 1;
    // GetBuffer copies from here (zero bytes beyond its end).
    std::vector<uint8_t> memory;

    std::vector<Call> calls;
    std::function<void(const Call&)> onCall;

    // The command texts sent, in order.
    std::vector<std::string> Commands() const;
    int Count(const std::string& name) const;

    int32_t OpenDevice() override;
    int32_t CloseDevice() override;
    int32_t SendCommand(const char* command, char* answer, int32_t size) override;
    int32_t GetBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t PutBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t SetVoltage(wire::Voltage voltage) override;

private:
    int32_t Record(Call call, int32_t result);
    std::deque<Reply> m_replies;
};

} // namespace testing_support
