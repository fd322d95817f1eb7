#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/DeviceLink.h"
#include "core/Fields.h"
#include "core/Pins.h"
#include "wire/Voltage.h"

// Every operation of the panel's pages, without the pages: each takes plain values, sends its
// commands in their set order and returns what came back, or the failure with the message the
// operator is shown.
namespace core {

// How an operation ended. Operations stop at their first failure. A failure may carry no message:
// the operation stopped quietly, as when the memory for a transfer cannot be had.
struct Outcome {
    bool ok = true;
    std::vector<std::string> messages;
    // Each answer that lacked the "OK" (or "OK,") it should hold, or held what the command
    // cannot answer, in the order received. The panel goes by ok and messages and shows nothing
    // for some of these; merako reports every one, so a script never takes a refusal for
    // success.
    std::vector<std::string> refusals;
    // Why an answer that held its "OK," was refused all the same: a value its field cannot
    // hold, named. The panel shows none of these and goes on showing what it always showed.
    std::vector<std::string> answerFaults;

    static Outcome Failure(std::string_view message)
    {
        Outcome outcome;
        outcome.Fail(message);
        return outcome;
    }

    // Nothing failed and the adapter refused nothing.
    bool Accepted() const { return ok && refusals.empty(); }

    void Fail(std::string_view message)
    {
        ok = false;
        messages.emplace_back(message);
    }
    void FailQuietly() { ok = false; }
};

// An outcome with the values read. value holds what the operation gives even when it failed,
// where the page shows something anyway (the PLL frequency shows 0 after a refusal).
template <class T> struct Result : Outcome {
    T value{};
};

// The messages of the panel's operations.
namespace text {
inline constexpr std::string_view kSizeRefused = "4 byte max reg address allowed";
inline constexpr std::string_view kCountRefused = "Not more then 255 bytes array allowed";
inline constexpr std::string_view kNoI2cDevice = "MERAKO cannot find I2C device";
inline constexpr std::string_view kNoI2cDevices = "MERAKO cannot find I2C devices";
inline constexpr std::string_view kCannotWriteI2c = "MERAKO cannot write into I2C device";
inline constexpr std::string_view kCannotReadI2c = "MERAKO cannot read from I2C device";
inline constexpr std::string_view kSpiSetup = "MERAKO failed to set parameters of SPI bus";
inline constexpr std::string_view kSpiRead = "MERAKO cannot get data over SPI bus";
inline constexpr std::string_view kNoMdioDevice = "MERAKO cannot find MDIO device";
inline constexpr std::string_view kPllGet = "MERAKO cannot get PLL frequency";
inline constexpr std::string_view kEmulatorStart = "MERAKO cannot start SPI Flash emulator";
inline constexpr std::string_view kEmulatorStop = "MERAKO cannot stop SPI Flash emulator";
inline constexpr std::string_view kSizeMismatch = "File size not match with data size";
inline constexpr std::string_view kPinmuxUpdated = "Pinmux updated";
inline constexpr std::string_view kStoredIntoAdapter = "Buffer stored into the MERAKO";
inline constexpr std::string_view kStoredIntoFile = "Buffer stored into the file";
inline constexpr std::string_view kNoDevice = "MERAKO device not found";
// "MERAKO cannot configure pin N"
std::string CannotConfigurePin(int pin);
} // namespace text

// The raw console: text goes out as it stands with CR LF behind it; the answer comes back. An
// answer without "OK" is a refusal. answerSize is the buffer the library fills: the panel's
// 1,024 bytes, or room for the longest answer the link can carry (kLongestAnswer) so that
// nothing is cut.
inline constexpr int32_t kLongestAnswer = 65536;
Result<std::string> SendRaw(IDeviceLink& link, std::string_view text, int32_t answerSize = 1024);

// The I/O voltage, from the one list of levels every folder shares.
using Voltage = wire::Voltage;
Outcome SetVoltage(IDeviceLink& link, Voltage voltage);

// A block of memory read from the adapter. Not cleared before the read: a dump of megabytes
// is written once.
struct MemoryBlock {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;
};
// The first size bytes of the adapter's memory buffer. A block that cannot be had stops
// quietly, before any call.
Result<MemoryBlock> ReadMemory(IDeviceLink& link, uint32_t size);
// Stores size bytes at the start of the memory buffer, with the 128 zero bytes the library
// takes behind them.
Outcome WriteMemory(IDeviceLink& link, const uint8_t* data, uint32_t size);
// "Restore from file" and "Load firmware": the whole file to the start of the memory buffer.
// A file that cannot be opened stops quietly; a file of 4 GiB or more, whose length a 32-bit
// count cannot carry, and a short read fail with kSizeMismatch and send nothing. onSize runs
// once the file's length is known and accepted, before the transfer.
Outcome WriteMemoryFromFile(IDeviceLink& link, const std::filesystem::path& path,
                            const std::function<void(uint32_t size)>& onSize = {});

// Where an I2C register operation goes.
struct I2cTarget {
    int32_t bus = 1;          // 1 or 2
    uint32_t slave = 0x5D;    // the low 16 bits are used
    uint32_t addressSize = 1; // 0 to 4 pass the size check
    uint32_t address = 0;
};
// One register's value; no value (and no failure) when the adapter returned anything but one
// byte.
Result<std::optional<uint8_t>> I2cReadRegister(IDeviceLink& link, const I2cTarget& target);
Outcome I2cWriteRegister(IDeviceLink& link, const I2cTarget& target, uint32_t value);
// Writes the register address and then the bytes (the low 8 bits of each, at most 5 in all
// with the address bytes).
Outcome I2cWriteBytes(IDeviceLink& link, const I2cTarget& target, std::span<const uint32_t> values);
// count bytes from the register on; what the adapter returned, fewer or more.
Result<std::vector<uint8_t>> I2cReadArray(IDeviceLink& link, const I2cTarget& target,
                                          uint32_t count);
// The register address, then count bytes from the start of the memory buffer. The buffer
// write goes out only when the address write was taken.
Outcome I2cWriteBuffer(IDeviceLink& link, const I2cTarget& target, uint32_t count);
Result<std::vector<uint8_t>> I2cScan(IDeviceLink& link, int32_t bus);
// speedIndex: 0 100 kHz, 1 400 kHz, 2 1 MHz. The answer carries nothing to check.
Outcome I2cSetSpeed(IDeviceLink& link, int32_t bus, int32_t speedIndex);

struct SpiSettings {
    int32_t ncsPolarity = 0;   // 0 low, 1 high
    int32_t clockPolarity = 0; // 0 low, 1 high
    int32_t clockPhase = 0;    // 0 first edge, 1 second edge
    int32_t firstBit = 0;      // 0 MSB, 1 LSB
    uint32_t kilohertz = 1000; // times 1000 in 32-bit unsigned arithmetic
};
Outcome SpiConfigure(IDeviceLink& link, const SpiSettings& settings);
Result<std::vector<uint8_t>> SpiRead(IDeviceLink& link, uint32_t count);

Result<uint16_t> MdioRead(IDeviceLink& link, int32_t phy, int32_t reg);
Outcome MdioWrite(IDeviceLink& link, int32_t phy, int32_t reg, int32_t value);

// The adapter's frequency in hertz; 0 with kPllGet when the answer has no data.
Result<uint32_t> PllGet(IDeviceLink& link);
Outcome PllSet(IDeviceLink& link, int32_t hertz);

// One pin and the function slot to route to it.
struct PinFunction {
    int32_t pin = 0;
    int32_t slot = 0;
};
// Configures the pins in the order given; stops at the first pin the adapter refuses.
Outcome ConfigurePins(IDeviceLink& link, std::span<const PinFunction> pins);
// One function slot per pin, pin 0 first; stops at the first pin the adapter refuses.
Outcome UpdatePinMultiplexer(IDeviceLink& link, std::span<const int32_t, kPinCount> pinSlots);

Outcome FlashStart(IDeviceLink& link, int32_t size);
Outcome FlashStop(IDeviceLink& link);

} // namespace core
