#pragma once
// The faults merako-sim can play for tests. Frames are counted from the start of the
// server over all connections, every request (hello included); each fault fires once, on
// the request after the given count, so the connection after it works again.
#include <chrono>
#include <cstdint>
#include <optional>

namespace simserver {

enum class Fault {
    None,
    Drop,     // close the connection instead of replying (on a pty: go silent until hello)
    Garble,   // reply with the type byte garbled (lower case)
    Stall,    // never reply again on this connection (on a pty: until the next hello)
    Oversize, // reply with a header whose length field is 0xFFFFFFFF, and nothing else
    Half,     // send the header and the first half of the payload, then stall
};

struct FaultPlan {
    std::chrono::milliseconds delay{0}; // before every reply
    std::optional<uint64_t> dropAfter;
    std::optional<uint64_t> garbleAfter;
    std::optional<uint64_t> stallAfter;
    std::optional<uint64_t> oversizeAfter;
    std::optional<uint64_t> halfAfter;
};

class CFaults {
public:
    explicit CFaults(FaultPlan plan) : m_plan(plan) {}

    std::chrono::milliseconds Delay() const { return m_plan.delay; }

    // Counts one request and says which fault, if any, its reply gets.
    Fault Next()
    {
        const uint64_t seen = m_frames++;
        if (Due(m_plan.dropAfter, seen))
            return Fault::Drop;
        if (Due(m_plan.garbleAfter, seen))
            return Fault::Garble;
        if (Due(m_plan.stallAfter, seen))
            return Fault::Stall;
        if (Due(m_plan.oversizeAfter, seen))
            return Fault::Oversize;
        if (Due(m_plan.halfAfter, seen))
            return Fault::Half;
        return Fault::None;
    }

private:
    static bool Due(std::optional<uint64_t>& after, uint64_t seen)
    {
        if (!after || seen < *after)
            return false;
        after.reset();
        return true;
    }

    FaultPlan m_plan;
    uint64_t m_frames = 0;
};

} // namespace simserver
