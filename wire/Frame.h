#pragma once
// The wire protocol's frame codec that both ends use (MERAKOLIB's stream backends and
// merako-sim). A frame is one type byte, the payload length as an unsigned 32-bit
// little-endian number, then the payload. Version 2 puts a 16-bit tag between the length
// and the payload of every frame but a hello and the reply to a hello, so that a reply is
// never taken for another request's. docs/wire-protocol.md is the reference.
//
// The parser never allocates: it checks the type and the length against the receiver's
// rules as soon as the five header bytes are there, and only then says how many bytes the
// frame needs, so a hostile length field costs nothing.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

enum class FrameType : uint8_t {
    Hello = 'H',   // both ways: "MERAKO/V" and "MERAKO/V mem=N", V the version
    Command = 'C', // host: command text
    Answer = 'A',  // adapter: answer text
    Read = 'R',    // host: u32 byte count
    Data = 'D',    // adapter: memory bytes
    Write = 'W',   // host: memory bytes
    Voltage = 'V', // host: one voltage code
    Done = 'K',    // adapter: empty acknowledgement
    Error = 'E',   // adapter: short ASCII reason
};

inline constexpr std::size_t kHeaderSize = 5;
// Version 2: the tag follows the length, so that it arrives with the header in one read.
inline constexpr std::size_t kTagSize = 2;
inline constexpr std::size_t kTaggedHeaderSize = kHeaderSize + kTagSize;
// Payload limits fixed by the protocol.
inline constexpr uint32_t kMaxCommand = 65536;
inline constexpr uint32_t kMaxAnswer = 65536;
// Our own limits for the short texts; generous, and small enough to take on trust.
inline constexpr uint32_t kMaxHello = 64;
inline constexpr uint32_t kMaxReason = 256;

// A reply must begin within this time after the request went out; while bytes keep
// arriving the deadline is re-armed per chunk, so a long transfer is never cut.
inline constexpr std::chrono::milliseconds kReplyTimeout{2000};
// An adapter gives up on a frame that has had no byte for this long. On a serial line a host's
// hello may have been swallowed by such a frame (noise announced it, or a host died in the
// middle of one): the adapter finds the hello only when it gives up, so a hello's reply may
// come this much later than any other.
inline constexpr std::chrono::milliseconds kFrameGapTimeout{2000};

// The hello a host sends offers one version; the adapter answers in that version or refuses.
inline constexpr std::string_view kHelloRequest = "MERAKO/1";
inline constexpr std::string_view kHelloRequestV2 = "MERAKO/2";
inline constexpr int kNewestVersion = 2;

// One frame type that a receiver accepts, with the payload lengths it accepts for it.
struct FrameRule {
    FrameType type;
    uint32_t minLength;
    uint32_t maxLength;
};

struct FrameHeader {
    FrameType type{};
    uint32_t length = 0;
    uint16_t tag = 0;               // version 2, every frame but a hello and its reply
    std::size_t size = kHeaderSize; // the header's bytes, tag included
};

struct Frame {
    FrameHeader header;
    std::span<const uint8_t> payload; // a view into the parsed bytes
    std::size_t size = 0;             // header and payload: the bytes the frame took
};

// What a parser makes of the bytes it has so far.
enum class ParseResult {
    Invalid,  // not a frame the receiver accepts: a protocol error, drop the connection
    NeedMore, // a valid beginning; read more bytes
    Complete, // a whole frame (or header) is there
};

// Looks at the header only. Invalid as soon as the first byte is a type outside the rules;
// Invalid when the length is outside the type's rule, before any payload is looked at.
// tagged: the link speaks version 2, where every frame but an H carries a tag.
ParseResult ParseHeader(std::span<const uint8_t> bytes, std::span<const FrameRule> rules,
                        FrameHeader* header, bool tagged = false);

// The whole frame: Complete when header and payload are there; the payload is a view into
// bytes. On NeedMore with a valid header, *needed holds the size of the whole frame (header
// and payload), so the caller can make room for it at once; otherwise the header's size.
ParseResult ParseFrame(std::span<const uint8_t> bytes, std::span<const FrameRule> rules,
                       Frame* frame, std::size_t* needed = nullptr, bool tagged = false);

// True when header passes one of rules (type and length).
bool Accepts(std::span<const FrameRule> rules, const FrameHeader& header);

// Encoder.
std::array<uint8_t, kHeaderSize> EncodeHeader(FrameType type, uint32_t length);
// A header with a tag (version 2), or without one when tag is empty; size says which.
struct HeaderBytes {
    std::array<uint8_t, kTaggedHeaderSize> bytes{};
    std::size_t size = kHeaderSize;
    std::span<const uint8_t> View() const { return {bytes.data(), size}; }
    std::span<uint8_t> View() { return {bytes.data(), size}; }
};
HeaderBytes EncodeHeader(FrameType type, uint32_t length, std::optional<uint16_t> tag);
// Appends a whole frame to out. The payload must fit in 32 bits.
void AppendFrame(std::vector<uint8_t>& out, FrameType type, std::span<const uint8_t> payload,
                 std::optional<uint16_t> tag = std::nullopt);
std::vector<uint8_t> EncodeFrame(FrameType type, std::span<const uint8_t> payload,
                                 std::optional<uint16_t> tag = std::nullopt);
std::vector<uint8_t> EncodeFrame(FrameType type, std::string_view payload,
                                 std::optional<uint16_t> tag = std::nullopt);

inline void PutU32(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

inline void PutU16(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

inline uint16_t GetU16(const uint8_t* in)
{
    return static_cast<uint16_t>(in[0] | in[1] << 8);
}

inline uint32_t GetU32(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

// What the adapter accepts from the host; W may carry at most the memory size.
std::array<FrameRule, 5> RequestRules(uint32_t memorySize);
// What the host accepts as the reply to one request: the expected type or E. A D reply
// must carry exactly the requested count.
std::array<FrameRule, 2> ReplyRules(FrameType request, uint32_t readCount = 0);
// Every reply a version 2 host may meet while it waits for one tag: the replies to other
// requests (sent late or twice) are read past, so each type within its own limits.
std::array<FrameRule, 5> AnyReplyRules(uint32_t memorySize);

// The hello texts.
// "MERAKO/V mem=N" for version 1 or 2. The simulated adapter (merako-sim) writes N with one
// leading zero: a host that knows reads it as the simulator's word, one that does not reads
// the same number, and an adapter writes its size without one.
std::string FormatHelloReply(uint32_t memorySize, int version = 1, bool simulated = false);
// True for exactly "MERAKO/1 mem=N" or "MERAKO/2 mem=N", N decimal without sign, fitting 32
// bits; *version (when given) receives 1 or 2. Without version, only version 1 passes.
// *simulated (when given): N began with a zero and has more digits, the simulator's mark.
bool ParseHelloReply(std::string_view payload, uint32_t* memorySize, int* version = nullptr,
                     bool* simulated = nullptr);
// The reason of the E that turns a hello away while another host holds the adapter.
inline constexpr std::string_view kBusyReason = "busy";
// The version a hello request offers: 1 or 2, 0 for any other payload.
int HelloVersion(std::string_view payload);
// The hello request frame of a version, as it travels (13 bytes).
std::vector<uint8_t> HelloFrame(int version);
// Where the last whole hello request frame (either version) begins in bytes; bytes.size()
// when there is none. A serial line starts over there.
std::size_t FindLastHello(std::span<const uint8_t> bytes);

inline std::string_view AsText(std::span<const uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline std::span<const uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace wire
