// libFuzzer target for the wire framing: any bytes, through the receivers of both ends.
// The parser must never read past its input, never claim more than it was given, and never
// let a length field through that breaks the rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "wire/Address.h"
#include "wire/Frame.h"

namespace {

void Consume(std::span<const uint8_t> bytes, std::span<const wire::FrameRule> rules,
             bool tagged = false)
{
    while (!bytes.empty()) {
        wire::Frame frame;
        std::size_t needed = 0;
        const auto result = wire::ParseFrame(bytes, rules, &frame, &needed, tagged);
        if (result != wire::ParseResult::Complete)
            return;
        // A tag on every frame of a tagged link but a hello, and never on an untagged one.
        const bool withTag = tagged && frame.header.type != wire::FrameType::Hello;
        const std::size_t header = withTag ? wire::kTaggedHeaderSize : wire::kHeaderSize;
        if (frame.size > bytes.size() || frame.header.size != header ||
            frame.size != header + frame.header.length ||
            frame.payload.size() != frame.header.length || !wire::Accepts(rules, frame.header))
            std::abort();
        bool ruled = false;
        for (const auto& rule : rules)
            ruled |= rule.type == frame.header.type && frame.header.length >= rule.minLength &&
                     frame.header.length <= rule.maxLength;
        if (!ruled)
            std::abort();
        bytes = bytes.subspan(frame.size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    Consume(bytes, wire::RequestRules(1u << 16));
    Consume(bytes, wire::RequestRules(1u << 16), true);
    Consume(bytes, wire::AnyReplyRules(1u << 16), true);
    const std::size_t hello = wire::FindLastHello(bytes);
    if (hello > bytes.size() || (hello < bytes.size() && bytes.size() - hello < 13))
        std::abort();
    for (auto type : {wire::FrameType::Hello, wire::FrameType::Command, wire::FrameType::Read,
                      wire::FrameType::Write, wire::FrameType::Voltage})
        Consume(bytes, wire::ReplyRules(type, 64));
    uint32_t memory = 0;
    int version = 0;
    (void)wire::ParseHelloReply(wire::AsText(bytes), &memory);
    if (wire::ParseHelloReply(wire::AsText(bytes), &memory, &version) && version != 1 &&
        version != 2)
        std::abort();
    (void)wire::ParseDeviceChoice(wire::AsText(bytes));
    (void)wire::ParseHostPort(wire::AsText(bytes), true, true);
    return 0;
}
