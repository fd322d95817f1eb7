/*
 * Encodes and decodes the frames of the wire protocol, and builds and reads the hello texts that
 * open a link. For decoding, the receiver picks a rule table for what it expects, and ParseFrame
 * has ParseHeader check type and length against it before it looks at the payload. Encoding runs
 * through AppendFrame, which puts the header in front of the payload. No state is kept between
 * calls: the caller holds the bytes and parses again from the frame's start when more have come.
 */
#include "wire/Frame.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace wire {

namespace {

// Compares raw bytes, so a byte that names no frame type simply finds no rule. The result points
// into rules and lives no longer than they do.
const FrameRule* FindRule(uint8_t type, std::span<const FrameRule> rules)
{
    for (const FrameRule& rule : rules)
        if (static_cast<uint8_t>(rule.type) == type)
            return &rule;
    return nullptr;
}

} // namespace

ParseResult ParseHeader(std::span<const uint8_t> bytes, std::span<const FrameRule> rules,
                        FrameHeader* header, bool tagged)
{
    if (bytes.empty())
        return ParseResult::NeedMore;
    // The type byte alone already tells a stream out of step: say so without waiting.
    const FrameRule* rule = FindRule(bytes[0], rules);
    if (!rule)
        return ParseResult::Invalid;
    if (bytes.size() < kHeaderSize)
        return ParseResult::NeedMore;
    // The length sits in bytes 1 to 4 with or without a tag, so a bad one is refused before the
    // tag has arrived.
    const uint32_t length = GetU32(bytes.data() + 1);
    if (length < rule->minLength || length > rule->maxLength)
        return ParseResult::Invalid;
    // A hello and its reply never carry a tag: the version is not agreed yet when they
    // travel, and a hello must be recognisable on a line whatever state the other end is in.
    const bool withTag = tagged && rule->type != FrameType::Hello;
    const std::size_t size = withTag ? kTaggedHeaderSize : kHeaderSize;
    if (bytes.size() < size)
        return ParseResult::NeedMore;
    // The caller's header is filled only on Complete; the other results leave it untouched.
    header->type = rule->type;
    header->length = length;
    header->tag = withTag ? GetU16(bytes.data() + kHeaderSize) : 0;
    header->size = size;
    return ParseResult::Complete;
}

ParseResult ParseFrame(std::span<const uint8_t> bytes, std::span<const FrameRule> rules,
                       Frame* frame, std::size_t* needed, bool tagged)
{
    // A first estimate, for when the header is still incomplete. Once ParseHeader succeeds, the
    // exact frame size replaces it.
    if (needed)
        *needed = tagged ? kTaggedHeaderSize : kHeaderSize;
    FrameHeader header;
    const ParseResult result = ParseHeader(bytes, rules, &header, tagged);
    if (result != ParseResult::Complete)
        return result;
    // The length counts the payload alone, so the header size is added: a Read with its 4-byte
    // count takes 9 bytes untagged and 11 tagged.
    const std::size_t size = header.size + static_cast<std::size_t>(header.length);
    if (needed)
        *needed = size;
    if (bytes.size() < size)
        return ParseResult::NeedMore;
    frame->header = header;
    frame->payload = bytes.subspan(header.size, header.length);
    frame->size = size;
    return ParseResult::Complete;
}

bool Accepts(std::span<const FrameRule> rules, const FrameHeader& header)
{
    // The same test as in ParseHeader, for a header already decoded: one parsed under wide rules
    // can be held against the narrower rules of a single request.
    const FrameRule* rule = FindRule(static_cast<uint8_t>(header.type), rules);
    return rule && header.length >= rule->minLength && header.length <= rule->maxLength;
}

std::array<uint8_t, kHeaderSize> EncodeHeader(FrameType type, uint32_t length)
{
    std::array<uint8_t, kHeaderSize> header{static_cast<uint8_t>(type)};
    PutU32(header.data() + 1, length);
    return header;
}

HeaderBytes EncodeHeader(FrameType type, uint32_t length, std::optional<uint16_t> tag)
{
    HeaderBytes header;
    header.bytes[0] = static_cast<uint8_t>(type);
    PutU32(header.bytes.data() + 1, length);
    // A tag given for a hello is dropped, matching ParseHeader, which expects none there. The size
    // then stays at kHeaderSize, and View leaves out the two unused bytes.
    if (tag && type != FrameType::Hello) {
        PutU16(header.bytes.data() + kHeaderSize, *tag);
        header.size = kTaggedHeaderSize;
    }
    return header;
}

void AppendFrame(std::vector<uint8_t>& out, FrameType type, std::span<const uint8_t> payload,
                 std::optional<uint16_t> tag)
{
    const auto header = EncodeHeader(type, static_cast<uint32_t>(payload.size()), tag);
    const auto bytes = header.View();
    // The payload must not be a view into out, since this insert may move the storage that it
    // points to.
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.insert(out.end(), payload.begin(), payload.end());
}

