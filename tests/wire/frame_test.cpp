// The wire protocol's frame codec, byte for byte, and the hello texts, for version 1 and the
// tags of version 2. The byte examples are the ones in docs/wire-protocol.md.
#include <gtest/gtest.h>

#include <vector>

#include "wire/Frame.h"

namespace {

using wire::FrameType;
using wire::ParseResult;

// Takes ints so that letters, numbers and a run-time int such as type in
// UnknownTypeIsInvalidAtTheFirstByte can share one braced list; a vector<uint8_t> list would
// refuse the last as narrowing. The cast keeps the low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

TEST(WireFrame, EncodesTheDocumentedExamples)
{
    // The length counts payload bytes alone, not the five header bytes: "MERAKO/1" is 8, so the
    // frame is 13 bytes long. With no tag argument the payload follows the length directly.
    EXPECT_EQ(wire::EncodeFrame(FrameType::Hello, std::string_view("MERAKO/1")),
              Bytes({'H', 8, 0, 0, 0, 'M', 'E', 'R', 'A', 'K', 'O', '/', '1'}));
    EXPECT_EQ(wire::EncodeFrame(FrameType::Hello, std::string_view("MERAKO/1 mem=33554432")),
              Bytes({'H', 21,  0,   0,   0,   'M', 'E', 'R', 'A', 'K', 'O', '/', '1',
                     ' ', 'm', 'e', 'm', '=', '3', '3', '5', '5', '4', '4', '3', '2'}));
    // The line ending belongs to the payload and is counted: 11 characters of "pll getfreq" plus
    // "\r\n" make 13.
    EXPECT_EQ(wire::EncodeFrame(FrameType::Command, std::string_view("pll getfreq\r\n")),
              Bytes({'C', 13, 0, 0, 0, 'p', 'l', 'l', ' ', 'g', 'e', 't', 'f', 'r', 'e', 'q', '\r',
                     '\n'}));
    EXPECT_EQ(wire::EncodeFrame(FrameType::Answer, std::string_view("OK,100000000\r\n")),
              Bytes({'A', 14, 0, 0, 0, 'O', 'K', ',', '1', '0', '0', '0', '0', '0', '0', '0', '0',
                     '\r', '\n'}));
    EXPECT_EQ(wire::EncodeFrame(FrameType::Read, Bytes({0x00, 0x01, 0x00, 0x00})),
              Bytes({'R', 4, 0, 0, 0, 0x00, 0x01, 0x00, 0x00}));
    EXPECT_EQ(wire::EncodeFrame(FrameType::Data, Bytes({0xDE, 0xAD})),
              Bytes({'D', 2, 0, 0, 0, 0xDE, 0xAD}));
    EXPECT_EQ(wire::EncodeFrame(FrameType::Write, Bytes({1, 2, 3})),
              Bytes({'W', 3, 0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(wire::EncodeFrame(FrameType::Voltage, Bytes({1})), Bytes({'V', 1, 0, 0, 0, 1}));
    // An empty payload still gives the full header with its four length bytes, so a reader can
    // treat K like any other frame.
    EXPECT_EQ(wire::EncodeFrame(FrameType::Done, Bytes({})), Bytes({'K', 0, 0, 0, 0}));
    EXPECT_EQ(wire::EncodeFrame(FrameType::Error, std::string_view("bad code")),
              Bytes({'E', 8, 0, 0, 0, 'b', 'a', 'd', ' ', 'c', 'o', 'd', 'e'}));
}

TEST(WireFrame, LengthIsLittleEndian)
{
    // Encoding only the header lets a length with four different bytes be checked without building
    // a payload of some 305 million bytes.
    const auto header = wire::EncodeHeader(FrameType::Data, 0x12345678u);
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()),
              Bytes({'D', 0x78, 0x56, 0x34, 0x12}));
    // The + 1 steps over the type byte; GetU32 must undo exactly what EncodeHeader wrote.
    EXPECT_EQ(wire::GetU32(header.data() + 1), 0x12345678u);
}

TEST(WireFrame, EveryPrefixOfAFrameNeedsMore)
{
    const auto rules = wire::RequestRules(1024);
    const auto frame = wire::EncodeFrame(FrameType::Command, std::string_view("i2c scan 1\r\n"));
    // The 12 payload bytes make a frame of 17, so n runs from 0 to 16 and stops just short of the
    // complete frame.
    for (std::size_t n = 0; n < frame.size(); ++n) {
        wire::Frame parsed;
        std::size_t needed = 0;
        EXPECT_EQ(wire::ParseFrame(std::span(frame.data(), n), rules, &parsed, &needed),
                  ParseResult::NeedMore)
            << n << " bytes";
        // Until the header is whole the length is unknown, so needed can only ask for the header.
        // From n = 5 on it is the total frame size, 5 + 12 = 17, not the number of bytes still to
        // come.
        EXPECT_EQ(needed, n < wire::kHeaderSize ? wire::kHeaderSize : frame.size());
    }
}

TEST(WireFrame, CompleteFrameGivesItsPayloadAndSize)
{
    const auto rules = wire::RequestRules(1024);
    auto bytes = wire::EncodeFrame(FrameType::Command, std::string_view("hello"));
    const std::size_t first = bytes.size();
    // A second frame directly behind the first shows that surplus bytes are no error: the parser
    // takes one frame and leaves the rest.
    wire::AppendFrame(bytes, FrameType::Voltage, Bytes({2}));
    wire::Frame frame;
    ASSERT_EQ(wire::ParseFrame(bytes, rules, &frame), ParseResult::Complete);
    EXPECT_EQ(frame.header.type, FrameType::Command);
    EXPECT_EQ(wire::AsText(frame.payload), "hello");
    EXPECT_EQ(frame.size, first);
    // frame.size is the step to the next frame. The first is 5 + 5 = 10 bytes, so the V frame is
    // parsed from offset 10.
    ASSERT_EQ(wire::ParseFrame(std::span(bytes).subspan(first), rules, &frame),
              ParseResult::Complete);
    EXPECT_EQ(frame.header.type, FrameType::Voltage);
    EXPECT_EQ(frame.payload[0], 2);
}

TEST(WireFrame, UnknownTypeIsInvalidAtTheFirstByte)
{
    const auto rules = wire::RequestRules(1024);
    wire::Frame frame;
    // A, D, K and E are real types but replies, and the small letters show that case matters. One
    // byte is enough for Invalid, so a reader does not wait for a header that could never be
    // accepted.
    for (int type : {0, int{'A'}, int{'D'}, int{'K'}, int{'E'}, int{'c'}, int{'h'}, 0xFF}) {
        const auto one = Bytes({type});
        EXPECT_EQ(wire::ParseFrame(one, rules, &frame), ParseResult::Invalid) << type;
    }
    // Replies are not requests, and requests are not replies.
    const auto hostRules = wire::ReplyRules(FrameType::Command);
    EXPECT_EQ(wire::ParseFrame(Bytes({'C'}), hostRules, &frame), ParseResult::Invalid);
    // K is a reply, but not one a Command gets: ReplyRules depends on the request, and even a
    // complete, well-formed frame is refused when it answers something else.
    EXPECT_EQ(wire::ParseFrame(Bytes({'K', 0, 0, 0, 0}), hostRules, &frame), ParseResult::Invalid);
}

TEST(WireFrame, LengthOverTheLimitIsInvalidFromTheHeaderAlone)
{
    wire::Frame frame;
    std::size_t needed = 0;
    // Five bytes that announce 4 GiB: refused before any payload, nothing to allocate.
    EXPECT_EQ(wire::ParseFrame(Bytes({'C', 0xFF, 0xFF, 0xFF, 0xFF}), wire::RequestRules(1024),
                               &frame, &needed),
              ParseResult::Invalid);
    // needed is written on Invalid too, and stays at the header size instead of taking the
    // announced length.
    EXPECT_EQ(needed, wire::kHeaderSize);
    // The limits themselves.
    const auto at = [](FrameType t, uint32_t n) {
        const auto h = wire::EncodeHeader(t, n);
        return std::vector<uint8_t>(h.begin(), h.end());
    };
    const auto requests = wire::RequestRules(1024);
    // The limit is inclusive: 65536 is accepted and needed becomes 5 + 65536 = 65541, while 65537
    // is refused.
    EXPECT_EQ(wire::ParseFrame(at(FrameType::Command, 65536), requests, &frame, &needed),
              ParseResult::NeedMore);
    EXPECT_EQ(needed, wire::kHeaderSize + 65536);
    EXPECT_EQ(wire::ParseFrame(at(FrameType::Command, 65537), requests, &frame),
              ParseResult::Invalid);
    // The argument of RequestRules bounds W, here at 1024 inclusive; the command limit above is
    // far larger and does not follow it.
    EXPECT_EQ(wire::ParseFrame(at(FrameType::Write, 1024), requests, &frame),
              ParseResult::NeedMore);
    EXPECT_EQ(wire::ParseFrame(at(FrameType::Write, 1025), requests, &frame), ParseResult::Invalid);
    EXPECT_EQ(wire::ParseFrame(at(FrameType::Hello, 65), requests, &frame), ParseResult::Invalid);
    const auto answers = wire::ReplyRules(FrameType::Command);
    EXPECT_EQ(wire::ParseFrame(at(FrameType::Answer, 65536), answers, &frame),
              ParseResult::NeedMore);
    EXPECT_EQ(wire::ParseFrame(at(FrameType::Answer, 65537), answers, &frame),
              ParseResult::Invalid);
    EXPECT_EQ(wire::ParseFrame(at(FrameType::Error, 257), answers, &frame), ParseResult::Invalid);
}

TEST(WireFrame, FixedSizePayloadsMustHaveTheirSize)
{
    const auto requests = wire::RequestRules(1024);
    wire::Frame frame;
    // All three announced bytes are present, yet the frame is refused, because an R payload is
    // four bytes. The length of 5 below is refused from its header alone.
    EXPECT_EQ(wire::ParseFrame(Bytes({'R', 3, 0, 0, 0, 1, 2, 3}), requests, &frame),
              ParseResult::Invalid);
    EXPECT_EQ(wire::ParseFrame(Bytes({'R', 5, 0, 0, 0}), requests, &frame), ParseResult::Invalid);
    EXPECT_EQ(wire::ParseFrame(Bytes({'V', 0, 0, 0, 0}), requests, &frame), ParseResult::Invalid);
    EXPECT_EQ(wire::ParseFrame(Bytes({'V', 2, 0, 0, 0, 1, 1}), requests, &frame),
              ParseResult::Invalid);
    // A D reply carries exactly the count asked for; K carries nothing.
    const auto data = wire::ReplyRules(FrameType::Read, 16);
    EXPECT_EQ(wire::ParseFrame(Bytes({'D', 15, 0, 0, 0}), data, &frame), ParseResult::Invalid);
    EXPECT_EQ(wire::ParseFrame(Bytes({'D', 17, 0, 0, 0}), data, &frame), ParseResult::Invalid);
    // The right count passes the length check and now only lacks its 16 bytes, hence NeedMore
    // where 15 and 17 gave Invalid.
    EXPECT_EQ(wire::ParseFrame(Bytes({'D', 16, 0, 0, 0}), data, &frame), ParseResult::NeedMore);
    const auto done = wire::ReplyRules(FrameType::Voltage);
    EXPECT_EQ(wire::ParseFrame(Bytes({'K', 1, 0, 0, 0, 0}), done, &frame), ParseResult::Invalid);
    // With a length of 0 there is nothing to wait for, so the header alone is a complete frame.
    EXPECT_EQ(wire::ParseFrame(Bytes({'K', 0, 0, 0, 0}), done, &frame), ParseResult::Complete);
}

TEST(WireFrame, HeaderParserStopsAtTheHeader)
{
    wire::FrameHeader header;
    const auto rules = wire::ReplyRules(FrameType::Read, 1u << 25);
    // The length bytes 0, 0, 0, 2 read as 2 << 24, which is 1 << 25, the count the rules ask for.
    // ParseHeader is Complete without any payload, so a caller can learn the length before it has
    // room for the data.
    EXPECT_EQ(wire::ParseHeader(Bytes({'D', 0, 0, 0, 2}), rules, &header), ParseResult::Complete);
    EXPECT_EQ(header.type, FrameType::Data);
    EXPECT_EQ(header.length, 1u << 25);
    EXPECT_EQ(wire::ParseHeader(Bytes({'D', 0, 0}), rules, &header), ParseResult::NeedMore);
    EXPECT_EQ(wire::ParseHeader(Bytes({}), rules, &header), ParseResult::NeedMore);
}

TEST(WireHello, FormatsAndParsesTheReply)
{
    EXPECT_EQ(wire::FormatHelloReply(33554432), "MERAKO/1 mem=33554432");
    uint32_t memory = 0;
    EXPECT_TRUE(wire::ParseHelloReply("MERAKO/1 mem=33554432", &memory));
    EXPECT_EQ(memory, 33554432u);
    // The largest value a uint32_t holds still parses; RefusesEverythingElse tries the next one
    // up.
    EXPECT_TRUE(wire::ParseHelloReply("MERAKO/1 mem=4294967295", &memory));
    EXPECT_EQ(memory, 4294967295u);
    EXPECT_TRUE(wire::ParseHelloReply("MERAKO/1 mem=0", &memory));
    EXPECT_EQ(memory, 0u);
}

TEST(WireHello, TheSimulatorMarksItsReplyInAWayOldHostsRead)
{
    // The mark is one extra zero before the decimal number. It leaves the value unchanged, so a
    // parser that knows nothing of it still reads 33554432.
    EXPECT_EQ(wire::FormatHelloReply(33554432, 1, true), "MERAKO/1 mem=033554432");
    EXPECT_EQ(wire::FormatHelloReply(1024, 2, true), "MERAKO/2 mem=01024");
    // A leading zero is a mark only when another digit follows: "0" is a plain zero, "00" a marked
    // one.
    const struct {
        const char* text;
        uint32_t memory;
        bool simulated;
    } cases[] = {
        {"MERAKO/1 mem=33554432", 33554432u, false},
        {"MERAKO/2 mem=033554432", 33554432u, true},
        {"MERAKO/1 mem=0", 0u, false},
        {"MERAKO/1 mem=00", 0u, true},
        {"MERAKO/2 mem=1024", 1024u, false},
    };
    for (const auto& c : cases) {
        uint32_t memory = 7;
        int version = 0;
        // Starts at the opposite of the expected value, so a parser that never writes the flag
        // fails the check below.
        bool simulated = !c.simulated;
        EXPECT_TRUE(wire::ParseHelloReply(c.text, &memory, &version, &simulated)) << c.text;
        EXPECT_EQ(memory, c.memory) << c.text;
        EXPECT_EQ(simulated, c.simulated) << c.text;
    }
    // A host that asks nothing of the mark (an older one) reads the marked reply all the same.
    uint32_t memory = 0;
    EXPECT_TRUE(wire::ParseHelloReply(wire::FormatHelloReply(4096, 1, true), &memory));
    EXPECT_EQ(memory, 4096u);
}

TEST(WireHello, RefusesEverythingElse)
{
    // The 7 must survive the whole loop: the output is written only when the text is accepted.
    uint32_t memory = 7;
    // The version 2 reply is refused here because no version pointer is passed;
    // NegotiatesTheVersion passes one and gets it accepted. 4294967296 is one past the uint32_t
    // range, and the space or "\r\n" at an end shows that the whole text must match.
    for (const char* text :
         {"", "MERAKO/1", "MERAKO/1 mem=", "MERAKO/2 mem=1024", "MERAKO/1 mem=4294967296",
          "MERAKO/1 mem=-1", "MERAKO/1 mem=+1", "MERAKO/1 mem=12 ", "MERAKO/1 mem=0x10",
          "MERAKO/1  mem=1", "merako/1 mem=1", "MERAKO/1 mem=1\r\n"}) {
        EXPECT_FALSE(wire::ParseHelloReply(text, &memory)) << '"' << text << '"';
    }
    EXPECT_EQ(memory, 7u);
}

TEST(WireTags, EncodeTheDocumentedExamples)
{
    // The tag follows the length, little-endian; a hello and its reply never carry one.
    EXPECT_EQ(wire::EncodeFrame(FrameType::Hello, std::string_view("MERAKO/2"), 7),
              Bytes({'H', 8, 0, 0, 0, 'M', 'E', 'R', 'A', 'K', 'O', '/', '2'}));
    // The length stays 13 because it does not count the tag; the frame is 5 + 2 + 13 = 20 bytes.
    EXPECT_EQ(wire::EncodeFrame(FrameType::Command, std::string_view("pll getfreq\r\n"), 0x0102),
              Bytes({'C', 13,  0,   0,   0,   0x02, 0x01, 'p', 'l',  'l',
                     ' ', 'g', 'e', 't', 'f', 'r',  'e',  'q', '\r', '\n'}));
    EXPECT_EQ(wire::EncodeFrame(FrameType::Done, Bytes({}), 0xBEEF),
              Bytes({'K', 0, 0, 0, 0, 0xEF, 0xBE}));
    EXPECT_EQ(wire::EncodeFrame(FrameType::Error, std::string_view("busy"), 0x0001),
              Bytes({'E', 4, 0, 0, 0, 0x01, 0x00, 'b', 'u', 's', 'y'}));
}

TEST(WireTags, TaggedFramesParseWithTheirTagAndHellosWithout)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        FrameType type;
        uint16_t tag;
        std::size_t headerSize;
        std::string payload;
    };
    // The read payload is given an explicit length of 4, since its zero bytes would otherwise end
    // the string after the first byte. The hello expects tag 0 and a five-byte header.
    const Case cases[] = {
        {"command", wire::EncodeFrame(FrameType::Command, std::string_view("status"), 0xA55A),
         FrameType::Command, 0xA55A, 7, "status"},
        {"read", wire::EncodeFrame(FrameType::Read, Bytes({4, 0, 0, 0}), 3), FrameType::Read, 3, 7,
         std::string("\x04\0\0\0", 4)},
        {"hello", wire::EncodeFrame(FrameType::Hello, std::string_view("MERAKO/2")),
         FrameType::Hello, 0, 5, "MERAKO/2"},
    };
    const auto rules = wire::RequestRules(1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every prefix needs more, the tag included: it comes with the header.
        for (std::size_t n = 0; n < c.bytes.size(); ++n) {
            wire::Frame parsed;
            // The last argument turns tags on for all three cases; the hello is still parsed
            // without one. A command cut after five or six bytes has its length but not its whole
            // tag, and needs more.
            EXPECT_EQ(wire::ParseFrame({c.bytes.data(), n}, rules, &parsed, nullptr, true),
                      ParseResult::NeedMore)
                << n;
        }
        wire::Frame frame;
        ASSERT_EQ(wire::ParseFrame(c.bytes, rules, &frame, nullptr, true), ParseResult::Complete);
        EXPECT_EQ(frame.header.type, c.type);
        EXPECT_EQ(frame.header.tag, c.tag);
        EXPECT_EQ(frame.header.size, c.headerSize);
        // The frame size includes the tag: the command is 7 + 6 = 13 bytes, and the hello reaches
        // 13 as 5 + 8.
        EXPECT_EQ(frame.size, c.bytes.size());
        EXPECT_EQ(wire::AsText(frame.payload), c.payload);
    }
}

