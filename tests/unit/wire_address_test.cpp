// HOST:PORT as MERAKO_DEVICE=tcp:HOST:PORT and merako-sim --listen spell it.
#include <gtest/gtest.h>

#include "wire/Address.h"

namespace {

TEST(WireAddress, HostAndPort)
{
    auto a = wire::ParseHostPort("127.0.0.1:5025", false, false);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "127.0.0.1");
    EXPECT_EQ(a->port, 5025);
    a = wire::ParseHostPort("localhost:1", false, false);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "localhost");
    // The brackets keep the address's own colons apart from the one before the port and are not
    // part of the host; 65535 is the highest port taken.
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
    EXPECT_EQ(a->host, "");
    EXPECT_EQ(a->port, 5025);
    // The third argument admits port 0, the second a missing host, with or without its colon.
    a = wire::ParseHostPort(":0", true, true);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->port, 0);
}

TEST(WireAddress, RefusesMalformedText)
{
    // Port 0 and 65536 lie just outside the range, a sign or a letter spoils the number, and an
    // IPv6 address without both brackets is refused.
    for (const char* text :
         {"", ":", "host:", "host:0", "host:65536", "host:-1", "host:+1", "host:12x", "host:123456",
          "::1:5025", "[::1:5025", "a b:1", "host:port"}) {
        EXPECT_FALSE(wire::ParseHostPort(text, false, false)) << '"' << text << '"';
    }
    EXPECT_TRUE(wire::ParseHostPort("host:0", false, true));
}

} // namespace
