// HOST:PORT as MERAKO_DEVICE=tcp:HOST:PORT and merako-sim --listen spell it.
#include <gtest/gtest.h>

#include "wire/Address.h"

namespace {

TEST(WireAddress, HostAndPort)
{
    // The second argument allows a text without a host, the third allows port 0. With both off, a
    // host and a port from 1 to 65535 are needed.
    auto a = wire::ParseHostPort("127.0.0.1:5025", false, false);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "127.0.0.1");
    EXPECT_EQ(a->port, 5025);
    a = wire::ParseHostPort("localhost:1", false, false);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "localhost");
    // The brackets keep the colons of an IPv6 address apart from the one before the port, and are
    // not part of the host returned.
    a = wire::ParseHostPort("[::1]:65535", false, false);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "::1");
    EXPECT_EQ(a->port, 65535);
}

TEST(WireAddress, BarePortOnlyWhereAllowed)
{
    EXPECT_FALSE(wire::ParseHostPort("5025", false, false));
    EXPECT_FALSE(wire::ParseHostPort(":5025", false, false));
    auto a = wire::ParseHostPort("5025", true, false);
    ASSERT_TRUE(a);
    // An empty host tells the caller that none was given.
    EXPECT_EQ(a->host, "");
    EXPECT_EQ(a->port, 5025);
    // A colon with no host before it counts as a bare port too.
    a = wire::ParseHostPort(":0", true, true);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->port, 0);
}

TEST(WireAddress, RefusesMalformedText)
{
    // Among these, 65536 is one past the 16-bit range, signs and trailing letters are refused
    // rather than skipped, and "::1:5025" without brackets does not show where the address ends.
    for (const char* text :
         {"", ":", "host:", "host:0", "host:65536", "host:-1", "host:+1", "host:12x", "host:123456",
          "::1:5025", "[::1:5025", "a b:1", "host:port"}) {
        EXPECT_FALSE(wire::ParseHostPort(text, false, false)) << '"' << text << '"';
    }
    // Only the flag differs from the list above, so it was the zero that was refused there and not
    // the form.
    EXPECT_TRUE(wire::ParseHostPort("host:0", false, true));
}

} // namespace

namespace {

// MERAKO_DEVICE: one reader for the library and the panel.
TEST(WireDeviceChoice, NamesEveryKindOfLink)
{
    struct Case {
        const char* text;
        wire::DeviceKind kind;
        const char* link; // as the panel names it
        // Both this and floor are compared for serial links only; the zeros in the other rows
        // stand for nothing.
        uint32_t baudRate;
        uint64_t floor; // the serial deadline's floor rate, bytes per second
    };
    // Without "@rate" a serial link gets 115200. The floor is the rate divided by 20: 115200 gives
    // 5760 and 9600 gives 480.
    const Case cases[] = {
        {"", wire::DeviceKind::Simulated, "simulated adapter", 0, 0},
        {"sim", wire::DeviceKind::Simulated, "simulated adapter", 0, 0},
        {"none", wire::DeviceKind::None, "no adapter", 0, 0},
        {"tcp:127.0.0.1:5025", wire::DeviceKind::Tcp, "tcp:127.0.0.1:5025", 0, 0},
        {"tcp:[::1]:5025", wire::DeviceKind::Tcp, "tcp:[::1]:5025", 0, 0},
        {"serial:/dev/ttyACM0", wire::DeviceKind::Serial, "serial:/dev/ttyACM0", 115200, 5760},
        {"serial:/dev/ttyUSB0@921600", wire::DeviceKind::Serial, "serial:/dev/ttyUSB0", 921600,
         46080},
        {"serial:COM3@115200", wire::DeviceKind::Serial, "serial:COM3", 115200, 5760},
        {"serial:COM3@9600", wire::DeviceKind::Serial, "serial:COM3", 9600, 480},
        // An '@' in a port's name that is no rate belongs to the name.
        {"serial:/dev/serial/by-id/usb@1-if00", wire::DeviceKind::Serial,
         "serial:/dev/serial/by-id/usb@1-if00", 115200, 5760},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = wire::ParseDeviceChoice(c.text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->kind, c.kind);
        // The description leaves out the rate, so two rows for COM3 at different rates have the
        // same link text.
        EXPECT_EQ(wire::DescribeLink(*parsed), c.link);
        if (c.kind == wire::DeviceKind::Serial) {
            EXPECT_EQ(parsed->baudRate, c.baudRate);
            EXPECT_EQ(wire::SerialFloorBytesPerSecond(parsed->baudRate), c.floor);
        }
    }
}

TEST(WireDeviceChoice, RefusesWhatNamesNoLink)
{
    // A prefix alone is not enough, and prefixes are matched in lower case. For serial links an
    // empty rate, 0 and 4000001 are refused, as is 99999999999, which does not fit in 32 bits.
    // Digits after the '@' are thus a rate even when out of range, and do not fall back to being
    // part of the name.
    for (const char* text :
         {"simulated", "sim:", "none:x", "tcp", "tcp:", "tcp:host", "tcp::5025", "tcp:host:0",
          "serial", "serial:", "serial:@115200", "serial:COM3@", "serial:COM3@0",
          "serial:COM3@4000001", "serial:COM3@99999999999", "usb:1", "TCP:host:1"}) {
        EXPECT_FALSE(wire::ParseDeviceChoice(text)) << '"' << text << '"';
    }
}

} // namespace