TEST(WireTags, AReplyOfAnotherRequestIsReadPastWithinItsOwnLimits)
{
    const auto any = wire::AnyReplyRules(1024);
    wire::FrameHeader header;
    // A late D of another read, within the memory size: its header is taken, to skip it.
    EXPECT_EQ(wire::ParseHeader(Bytes({'D', 0, 4, 0, 0, 9, 0}), any, &header, true),
              ParseResult::Complete);
    EXPECT_EQ(header.length, 1024u);
    EXPECT_EQ(header.tag, 9);
    // Accepts then holds the parsed header against one request: a D does not answer a Command, and
    // it answers a Read only when the count is equal, 1024 but not 16.
    EXPECT_FALSE(wire::Accepts(wire::ReplyRules(FrameType::Command), header));
    EXPECT_TRUE(wire::Accepts(wire::ReplyRules(FrameType::Read, 1024), header));
    EXPECT_FALSE(wire::Accepts(wire::ReplyRules(FrameType::Read, 16), header));
    // Past the limits it is a protocol error still, never skipped.
    EXPECT_EQ(wire::ParseHeader(Bytes({'D', 1, 4, 0, 0, 9, 0}), any, &header, true),
              ParseResult::Invalid);
    // The two tag bytes are absent, yet the result is Invalid and not NeedMore: type and length
    // are judged before the tag arrives.
    EXPECT_EQ(wire::ParseHeader(Bytes({'K', 1, 0, 0, 0}), any, &header, true),
              ParseResult::Invalid);
    EXPECT_EQ(wire::ParseHeader(Bytes({'C', 1, 0, 0, 0}), any, &header, true),
              ParseResult::Invalid);
}

