// The wire backend over a scripted in-memory stream: what the peer sends, and when, is set
// per request, with short time-outs, so that the framing and deadline cases run in
// milliseconds. One request, one reply: bytes nobody asked for are never taken as an
// answer; every call ends by its deadline; a peer that has gone is reached again at once.
// A stalled test thread must not change an outcome: a gap between chunks is measured against
// the scripted arrival times, a reply that must come "between two calls" is held back until
// the test lets it go, and a bound on how long a call took is set far from what it tells
// apart (a deadline of seconds against a time-out of 100 ms).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <string>
#include <thread>
#include <vector>

#include "merakolib/Device.h"
#include "merakolib/StreamLink.h"
#include "merakolib/WireBackend.h"
#include "platform/Sockets.h"
#include "tests/lib/support/ScriptedPeer.h"
#include "tests/lib/support/SimProcess.h"
#include "wire/Frame.h"

namespace {

using namespace std::chrono_literals;
using merakolib::Status;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kMemory = 32u * 1024u * 1024u;

// One piece of what the peer sends, `after` the request it answers has been written; or
// the end of the stream.
struct Chunk {
    std::chrono::milliseconds after;
    std::vector<uint8_t> bytes;
    bool end = false;
    // Held back, whatever its time, until the test calls Script::Release(): the bytes arrive
    // between two calls however slowly the first one ran.
    bool held = false;
};

std::vector<uint8_t> Frame(wire::FrameType type, std::string_view payload)
{
    return wire::EncodeFrame(type, payload);
}

std::vector<uint8_t> Answer(std::string_view text)
{
    return Frame(wire::FrameType::Answer, text);
}

// One request as the peer read it.
struct Request {
    wire::FrameType type;
    uint16_t tag; // version 2
    std::string payload;
};

// What the test sees of the stream: the scripted replies it queues and what the backend did.
struct Script {
    std::deque<std::vector<Chunk>> replies; // one list of chunks per request, hello aside
    int opens = 0;
    std::vector<std::vector<uint8_t>> written;
    int staleHellos = 0; // hellos answered with a stale hello reply in front of their own
    // The peer's version: 1 answers every hello as version 1; 2 answers each hello in the
    // version it offers. refusesV2: a version 1 adapter that turns "MERAKO/2" down.
    int version = 1;
    bool refusesV2 = false;
    // When set, it answers every request but a hello instead of the queued replies. Such a
    // peer works one request at a time: its chunks for a request come after all the
    // chunks it sent before.
    std::function<std::vector<Chunk>(const Request&)> responder;
    // Lets the held chunks arrive.
    void Release() { released = true; }
    bool released = false;
};

// The peer answers every hello at once by itself; every other request takes the next
// scripted reply (none left: silence). A reconnect forgets what the old connection had.
class CScriptedLink final : public merakolib::CStreamLink {
public:
    explicit CScriptedLink(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    Status Open() override
    {
        ++m_script->opens;
        m_arrivals.clear();
        m_inbox.clear();
        m_ended = false;
        m_open = true;
        m_version = 1;
        return Status::Ok;
    }

    void Close() override { m_open = false; }

    Status Write(std::span<const uint8_t> first, std::span<const uint8_t> second,
                 std::chrono::milliseconds, Clock::time_point) override
    {
        if (!m_open)
            return Status::PeerClosed;
        Deliver();
        if (m_ended)
            return Status::PeerClosed;
        std::vector<uint8_t> bytes(first.begin(), first.end());
        bytes.insert(bytes.end(), second.begin(), second.end());
        m_script->written.push_back(bytes);
        const auto now = Clock::now();
        if (bytes[0] == static_cast<uint8_t>(wire::FrameType::Hello)) {
            const std::string_view offer =
                wire::AsText(std::span(bytes).subspan(wire::kHeaderSize));
            if (offer == wire::kHelloRequestV2 && m_script->refusesV2) {
                m_arrivals.push_back(
                    {now, {0ms, Frame(wire::FrameType::Error, "unsupported protocol version")}});
                return Status::Ok;
            }
            m_version = m_script->version > 1 ? wire::HelloVersion(offer) : 1;
            const auto hello =
                Frame(wire::FrameType::Hello, wire::FormatHelloReply(kMemory, m_version));
            if (m_script->staleHellos > 0) {
                --m_script->staleHellos;
                m_arrivals.push_back({now, {0ms, hello}});
            }
            m_arrivals.push_back({now, {0ms, hello}});
        } else if (m_script->responder) {
            const std::size_t head = m_version > 1 ? wire::kTaggedHeaderSize : wire::kHeaderSize;
            const Request request{
                static_cast<wire::FrameType>(bytes[0]),
                m_version > 1 ? wire::GetU16(bytes.data() + wire::kHeaderSize) : uint16_t{0},
                std::string(bytes.begin() + static_cast<long>(head), bytes.end())};
            auto at = std::max(now, m_busyUntil);
            for (Chunk& chunk : m_script->responder(request)) {
                at += chunk.after;
                m_arrivals.push_back({at, std::move(chunk)});
            }
            m_busyUntil = at;
        } else if (!m_script->replies.empty()) {
            for (Chunk& chunk : m_script->replies.front())
                m_arrivals.push_back({now + chunk.after, std::move(chunk)});
            m_script->replies.pop_front();
        }
        return Status::Ok;
    }

    Status ReadSome(std::span<uint8_t> into, std::chrono::milliseconds timeout,
                    std::size_t* got) override
    {
        *got = 0;
        const auto giveUp = Clock::now() + timeout;
        for (;;) {
            Deliver();
            if (!m_inbox.empty()) {
                *got = std::min(into.size(), m_inbox.size());
                std::memcpy(into.data(), m_inbox.data(), *got);
                m_inbox.erase(m_inbox.begin(), m_inbox.begin() + static_cast<long>(*got));
                return Status::Ok;
            }
            if (m_ended)
                return Status::PeerClosed;
            if (m_arrivals.empty() || m_arrivals.front().at > giveUp ||
                (m_arrivals.front().chunk.held && !m_script->released)) {
                std::this_thread::sleep_until(giveUp);
                return Status::TimedOut;
            }
            std::this_thread::sleep_until(m_arrivals.front().at);
        }
    }

    merakolib::LinkState Look() override
    {
        Deliver();
        if (!m_inbox.empty())
            return merakolib::LinkState::Pending;
        return m_ended || !m_open ? merakolib::LinkState::Closed : merakolib::LinkState::Quiet;
    }

private:
    struct Arrival {
        Clock::time_point at;
        Chunk chunk;
    };

    // Moves what has arrived by now into the inbox, in order.
    void Deliver()
    {
        const auto now = Clock::now();
        std::stable_sort(m_arrivals.begin(), m_arrivals.end(),
                         [](const Arrival& a, const Arrival& b) { return a.at < b.at; });
        while (!m_arrivals.empty() && m_arrivals.front().at <= now && !m_ended) {
            Chunk& chunk = m_arrivals.front().chunk;
            if (chunk.held && !m_script->released)
                break;
            m_inbox.insert(m_inbox.end(), chunk.bytes.begin(), chunk.bytes.end());
            m_ended = chunk.end;
            m_arrivals.pop_front();
        }
    }

    std::shared_ptr<Script> m_script;
    std::deque<Arrival> m_arrivals;
    std::vector<uint8_t> m_inbox;
    bool m_ended = false;
    bool m_open = false;
    int m_version = 1;             // of the connection's hello
    Clock::time_point m_busyUntil; // a responder's last chunk
};

// Short time-outs: 100 ms to the first byte and between chunks, 1 s for a whole call.
constexpr merakolib::WireTimeouts kShort{100ms, 1000ms, 1024 * 1024};

class WireBackend : public testing::Test {
protected:
    void Open(merakolib::WireTimeouts timeouts = kShort)
    {
        m_backend = std::make_unique<merakolib::CWireBackend>(
            std::make_unique<CScriptedLink>(m_script), timeouts);
        ASSERT_EQ(m_backend->Open(), Status::Ok);
    }

