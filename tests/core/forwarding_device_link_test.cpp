/*
 * Checks that a forwarding wrapper passes calls to its inner link and lets a subclass run code
 * around them. The subclass here receives each call as a callable and notes how many calls the
 * inner fake has recorded before and after running it. The first test sends a table of calls
 * through it and compares results, arguments and notes; the second replaces one call and checks
 * that another still passes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ForwardingDeviceLink.h"
#include "tests/fake/FakeDeviceLink.h"

using testing_support::CFakeDeviceLink;

namespace {

// A wrapper that notes what it saw around each call, as the waiting link shows its cursor.
class CNotingLink final : public core::CForwardingDeviceLink {
public:
    using CForwardingDeviceLink::CForwardingDeviceLink;
    std::vector<std::string> notes;
    // Must be set to the fake the wrapper was built on before the first call, since Around reads
    // its call count.
    CFakeDeviceLink* inner = nullptr;

protected:
    int32_t Around(const core::CDeviceCall& call) override
    {
        notes.push_back("before " + std::to_string(inner->calls.size()));
        const int32_t result = call();
        notes.push_back("after " + std::to_string(inner->calls.size()));
        return result;
    }
};

struct Forwarded {
    const char* name;
    std::function<int32_t(core::IDeviceLink&)> call;
};

} // namespace

// Every call reaches the inner link once, inside Around, with its arguments,
// and its result comes back unchanged.
TEST(ForwardingDeviceLink, EveryCallGoesThroughAroundToTheInnerLink)
{
    CFakeDeviceLink fake;
    fake.openResult = 7;
    fake.putBufferResult = 4;
    fake.voltageResult = 3;
    fake.memory = {0xAB, 0xCD};
    fake.QueueAnswer("OK,42\r\n", 1);
    CNotingLink link(fake);
    link.inner = &fake;

    char answer[16] = {};
    std::array<unsigned char, 2> got{};
    // Longer than the length of 3 given to PutBuffer, and just those three bytes are expected in
    // the fake's record.
    std::array<unsigned char, 3 + 128> sent{1, 2, 3};
    const Forwarded calls[] = {
        {"OpenDevice", [](core::IDeviceLink& l) { return l.OpenDevice(); }},
        {"SendCommand",
         [&](core::IDeviceLink& l) { return l.SendCommand("hello\r\n", answer, 16); }},
        {"GetBuffer", [&](core::IDeviceLink& l) { return l.GetBuffer(got.data(), 2); }},
        {"PutBuffer", [&](core::IDeviceLink& l) { return l.PutBuffer(sent.data(), 3); }},
        {"SetVoltage", [](core::IDeviceLink& l) { return l.SetVoltage(wire::Voltage::V2_5); }},
        {"CloseDevice", [](core::IDeviceLink& l) { return l.CloseDevice(); }},
    };
    // Same order as the table above; the checks after the loop pick recorded calls by that
    // position too.
    const int32_t expected[] = {7, 1, 1, 4, 3, 1};
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        link.notes.clear();
        EXPECT_EQ(calls[i].call(link), expected[i]) << calls[i].name;
        // For PutBuffer, i is 3: the fake must then hold four calls and the notes read "before 3"
        // and "after 4". A wrong count ends the test, because later lines index into the record.
        ASSERT_EQ(fake.calls.size(), i + 1) << calls[i].name;
        EXPECT_EQ(fake.calls.back().name, calls[i].name);
        EXPECT_EQ(link.notes, (std::vector<std::string>{"before " + std::to_string(i),
                                                        "after " + std::to_string(i + 1)}))
            << calls[i].name << " ran inside Around, once";
    }
    EXPECT_EQ(fake.calls[1].command, "hello\r\n");
    EXPECT_EQ(fake.calls[1].size, 16);
    EXPECT_STREQ(answer, "OK,42\r\n");
    EXPECT_EQ(got, (std::array<unsigned char, 2>{0xAB, 0xCD}));
    EXPECT_EQ(fake.calls[3].data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(fake.calls[4].voltage, wire::Voltage::V2_5);
}

// Without an Around of its own a wrapper is transparent; a call it overrides is its own.
TEST(ForwardingDeviceLink, ACallOverriddenAloneLeavesTheOthersForwarded)
{
    class CNeverOpens final : public core::CForwardingDeviceLink {
    public:
        using CForwardingDeviceLink::CForwardingDeviceLink;
        // Does not reach the inner link, so the fake counts no OpenDevice.
        int32_t OpenDevice() override { return 0; }
    };
    CFakeDeviceLink fake;
    CNeverOpens link(fake);
    EXPECT_EQ(link.OpenDevice(), 0);
    EXPECT_EQ(fake.Count("OpenDevice"), 0);
    char answer[8] = {};
    EXPECT_EQ(link.SendCommand("status\r\n", answer, 8), 1);
    EXPECT_EQ(fake.Commands(), std::vector<std::string>{"status\r\n"});
}
