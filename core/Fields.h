#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What each value of an adapter command may hold, in one place: the panel's checks, merako's
// range checks and their messages all come from here.
namespace core::field {

// The adapter's memory buffer; reads, writes and emulated flash images stay within it.
inline constexpr uint32_t kMemorySize = 32u * 1024u * 1024u;
// A register address of an I2C device is 0 to 4 bytes long.
inline constexpr uint32_t kMaxAddressSize = 4;
// An array read or written in one command; 255 values fit the 1,024-byte answer buffer.
inline constexpr uint32_t kMaxArrayCount = 255;
// One I2C write carries at most this many bytes, register address included.
inline constexpr uint32_t kMaxI2cWriteBytes = 5;
// The slave address goes out in 16 bits; a bus scan answers 7-bit addresses.
inline constexpr uint32_t kMaxSlave = 0xFFFF;
inline constexpr uint32_t kMaxScanAddress = 0x7F;
// MDIO: 5-bit PHY and register addresses, 16-bit registers.
inline constexpr uint32_t kMaxMdioAddress = 31;
inline constexpr uint32_t kMaxMdioValue = 0xFFFF;
// Frequencies, sizes and counts go out as signed 32-bit decimal numbers ("%d").
inline constexpr uint32_t kMaxSigned = 0x7FFFFFFFu;
// The SPI clock in kilohertz whose hertz still fit that field.
inline constexpr uint32_t kMaxSpiKilohertz = kMaxSigned / 1000u;

// The widest value an answer gives: the PLL's frequency in hertz.
inline constexpr uint32_t kMaxHertz = 0xFFFFFFFFu;
// Bytes read over I2C and SPI.
inline constexpr uint32_t kMaxByte = 0xFF;

// "the adapter answered 99999999999 for the frequency in hertz, beyond its field of 0 to
// 4294967295"
std::string ValueBeyondField(std::string_view value, std::string_view field, uint32_t most);

// The largest register address that addressSize bytes carry (0 for no address bytes).
uint32_t MaxRegister(uint32_t addressSize);

// A value read from a script's argument, or why it cannot fill its field. The message names
// the argument: "REG: 0x100 is above 0xFF, the most that 1 address byte carries".
struct Read {
    std::optional<uint32_t> value;
    std::string error;
};

// One whole number by the panel's bases ("0x" hexadecimal, a leading "0" octal, else decimal),
// without a sign, from least to most. why, when given, is said after a value above most.
Read Number(std::string_view argument, std::string_view text, uint32_t least, uint32_t most,
            std::string_view why = {});

// Kilohertz with decimals ("100000.5") as the hertz of a signed 32-bit field, truncated to whole
// hertz as the panel does; "1e3" and the like are accepted, signs, infinities and words are not.
Read Kilohertz(std::string_view argument, std::string_view text);

// Messages of merako that are not the panel's.
namespace text {
inline constexpr std::string_view kScanAddressTooHigh =
    "the adapter answered an address above 0x7F to a bus scan";
inline constexpr std::string_view kVerifyFailed = "the bytes read back differ from those written";
inline constexpr std::string_view kRefused = "the adapter refused the command";
inline constexpr std::string_view kNoMemory = "not enough memory for the transfer";
inline constexpr std::string_view kNoAdapterChosen =
    "no adapter chosen (MERAKO_DEVICE is unset): using a simulated adapter that starts afresh "
    "on every run; choose one with --device, or --device sim for this one";
} // namespace text

} // namespace core::field
