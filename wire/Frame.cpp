#include "wire/Frame.h"

#include <charconv>
#include <cstring>

namespace wire {

namespace {

const FrameRule* FindRule(uint8_t type, std::span<const FrameRule> rules)
{
    for (const FrameRule& rule : rules)
        if (static_cast<uint8_t>(rule.type) == type)
            return &rule;
    return nullptr;
}

} // namespace

ParseResult ParseHeader(std::span<const uint8_t> bytes, std::span<const FrameRule> rules,
                        FrameHeader* header)
{
    if (bytes.empty())
        return ParseResult::NeedMore;
    // The type byte alone already tells a stream out of step: say so without waiting.
    const FrameRule* rule = FindRule(bytes[0], rules);
    if (!rule)
        return ParseResult::Invalid;
    if (bytes.size() < kHeaderSize)
        return ParseResult::NeedMore;
    const uint32_t length = GetU32(bytes.data() + 1);
    if (length < rule->minLength || length > rule->maxLength)
        return ParseResult::Invalid;
    header->type = rule->type;
    header->length = length;
    return ParseResult::Complete;
}

ParseResult ParseFrame(std::span<const uint8_t> bytes, std::span<const FrameRule> rules,
                       Frame* frame, std::size_t* needed)
{
    if (needed)
        *needed = kHeaderSize;
    FrameHeader header;
    const ParseResult result = ParseHeader(bytes, rules, &header);
    if (result != ParseResult::Complete)
        return result;
    const std::size_t size = kHeaderSize + static_cast<std::size_t>(header.length);
    if (needed)
        *needed = size;
    if (bytes.size() < size)
        return ParseResult::NeedMore;
    frame->header = header;
    frame->payload = bytes.subspan(kHeaderSize, header.length);
    frame->size = size;
    return ParseResult::Complete;
}

std::array<uint8_t, kHeaderSize> EncodeHeader(FrameType type, uint32_t length)
{
    std::array<uint8_t, kHeaderSize> header{static_cast<uint8_t>(type)};
    PutU32(header.data() + 1, length);
    return header;
}

void AppendFrame(std::vector<uint8_t>& out, FrameType type, std::span<const uint8_t> payload)
{
    const auto header = EncodeHeader(type, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), payload.begin(), payload.end());
}

std::vector<uint8_t> EncodeFrame(FrameType type, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + payload.size());
    AppendFrame(out, type, payload);
    return out;
}

std::vector<uint8_t> EncodeFrame(FrameType type, std::string_view payload)
{
    return EncodeFrame(type, AsBytes(payload));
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
        return {{{FrameType::Data, readCount, readCount}, kError}};
    default: // W and V
        return {{{FrameType::Done, 0, 0}, kError}};
    }
}

std::string FormatHelloReply(uint32_t memorySize)
{
    return std::string(kHelloRequest) + " mem=" + std::to_string(memorySize);
}

bool ParseHelloReply(std::string_view payload, uint32_t* memorySize)
{
    constexpr std::string_view kPrefix = "MERAKO/1 mem=";
    if (payload.size() <= kPrefix.size() || payload.substr(0, kPrefix.size()) != kPrefix)
        return false;
    const std::string_view digits = payload.substr(kPrefix.size());
    // from_chars would take a leading minus; the protocol has digits only.
    for (char c : digits)
        if (c < '0' || c > '9')
            return false;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return false;
    *memorySize = value;
    return true;
}

} // namespace wire
