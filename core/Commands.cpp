/*
 * Builds the adapter's command lines as text and sends nothing itself. Most functions in cmd pair
 * a fixed format with their arguments and leave the work to FormatCommand, which takes the
 * arguments in order as 32-bit patterns. Signed values go through U on the way in and are turned
 * back by "%d". A format that does not fit its arguments ends the process rather than producing a
 * wrong command.
 */
#include "core/Commands.h"

#include <array>
#include <charconv>
#include <cstdlib>

namespace core {

namespace {

std::string Hex(uint32_t value)
{
    // Eight digits hold the largest value, ffffffff, so the conversion cannot run out of room and
    // its error is ignored. to_chars writes no terminator, hence the string made from a range.
    char digits[8];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, 16);
    (void)error;
    return std::string(digits, end);
}

} // namespace

std::string FormatCommand(const char* format, std::initializer_list<uint32_t> args)
{
    std::string out;
    auto arg = args.begin();
    auto next = [&]() -> uint32_t {
        // A format with more conversions than arguments is a programming error of this file.
        if (arg == args.end())
            std::abort();
        return *arg++;
    };
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // Steps onto the conversion letter. A "%" at the very end of a format lands on the
        // terminator and aborts below, so the scan never runs past it.
        ++p;
        switch (*p) {
        case 'd':
            // The cast restores the sign: the pattern 0xFFFFFFFF is written as -1.
            out += std::to_string(static_cast<int32_t>(next()));
            break;
        case 'x':
            out += Hex(next());
            break;
        case '%':
            out += '%';
            break;
        default:
            std::abort();
        }
    }
    return out;
}

namespace cmd {

namespace {

// Braces around uint32_t arguments refuse an int32_t variable as narrowing, so the conversion is
// spelled out; it keeps all 32 bits.
uint32_t U(int32_t v)
{
    return static_cast<uint32_t>(v);
}

} // namespace

std::string Raw(std::string_view text)
{
    // The text is not used as a format, so a "%" typed by the operator goes out unchanged.
    std::string out(text);
    out += "\r\n";
    return out;
}

std::string GpioConfigure(int32_t pin, int32_t slot)
{
    return FormatCommand("gpio configure %d,%d\r\n", {U(pin), U(slot)});
}

std::string I2cWrite(int32_t bus, uint32_t slave, std::span<const uint32_t> bytes)
{
    // Indexed by the number of bytes: bus 1, slave 0x50 and the bytes 0x10, 0xFF pick the third
    // entry and give "i2c write 1,0x50,0x10,0xff".
    static constexpr std::array<const char*, 6> kFormats = {
        "i2c write %d,0x%x\r\n",
        "i2c write %d,0x%x,0x%x\r\n",
        "i2c write %d,0x%x,0x%x,0x%x\r\n",
        "i2c write %d,0x%x,0x%x,0x%x,0x%x\r\n",
        "i2c write %d,0x%x,0x%x,0x%x,0x%x,0x%x\r\n",
        "i2c write %d,0x%x,0x%x,0x%x,0x%x,0x%x,0x%x\r\n",
    };
    // Six or more bytes have no format and would also overrun the five slots of b.
    if (bytes.size() >= kFormats.size())
        std::abort();
    std::array<uint32_t, 5> b{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        b[i] = bytes[i];
    // Arguments beyond the format's conversions are not used.
    return FormatCommand(kFormats[bytes.size()], {U(bus), slave, b[0], b[1], b[2], b[3], b[4]});
}

std::string I2cReadOne(int32_t bus, uint32_t slave)
{
    // Gives the same text as I2cRead with a count of 1.
    return FormatCommand("i2c read %d,0x%x,1\r\n", {U(bus), slave});
}

std::string I2cRead(int32_t bus, uint32_t slave, int32_t count)
{
    return FormatCommand("i2c read %d,0x%x,%d\r\n", {U(bus), slave, U(count)});
}

std::string I2cScan(int32_t bus)
{
    // Any bus but 1 is written as 2, here and in I2cConfigure; the read and write commands print
    // the number they are given.
    return bus == 1 ? std::string("i2c scan 1\r\n") : std::string("i2c scan 2\r\n");
}

std::string I2cConfigure(int32_t bus, int32_t speedIndex)
{
    return bus == 1 ? FormatCommand("i2c configure 1,%d\r\n", {U(speedIndex)})
                    : FormatCommand("i2c configure 2,%d\r\n", {U(speedIndex)});
}

std::string I2cWriteBuffer(int32_t bus, int32_t count)
{
    return FormatCommand("i2c writebuffer %d,%d,1\r\n", {U(bus), U(count)});
}

std::string SpiConfigure(int32_t ncsPolarity, int32_t clockPolarity, int32_t clockPhase,
                         int32_t hertz, int32_t firstBit)
{
    return FormatCommand("spi configure 1,%d,%d,%d,%d,%d\r\n",
                         {U(ncsPolarity), U(clockPolarity), U(clockPhase), U(hertz), U(firstBit)});
}

std::string SpiRead(int32_t count)
{
    return FormatCommand("spi read 1,%d\r\n", {U(count)});
}

std::string MdioRead(int32_t phy, int32_t reg)
{
    return FormatCommand("mdio read %d,%d\r\n", {U(phy), U(reg)});
}

std::string MdioWrite(int32_t phy, int32_t reg, int32_t value)
{
    // All three numbers are decimal, unlike the I2C bytes: the value 0x8000 goes out as 32768.
    return FormatCommand("mdio write %d,%d,%d\r\n", {U(phy), U(reg), U(value)});
}

std::string PllGetFreq()
{
    return std::string("pll getfreq\r\n");
}

std::string PllSetFreq(int32_t hertz)
{
    return FormatCommand("pll setfreq %d\r\n", {U(hertz)});
}

std::string SpiflashStart(int32_t size)
{
    return FormatCommand("spiflash start %d\r\n", {U(size)});
}

std::string SpiflashStop()
{
    return std::string("spiflash stop\r\n");
}

} // namespace cmd
} // namespace core