    Status Command(std::string_view text, std::string* answer = nullptr, double* took = nullptr)
    {
        char buffer[1024] = {};
        std::size_t length = 0;
        const auto start = Clock::now();
        const Status status = m_backend->SendCommand(text, buffer, sizeof buffer, &length);
        if (took)
            *took = std::chrono::duration<double>(Clock::now() - start).count();
        if (answer)
            answer->assign(buffer, length);
        return status;
    }

    void Reply(std::vector<Chunk> chunks) { m_script->replies.push_back(std::move(chunks)); }

    std::shared_ptr<Script> m_script = std::make_shared<Script>();
    std::unique_ptr<merakolib::CWireBackend> m_backend;
};

TEST_F(WireBackend, ASecondReplyArrivingLaterIsNeverTakenForTheNextAnswer)
{
    Open();
    Reply({{0ms, Answer("OK,first\r\n")}, {0ms, Answer("OK,first\r\n"), false, true}});
    Reply({{0ms, Answer("OK,second\r\n")}});
    std::string answer;
    EXPECT_EQ(Command("one", &answer), Status::Ok);
    EXPECT_EQ(answer, "OK,first\r\n");
    m_script->Release(); // the unasked copy is waiting now
    EXPECT_EQ(Command("two", &answer), Status::Ok);
    EXPECT_EQ(answer, "OK,second\r\n");
    EXPECT_EQ(m_script->opens, 2) << "out of step: a new connection and hello before the request";
}

TEST_F(WireBackend, BytesBehindALargeDataReplyFailTheCallAndTheNextOneStartsOver)
{
    Open();
    constexpr uint32_t kCount = 256 * 1024; // read straight into the caller's memory
    std::vector<uint8_t> data(kCount, 0xA5);
    auto reply = wire::EncodeFrame(wire::FrameType::Data, data);
    const auto tail = Answer("OK,stale\r\n");
    // At once behind the data, and after the read has ended (before the next call).
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "after the read" : "at once");
        m_script->released = false;
        const int opens = m_script->opens;
        if (!late) {
            auto both = reply;
            both.insert(both.end(), tail.begin(), tail.end());
            Reply({{0ms, both}});
        } else {
            Reply({{0ms, reply}, {0ms, tail, false, true}});
        }
        Reply({{0ms, Answer("OK,fresh\r\n")}});
        std::vector<uint8_t> out(kCount);
        const Status read = m_backend->ReadMemory(out.data(), kCount);
        m_script->Release();
        std::string answer;
        EXPECT_EQ(Command("next", &answer), Status::Ok);
        EXPECT_EQ(answer, "OK,fresh\r\n");
        if (!late) {
            EXPECT_EQ(read, Status::ProtocolError);
        } else {
            EXPECT_EQ(read, Status::Ok);
            EXPECT_EQ(out.back(), 0xA5);
        }
        EXPECT_EQ(m_script->opens, opens + 1);
    }
}