TEST(WireHello, NegotiatesTheVersion)
{
    EXPECT_EQ(wire::HelloVersion("MERAKO/1"), 1);
    EXPECT_EQ(wire::HelloVersion("MERAKO/2"), 2);
    // 0 stands for no known version. The whole text is compared, so "MERAKO/21" is not taken for
    // version 2 with something after it.
    for (const char* text : {"", "MERAKO/3", "MERAKO/21", "MERAKO/2 ", "merako/2", "MERAKO/0"})
        EXPECT_EQ(wire::HelloVersion(text), 0) << '"' << text << '"';
    EXPECT_EQ(wire::FormatHelloReply(1024, 2), "MERAKO/2 mem=1024");
    uint32_t memory = 0;
    int version = 0;
    EXPECT_TRUE(wire::ParseHelloReply("MERAKO/2 mem=1024", &memory, &version));
    EXPECT_EQ(memory, 1024u);
    EXPECT_EQ(version, 2);
    // version still holds 2 from the call before, so reading 1 shows that it is written again.
    EXPECT_TRUE(wire::ParseHelloReply("MERAKO/1 mem=33554432", &memory, &version));
    EXPECT_EQ(version, 1);
    for (const char* text : {"MERAKO/3 mem=1", "MERAKO/0 mem=1", "MERAKO/2 mem=", "MERAKO/22 mem=1",
                             "MERAKO/2mem=1", "MERAKO/2 mem=1 "}) {
        EXPECT_FALSE(wire::ParseHelloReply(text, &memory, &version)) << '"' << text << '"';
    }
}

