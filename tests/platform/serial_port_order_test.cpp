// The order serial ports are listed in: numbers by their value, so COM10 follows COM9.
#include <gtest/gtest.h>
#include <string>

#include "platform/SerialPorts.h"

namespace {

TEST(SerialPortOrder, NumbersByValueTextByCharacter)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"COM2", "COM10"},
        {"COM9", "COM10"},
        {"/dev/ttyUSB9", "/dev/ttyUSB10"},
        {"/dev/ttyACM0", "/dev/ttyS0"},
        {"/dev/ttyS1", "/dev/ttyS1a"},
        {"/dev/tty1x", "/dev/tty01y"}, // equal numbers: what follows decides
        {"COM01", "COM1"},             // equal but for a zero: still one order
        {"COM3", "LPT1"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(platform::PortPathBefore(c.before, c.after)) << c.before << " < " << c.after;
        EXPECT_FALSE(platform::PortPathBefore(c.after, c.before)) << c.after << " < " << c.before;
    }
    EXPECT_FALSE(platform::PortPathBefore("COM4", "COM4"));
}

} // namespace