TEST_F(WireBackend, TrickledRepliesEndByTheCallDeadline)
{
    struct Case {
        const char* what;
        std::chrono::milliseconds firstByte;
        std::chrono::milliseconds gap;
        std::chrono::milliseconds deadline; // of the call
        Status expected;
        double atLeast, atMost; // seconds
    };
    // 102 bytes. Whether a gap is inside the 100 ms reply time-out is decided by the scripted
    // arrival times, so a stalled thread cannot change it; a deadline can only end a call
    // later on a loaded machine, so each upper bound is seconds away from its case.
    const std::string text = "OK,0123456789abcdefghijklmnopqrstuvwxyz"
                             "0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN\r\n";
    const Case cases[] = {
        // The reply time-out is re-armed per chunk: 102 chunks 10 ms apart outlast it.
        {"steady trickle inside the deadline", 0ms, 10ms, 30000ms, Status::Ok, 0.9, 20},
        // Each gap is inside the reply time-out, but the whole (9 s) is cut at the 1 s
        // deadline.
        {"trickle past the deadline", 0ms, 90ms, 1000ms, Status::TimedOut, 0.95, 6},
        // The reply time-out, not the 30 s deadline, ends these.
        {"silence", 300ms, 0ms, 30000ms, Status::TimedOut, 0.09, 20},
        {"a gap longer than the reply time-out", 0ms, 150ms, 30000ms, Status::TimedOut, 0.09, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_script = std::make_shared<Script>();
        Open({kShort.reply, c.deadline, kShort.floorBytesPerSecond});
        const auto frame = Answer(text);
        std::vector<Chunk> chunks;
        for (std::size_t i = 0; i < frame.size(); ++i)
            chunks.push_back({c.firstByte + c.gap * static_cast<int>(i), {frame[i]}});
        Reply(std::move(chunks));
        Reply({{0ms, Answer("OK,after\r\n")}});
        std::string answer;
        double took = 0;
        EXPECT_EQ(Command("slow", &answer, &took), c.expected);
        EXPECT_GE(took, c.atLeast);
        EXPECT_LE(took, c.atMost);
        if (c.expected == Status::Ok) {
            EXPECT_EQ(answer, text);
        }
        EXPECT_EQ(Command("next", &answer), Status::Ok);
        EXPECT_EQ(answer, "OK,after\r\n");
    }
}

TEST_F(WireBackend, TheDeadlineGrowsWithThePayloadAtTheFloorRate)
{
    // 256 KiB at a floor of 64 KiB/s: 1 s for the call and 4 s for the payload. The data
    // comes in 9 chunks 150 ms apart, 1.2 s in all: past the bare 1 s, well inside the 5 s.
    Open({200ms, 1000ms, 64 * 1024});
    EXPECT_EQ(m_backend->CallBound(256 * 1024), 5000ms);
    constexpr uint32_t kCount = 256 * 1024;
    std::vector<uint8_t> data(kCount);
    for (uint32_t i = 0; i < kCount; ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    const auto frame = wire::EncodeFrame(wire::FrameType::Data, data);
    std::vector<Chunk> chunks;
    const std::size_t piece = frame.size() / 8 + 1;
    for (std::size_t at = 0, i = 0; at < frame.size(); at += piece, ++i) {
        const std::size_t n = std::min(piece, frame.size() - at);
        chunks.push_back({150ms * static_cast<int>(i),
                          std::vector<uint8_t>(frame.begin() + static_cast<long>(at),
                                               frame.begin() + static_cast<long>(at + n))});
    }
    Reply(std::move(chunks));
    std::vector<uint8_t> out(kCount);
    EXPECT_EQ(m_backend->ReadMemory(out.data(), kCount), Status::Ok);
    EXPECT_EQ(out, data);
}

TEST_F(WireBackend, APeerClosedBeforeARequestIsReachedAgainAtOnce)
{
    // Time-outs of 10 s and 30 s: a call that waited for one of them before it reconnected
    // shows in the time, however loaded the machine.
    Open({10000ms, 30000ms, kShort.floorBytesPerSecond});
    Reply({{0ms, Answer("OK,1\r\n")}, {0ms, {}, true, true}}); // answers, then hangs up
    Reply({{0ms, Answer("OK,2\r\n")}});
    std::string answer;
    EXPECT_EQ(Command("one", &answer), Status::Ok);
    m_script->Release();
    double took = 0;
    EXPECT_EQ(Command("two", &answer, &took), Status::Ok) << "the first call after a restart";
    EXPECT_EQ(answer, "OK,2\r\n");
    EXPECT_LT(took, 5.0);
    EXPECT_EQ(m_script->opens, 2);
}

TEST_F(WireBackend, StaleHelloRepliesOnTheLineAreGotPastWithinTheOpen)
{
    // Replies to hellos an earlier attempt gave up on: each costs one more start over.
    m_script->staleHellos = 2;
    Open();
    EXPECT_EQ(m_script->opens, 3);
    Reply({{0ms, Answer("OK,1\r\n")}});
    std::string answer;
    EXPECT_EQ(Command("one", &answer), Status::Ok);
    EXPECT_EQ(answer, "OK,1\r\n");
}

TEST_F(WireBackend, AReplyAndItsDuplicateTogetherFailTheCall)
{
    Open();
    auto twice = Answer("OK,1\r\n");
    twice.insert(twice.end(), twice.begin(), twice.end());
    Reply({{0ms, twice}});
    Reply({{0ms, Answer("OK,2\r\n")}});
    std::string answer;
    EXPECT_EQ(Command("one", &answer), Status::ProtocolError);
    EXPECT_EQ(Command("two", &answer), Status::Ok);
    EXPECT_EQ(answer, "OK,2\r\n");
}

// Version 2: tags. A peer that answers every command twice, 50 ms apart, one request at a
// time: each copy of a reply comes in front of the next request's reply.
TEST_F(WireBackend, RepliesSentTwiceAreReadPastByTheirTag)
{
    m_script->version = 2;
    m_script->responder = [](const Request& request) {
        const auto reply =
            wire::EncodeFrame(wire::FrameType::Answer, "OK," + request.payload, request.tag);
        return std::vector<Chunk>{{0ms, reply}, {50ms, reply}};
    };
    Open();
    EXPECT_EQ(m_backend->Version(), 2);
    const char* commands[] = {"one", "two", "three", "four"};
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        SCOPED_TRACE(commands[i]);
        std::string answer;
        EXPECT_EQ(Command(commands[i], &answer), Status::Ok);
        EXPECT_EQ(answer, std::string("OK,") + commands[i]);
        // The first call has no copy in front of its reply; each later one has one.
        EXPECT_EQ(m_backend->TakeStaleReplies(), i == 0 ? 0u : 1u);
    }
    EXPECT_EQ(m_script->opens, 1) << "a tagged link never needs to start over for a copy";
}

TEST_F(WireBackend, ATaggedReplyOfTheWrongKindIsStillAProtocolError)
{
    // Its tag is right, but K does not answer a command: bytes out of step, not a stale reply.
    m_script->version = 2;
    m_script->responder = [](const Request& request) {
        return std::vector<Chunk>{
            {0ms, wire::EncodeFrame(wire::FrameType::Done, std::string_view(), request.tag)}};
    };
    Open();
    EXPECT_EQ(Command("one"), Status::ProtocolError);
    EXPECT_EQ(m_backend->TakeStaleReplies(), 0u);
}

TEST_F(WireBackend, StaleRepliesAreReadPastOnlyUntilTheCallDeadline)
{
    // A peer that never sends the awaited tag, but keeps the line busy with other replies:
    // one every 20 ms for 4 s, about 50 before the 1 s deadline.
    m_script->version = 2;
    m_script->responder = [](const Request& request) {
        std::vector<Chunk> chunks;
        for (int i = 0; i < 200; ++i)
            chunks.push_back({20ms, wire::EncodeFrame(wire::FrameType::Answer, "OK,old",
                                                      static_cast<uint16_t>(request.tag + 1))});
        return chunks;
    };
    Open();
    double took = 0;
    EXPECT_EQ(Command("one", nullptr, &took), Status::TimedOut);
    EXPECT_GE(took, 0.95); // the 1 s deadline, not the 100 ms reply time-out
    // Many were read past; a stalled thread may have lost time for some of them.
    EXPECT_GE(m_backend->TakeStaleReplies(), 10u);
}

TEST_F(WireBackend, AnAdapterOfVersion1IsSpokenToAsVersion1)
{
    struct Case {
        const char* what;
        bool refusesV2;
        std::vector<std::string> hellos; // as the backend sent them at the open
    };
    const Case cases[] = {
        {"answers a version 2 hello as version 1", false, {"MERAKO/2"}},
        {"turns version 2 down and keeps the connection", true, {"MERAKO/2", "MERAKO/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_script = std::make_shared<Script>();
        m_script->refusesV2 = c.refusesV2;
        Open();
        EXPECT_EQ(m_backend->Version(), 1);
        std::vector<std::string> hellos;
        for (const auto& bytes : m_script->written)
            hellos.emplace_back(bytes.begin() + wire::kHeaderSize, bytes.end());
        EXPECT_EQ(hellos, c.hellos);
        EXPECT_EQ(m_script->opens, 1);
        // Version 1 frames: no tag, and the one-request-one-reply look at the line.
        Reply({{0ms, Answer("OK,1\r\n")}});
        std::string answer;
        EXPECT_EQ(Command("one", &answer), Status::Ok);
        EXPECT_EQ(answer, "OK,1\r\n");
        EXPECT_EQ(m_script->written.back(),
                  wire::EncodeFrame(wire::FrameType::Command, std::string_view("one")));
        // A reconnect offers the version the adapter answered with.
        Reply({{0ms, {}, true}});
        Reply({{0ms, Answer("OK,2\r\n")}});
        EXPECT_EQ(Command("two"), Status::PeerClosed);
        EXPECT_EQ(Command("three", &answer), Status::Ok);
        EXPECT_EQ(answer, "OK,2\r\n");
        const auto& lastHello = m_script->written[m_script->written.size() - 2];
        EXPECT_EQ(wire::AsText(std::span(lastHello).subspan(wire::kHeaderSize)), "MERAKO/1");
    }
}

} // namespace

// The wire backend against real peers on loopback: merako-sim, and a peer that answers the
// hello as an adapter does.
namespace {

uint16_t PortOf(const std::string& device)
{
    return static_cast<uint16_t>(std::stoi(device.substr(device.rfind(':') + 1)));
}

TEST(WirePeer, AnAdapterHeldByAnotherHostIsSaidToBeInUse)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    merakolib::CDevice holder;
    ASSERT_EQ(holder.Open(sim.Device()), Status::Ok) << holder.Cause();
    merakolib::CDevice other;
    EXPECT_EQ(other.Open(sim.Device()), Status::OpenFailed);
    EXPECT_EQ(other.Cause(), sim.Device() + ": the adapter is in use by another host");
    // The holder is served all the while, and once it has gone the other host is.
    char answer[64] = {};
    std::size_t length = 0;
    EXPECT_EQ(holder.SendCommand("echo mine", answer, sizeof answer, &length), Status::Ok);
    EXPECT_STREQ(answer, "OK,mine\r\n");
    holder.Close();
    EXPECT_EQ(other.Open(sim.Device()), Status::Ok) << other.Cause();
}

TEST(WirePeer, OnlyTheSimulatorsHelloSaysItIsSimulated)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    merakolib::CWireBackend simulator(merakolib::MakeTcpLink("127.0.0.1", PortOf(sim.Device())));
    ASSERT_EQ(simulator.Open(), Status::Ok) << simulator.ConnectCause();
    EXPECT_TRUE(simulator.PeerIsSimulator());
    EXPECT_EQ(simulator.MemorySize(), 32u * 1024u * 1024u);

    merakotest::CScriptedPeer adapter([](int) {});
    merakolib::CWireBackend real(merakolib::MakeTcpLink("127.0.0.1", PortOf(adapter.Device())));
    ASSERT_EQ(real.Open(), Status::Ok) << real.ConnectCause();
    EXPECT_FALSE(real.PeerIsSimulator());
}

} // namespace

