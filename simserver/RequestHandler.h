#pragma once
// What merako-sim does with one request frame: the simulated adapter behind the wire
// protocol (versions 1 and 2 differ only in the framing). No I/O here; Session.h moves the
// bytes.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sim/SimulatedAdapter.h"
#include "wire/Frame.h"

namespace simserver {

struct Reply {
    wire::FrameType type;
    std::span<const uint8_t> payload; // valid until the next Handle
};

class CRequestHandler {
public:
    // helloReply: the text to answer a hello with, empty for the true "MERAKO/V mem=N" (a
    // test can make the server lie). resetOnHello: a fresh adapter at every hello, as the
    // in-process backend has at every open.
    CRequestHandler(std::string helloReply, bool resetOnHello);

    // request must have passed RequestRules(MemorySize()).
    Reply Handle(const wire::Frame& request);
    uint32_t MemorySize() const { return m_adapter->MemorySize(); }

private:
    Reply Text(wire::FrameType type, std::string text);

    std::unique_ptr<sim::CSimulatedAdapter> m_adapter;
    std::string m_helloReply;
    bool m_resetOnHello;
    std::string m_text;
    // The D payload. It only grows: a 32 MiB read is not zero-filled anew every time.
    std::vector<uint8_t> m_data;
};

} // namespace simserver