TEST(WireHello, TheLastWholeHelloOfEitherVersionIsFound)
{
    const auto v1 = wire::HelloFrame(1);
    const auto v2 = wire::HelloFrame(2);
    EXPECT_EQ(v2, Bytes({'H', 8, 0, 0, 0, 'M', 'E', 'R', 'A', 'K', 'O', '/', '2'}));
    // The C header announces 65535 bytes, so the hellos added later lie inside what a frame parser
    // would take as its payload. The noise also ends in the first three bytes of a hello, a false
    // start right before the real one.
    std::vector<uint8_t> noise = Bytes({'C', 0xFF, 0xFF, 0, 0, 'H', 8, 0});
    auto at = [](const std::vector<uint8_t>& bytes) { return wire::FindLastHello(bytes); };
    // No hello found is reported as the size of the input, not as a special value.
    EXPECT_EQ(at(noise), noise.size());
    auto line = noise;
    line.insert(line.end(), v1.begin(), v1.end());
    EXPECT_EQ(at(line), noise.size());
    const std::size_t second = line.size();
    line.insert(line.end(), v2.begin(), v2.end());
    // The noise is 8 bytes and each hello 13, so the hellos start at 8 and 21, and the later one
    // wins.
    EXPECT_EQ(at(line), second);
    // A hello with another version digit, or cut short, is no hello.
    auto other = v2;
    other.back() = '3';
    EXPECT_EQ(at(other), other.size());
    // Without its last byte the second hello no longer counts, and the search falls back to the
    // whole one at 8.
    line.pop_back();
    EXPECT_EQ(at(line), noise.size());
}

} // namespace