// Host names: looked up within the open's time limit, through a resolver the test plays.
namespace {

constexpr const char* kName = "bench-adapter.example";

platform::HostAddresses Outcome(platform::LookupOutcome outcome,
                                std::vector<std::string> addresses = {})
{
    return {outcome, std::move(addresses), "scripted"};
}

TEST(HostLookup, EachOutcomeHasItsOwnCause)
{
    using platform::LookupOutcome;
    const struct {
        LookupOutcome outcome;
        std::string cause;
    } cases[] = {
        {LookupOutcome::NotFound, "host not found"},
        {LookupOutcome::Temporary, std::string("temporary failure looking up ") + kName},
        {LookupOutcome::Failed, std::string("cannot look up ") + kName + ": scripted"},
        {LookupOutcome::Found, "host not found"}, // found, but not one address
    };
    for (const auto& c : cases) {
        merakolib::CWireBackend backend(merakolib::MakeTcpLink(
            kName, 5025, [&](const std::string&) { return Outcome(c.outcome); }));
        EXPECT_EQ(backend.Open(), Status::OpenFailed);
        EXPECT_EQ(backend.ConnectCause(), c.cause);
    }
}

TEST(HostLookup, TheSystemsTryAgainIsTemporaryAndOnlyNoSuchNameIsNotFound)
{
    EXPECT_EQ(platform::LookupOutcomeOf(EAI_AGAIN), platform::LookupOutcome::Temporary);
    EXPECT_EQ(platform::LookupOutcomeOf(EAI_NONAME), platform::LookupOutcome::NotFound);
    EXPECT_EQ(platform::LookupOutcomeOf(EAI_FAIL), platform::LookupOutcome::Failed);
    EXPECT_EQ(platform::LookupOutcomeOf(0), platform::LookupOutcome::Found);
}

TEST(HostLookup, ANameServerThatNeverAnswersEndsTheOpenWithinItsLimit)
{
    // The resolver hangs until the test lets it go; the open must not wait for it.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    merakolib::CWireBackend backend(merakolib::MakeTcpLink(kName, 5025, [gate](const std::string&) {
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
        return Outcome(platform::LookupOutcome::Found, {"127.0.0.1"});
    }));
    EXPECT_EQ(backend.Open(), Status::OpenFailed);
    EXPECT_EQ(backend.ConnectCause(), std::string("no answer looking up ") + kName + " within " +
                                          std::to_string(merakolib::kConnectTimeout.count()) +
                                          " ms");
    const std::lock_guard lock(gate->mutex);
    gate->open = true;
    gate->opened.notify_all();
}

TEST(HostLookup, AReconnectUsesTheAddressesFoundBefore)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    auto lookups = std::make_shared<std::atomic<int>>(0);
    merakolib::CWireBackend backend(
        merakolib::MakeTcpLink(kName, PortOf(sim.Device()), [lookups](const std::string& host) {
            ++*lookups;
            return host == kName ? Outcome(platform::LookupOutcome::Found, {"127.0.0.1"})
                                 : Outcome(platform::LookupOutcome::NotFound);
        }));
    ASSERT_EQ(backend.Open(), Status::Ok) << backend.ConnectCause();
    ASSERT_EQ(backend.Open(), Status::Ok) << backend.ConnectCause();
    EXPECT_EQ(lookups->load(), 1);
}

} // namespace