std::vector<uint8_t> EncodeFrame(FrameType type, std::span<const uint8_t> payload,
                                 std::optional<uint16_t> tag)
{
    std::vector<uint8_t> out;
    out.reserve(kTaggedHeaderSize + payload.size());
    AppendFrame(out, type, payload, tag);
    return out;
}

std::vector<uint8_t> EncodeFrame(FrameType type, std::string_view payload,
                                 std::optional<uint16_t> tag)
{
    return EncodeFrame(type, AsBytes(payload), tag);
}

std::array<FrameRule, 5> RequestRules(uint32_t memorySize)
{
    return {{
        {FrameType::Hello, 0, kMaxHello},
        {FrameType::Command, 0, kMaxCommand},
        {FrameType::Read, 4, 4},
        {FrameType::Write, 0, memorySize},
        {FrameType::Voltage, 1, 1},
    }};
}

std::array<FrameRule, 2> ReplyRules(FrameType request, uint32_t readCount)
{
    constexpr FrameRule kError{FrameType::Error, 0, kMaxReason};
    switch (request) {
    case FrameType::Hello:
        return {{{FrameType::Hello, 0, kMaxHello}, kError}};
    case FrameType::Command:
        return {{{FrameType::Answer, 0, kMaxAnswer}, kError}};
    case FrameType::Read:
        // Minimum and maximum are both the requested count, so a short or long Data reply is
        // Invalid by its header alone.
        return {{{FrameType::Data, readCount, readCount}, kError}};
    default: // W and V
        return {{{FrameType::Done, 0, 0}, kError}};
    }
}

std::array<FrameRule, 5> AnyReplyRules(uint32_t memorySize)
{
    return {{
        {FrameType::Answer, 0, kMaxAnswer},
        {FrameType::Data, 0, memorySize},
        {FrameType::Done, 0, 0},
        {FrameType::Error, 0, kMaxReason},
        {FrameType::Hello, 0, kMaxHello}, // a late reply to an earlier hello, untagged
    }};
}

std::string FormatHelloReply(uint32_t memorySize, int version, bool simulated)
{
    // The simulator's zero goes in front of the number: 4096 becomes "mem=04096". A size of 0
    // becomes "mem=00", which still differs from a plain "mem=0".
    return std::string(version == 2 ? kHelloRequestV2 : kHelloRequest) +
           (simulated ? " mem=0" : " mem=") + std::to_string(memorySize);
}

int HelloVersion(std::string_view payload)
{
    if (payload == kHelloRequest)
        return 1;
    if (payload == kHelloRequestV2)
        return 2;
    return 0;
}

std::vector<uint8_t> HelloFrame(int version)
{
    return EncodeFrame(FrameType::Hello, version == 2 ? kHelloRequestV2 : kHelloRequest);
}

std::size_t FindLastHello(std::span<const uint8_t> bytes)
{
    // Both hellos are the same 13 bytes but the last, the version digit.
    const std::vector<uint8_t> hello = HelloFrame(1);
    const std::size_t size = hello.size();
    // Walks back from the end, with at one past the candidate's last byte, so the first match is
    // the latest hello. With 20 bytes and a hello starting at 4, at runs 20, 19, 18, 17 and 17 -
    // 13 gives 4. Fewer than 13 bytes skip the loop.
    for (std::size_t at = bytes.size(); at >= size; --at) {
        const auto candidate = bytes.subspan(at - size, size);
        if (std::equal(hello.begin(), hello.end() - 1, candidate.begin()) &&
            (candidate.back() == '1' || candidate.back() == '2'))
            return at - size;
    }
    return bytes.size();
}

bool ParseHelloReply(std::string_view payload, uint32_t* memorySize, int* version, bool* simulated)
{
    constexpr std::string_view kPrefix = "MERAKO/1 mem=";
    // Compares all of the prefix but index 7, the version digit. The size test comes first: it
    // makes index 7 readable and guarantees at least one character after "mem=".
    if (payload.size() <= kPrefix.size() || payload.substr(0, 7) != kPrefix.substr(0, 7) ||
        payload.substr(8, kPrefix.size() - 8) != kPrefix.substr(8))
        return false;
    const char digit = payload[7];
    // A caller that passes no version pointer could not learn that the reply is version 2, so that
    // reply is refused.
    if (digit != '1' && !(digit == '2' && version))
        return false;
    const std::string_view digits = payload.substr(kPrefix.size());
    // from_chars would take a leading minus; the protocol has digits only.
    for (char c : digits)
        if (c < '0' || c > '9')
            return false;
    uint32_t value = 0;
    // Leading zeros do not change the value, but 4294967296 is out of range and refused. The
    // outputs are written only after this check, so a failed call leaves them as they were.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    *memorySize = value;
    if (version)
        *version = digit - '0';
    // The size test keeps a plain "0", an ordinary size of zero, from counting as the mark;
    // "04096" and "00" do count.
    if (simulated)
        *simulated = digits.size() > 1 && digits[0] == '0';
    return true;
}

} // namespace wire
