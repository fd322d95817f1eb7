#pragma once
// The faults merako-sim can play for tests. Frames are counted from the start of the
// server over all connections, every request (hello included); each fault fires once, on
// the request after the given count, so the connection after it works again.
//
// --chaos SEED,RATE plays a fault chosen at random on a reply, at that rate, for as long as
// the server runs: a soak drives the library through all of them.
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>

namespace simserver {

enum class Fault {
    None,
    Drop,      // close the connection instead of replying (on a pty: go silent until hello)
    Garble,    // reply with the type byte garbled (lower case)
    Stall,     // never reply again on this connection (on a pty: until the next hello)
    Oversize,  // reply with a header whose length field is 0xFFFFFFFF, and nothing else
    Half,      // send the header and the first half of the payload, then stall
    Delay,     // reply late, but within the host's time-out
    Duplicate, // send the reply twice
    Late,      // reply after the host has given up on it
    // Send the reply again after the next request has arrived, in front of that one's reply:
    // only a tag tells the host that it is not the answer it waits for.
    LateDuplicate,
};

// The time-out a host gives a reply; a late reply comes after it.
inline constexpr std::chrono::milliseconds kHostTimeout{2000};

struct ChaosPlan {
    uint64_t seed = 0;
    double rate = 0; // 0: no chaos
};

struct FaultPlan {
    std::chrono::milliseconds delay{0}; // before every reply
    std::optional<uint64_t> dropAfter;
    std::optional<uint64_t> garbleAfter;
    std::optional<uint64_t> stallAfter;
    std::optional<uint64_t> oversizeAfter;
    std::optional<uint64_t> halfAfter;
    ChaosPlan chaos;
};

// What one reply gets: a fault, and how long to wait before it goes out.
struct FaultChoice {
    Fault fault = Fault::None;
    std::chrono::milliseconds wait{0};
};

class CFaults {
public:
    explicit CFaults(FaultPlan plan) : m_plan(plan), m_random(plan.chaos.seed) {}

    // Counts one request and says which fault, if any, its reply gets.
    FaultChoice Next()
    {
        const uint64_t seen = m_frames++;
        FaultChoice choice{Fault::None, m_plan.delay};
        if (Due(m_plan.dropAfter, seen))
            choice.fault = Fault::Drop;
        else if (Due(m_plan.garbleAfter, seen))
            choice.fault = Fault::Garble;
        else if (Due(m_plan.stallAfter, seen))
            choice.fault = Fault::Stall;
        else if (Due(m_plan.oversizeAfter, seen))
            choice.fault = Fault::Oversize;
        else if (Due(m_plan.halfAfter, seen))
            choice.fault = Fault::Half;
        else if (m_plan.chaos.rate > 0 && m_chance(m_random) < m_plan.chaos.rate)
            choice = Chaos();
        return choice;
    }

private:
    static bool Due(std::optional<uint64_t>& after, uint64_t seen)
    {
        if (!after || seen < *after)
            return false;
        after.reset();
        return true;
    }

    FaultChoice Chaos()
    {
        static constexpr Fault kFaults[] = {Fault::Drop,      Fault::Garble, Fault::Stall,
                                            Fault::Oversize,  Fault::Half,   Fault::Delay,
                                            Fault::Duplicate, Fault::Late,   Fault::LateDuplicate};
        std::uniform_int_distribution<std::size_t> pick(0, std::size(kFaults) - 1);
        FaultChoice choice{kFaults[pick(m_random)], m_plan.delay};
        using std::chrono::milliseconds;
        if (choice.fault == Fault::Delay) {
            // Well inside the host's time-out: the call must still succeed.
            choice.wait += milliseconds(std::uniform_int_distribution<int>(10, 500)(m_random));
        } else if (choice.fault == Fault::Late) {
            choice.wait +=
                kHostTimeout + milliseconds(std::uniform_int_distribution<int>(100, 600)(m_random));
        }
        return choice;
    }

    FaultPlan m_plan;
    uint64_t m_frames = 0;
    std::mt19937_64 m_random;
    std::uniform_real_distribution<double> m_chance{0.0, 1.0};
};

} // namespace simserver
