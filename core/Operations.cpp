#include "core/Operations.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

#include "core/Commands.h"
#include "core/Exchange.h"
#include "core/NumberRule.h"
#include "platform/Files.h"

namespace core {

namespace text {
std::string CannotConfigurePin(int pin)
{
    return "MERAKO cannot configure pin " + std::to_string(pin);
}
} // namespace text

namespace {

using field::kMaxAddressSize;
using field::kMaxArrayCount;
// PutBuffer takes the data followed by this many zero bytes.
constexpr uint64_t kZeroTail = 128;

// One exchange; false, with the failure recorded, when the library call failed.
bool Send(IDeviceLink& link, const std::string& command, CAnswerBuffer& answer, Outcome& outcome)
{
    if (Exchange(link, command, answer))
        return true;
    outcome.Fail(kNotResponding);
    return false;
}

// An answer without the "OK" it should hold: a refusal, whether or not the panel says so.
void Refused(Outcome& outcome, const CAnswerBuffer& answer)
{
    outcome.refusals.emplace_back(answer.Text());
}

// What an answer must hold to be taken: "OK" for an acknowledgement, "OK," for data.
enum class Holds { Ok, Data };

// The fail message of a command whose refusal the panel never reported: the refusal is
// recorded and the outcome stays ok.
constexpr std::optional<std::string_view> kUnreported = std::nullopt;

// One command whose answer is checked, as nearly every operation sends it: true when the call
// succeeded and the answer holds what it must. A failed call is recorded as not responding; an
// answer without what it must hold is recorded as a refusal and fails the outcome with
// failMessage (unless it is kUnreported).
bool SendChecked(IDeviceLink& link, const std::string& command, Holds holds,
                 std::optional<std::string_view> failMessage, CAnswerBuffer& answer,
                 Outcome& outcome)
{
    if (!Send(link, command, answer, outcome))
        return false;
    if (holds == Holds::Ok ? AnswerHasOK(answer.Text()) : AnswerHasData(answer.Text()))
        return true;
    Refused(outcome, answer);
    if (failMessage)
        outcome.Fail(*failMessage);
    return false;
}

// A data answer with a value its field cannot hold is refused, the value named; the panel goes
// by ok and messages and shows what it showed before.
void CheckValues(Outcome& outcome, const CAnswerBuffer& answer, uint32_t most,
                 std::string_view field)
{
    if (const auto beyond = ValueBeyond(answer.Text(), most)) {
        Refused(outcome, answer);
        outcome.answerFaults.push_back(field::ValueBeyondField(*beyond, field, most));
    }
}

// The low 8 bits of each value of a data answer, in answer order.
std::vector<uint8_t> AnswerBytes(std::string_view answer)
{
    std::vector<uint8_t> bytes;
    for (const uint32_t value : ParseAnswerValues(answer))
        bytes.push_back(static_cast<uint8_t>(value & 0xFFu));
    return bytes;
}

// A transfer block of size bytes, not cleared; null when that much memory cannot be had.
std::unique_ptr<uint8_t[]> TryAllocateBlock(std::size_t size)
{
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

// The size low-order bytes of a register address, most significant first; higher bytes are
// dropped. The size has passed the size check.
std::vector<uint32_t> AddressBytes(uint32_t address, uint32_t size)
{
    std::vector<uint32_t> bytes;
    for (uint32_t i = size; i-- > 0;)
        bytes.push_back((address >> (8 * i)) & 0xFFu);
    return bytes;
}

uint32_t Slave(const I2cTarget& target)
{
    return target.slave & 0xFFFFu;
}

// Unsigned: a negative entry is a huge size and is refused too.
bool CheckAddressSize(const I2cTarget& target, Outcome& outcome)
{
    if (target.addressSize <= kMaxAddressSize)
        return true;
    outcome.Fail(text::kSizeRefused);
    return false;
}

// Points the device at the register before a read: the address write for sizes 1 to 4, or
// nothing for size 0.
bool PointAtRegister(IDeviceLink& link, const I2cTarget& target, CAnswerBuffer& answer,
                     Outcome& outcome)
{
    if (target.addressSize == 0)
        return true;
    const auto address = AddressBytes(target.address, target.addressSize);
    return SendChecked(link, cmd::I2cWrite(target.bus, Slave(target), address), Holds::Ok,
                       text::kNoI2cDevice, answer, outcome);
}

// One command whose answer must hold "OK"; failMessage, if any, when it does not.
Outcome Acknowledged(IDeviceLink& link, const std::string& command,
                     std::optional<std::string_view> failMessage)
{
    Outcome outcome;
    CAnswerBuffer answer;
    SendChecked(link, command, Holds::Ok, failMessage, answer, outcome);
    return outcome;
}

// One command whose answer must hold data; its bytes, or failMessage.
Result<std::vector<uint8_t>> DataBytes(IDeviceLink& link, const std::string& command,
                                       std::string_view failMessage)
{
    Result<std::vector<uint8_t>> result;
    CAnswerBuffer answer;
    if (!SendChecked(link, command, Holds::Data, failMessage, answer, result))
        return result;
    result.value = AnswerBytes(answer.Text());
    CheckValues(result, answer, field::kMaxByte, "a byte");
    return result;
}

} // namespace

Result<std::string> SendRaw(IDeviceLink& link, std::string_view text, int32_t answerSize)
{
    Result<std::string> result;
    if (answerSize <= CAnswerBuffer::kSize) {
        CAnswerBuffer answer;
        if (Send(link, cmd::Raw(text), answer, result))
            result.value = std::string(answer.Text());
    } else {
        // One byte more than the longest answer, for the zero behind it.
        std::vector<char> answer(static_cast<std::size_t>(answerSize) + 1, '\0');
        const std::string command = cmd::Raw(text);
        if (link.SendCommand(command.c_str(), answer.data(), answerSize + 1) != 1)
            result.Fail(kNotResponding);
        else
            result.value = std::string(answer.data(), strnlen(answer.data(), answer.size()));
    }
    if (result.ok && !AnswerHasOK(result.value))
        result.refusals.push_back(result.value);
    return result;
}

Outcome SetVoltage(IDeviceLink& link, Voltage voltage)
{
    Outcome outcome;
    // Any non-zero result switched the voltage.
    if (link.SetVoltage(voltage) == 0)
        outcome.Fail(kNotResponding);
    return outcome;
}

Result<MemoryBlock> ReadMemory(IDeviceLink& link, uint32_t size)
{
    Result<MemoryBlock> result;
    std::unique_ptr<uint8_t[]> block = TryAllocateBlock(size);
    if (!block) {
        result.FailQuietly();
        return result;
    }
    if (link.GetBuffer(block.get(), size) != 1) {
        result.Fail(kNotResponding);
        return result;
    }
    result.value.bytes = std::move(block);
    result.value.size = size;
    return result;
}

Outcome WriteMemory(IDeviceLink& link, const uint8_t* data, uint32_t size)
{
    Outcome outcome;
    if (size + kZeroTail > UINT32_MAX) {
        outcome.FailQuietly();
        return outcome;
    }
    const auto total = static_cast<std::size_t>(size + kZeroTail);
    std::unique_ptr<uint8_t[]> block = TryAllocateBlock(total);
    if (!block) {
        outcome.FailQuietly();
        return outcome;
    }
    if (size)
        std::memcpy(block.get(), data, size);
    std::memset(block.get() + size, 0, kZeroTail);
    if (link.PutBuffer(block.get(), size) != 1)
        outcome.Fail(kNotResponding);
    return outcome;
}

Outcome WriteMemoryFromFile(IDeviceLink& link, const std::filesystem::path& path,
                            const std::function<void(uint32_t size)>& onSize)
{
    Outcome outcome;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        outcome.FailQuietly();
        return outcome;
    }
    std::FILE* opened = platform::OpenFile(path, "rb");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, &std::fclose);
    if (!file) {
        outcome.FailQuietly();
        return outcome;
    }
    const uintmax_t fileSize = std::filesystem::file_size(path, error);
    const uint64_t length = error ? 0 : static_cast<uint64_t>(fileSize);
    if (length > UINT32_MAX) {
        // Cut to 32 bits the count would send a part of the file as if it were the whole.
        outcome.Fail(text::kSizeMismatch);
        return outcome;
    }
    const auto size = static_cast<uint32_t>(length);
    if (onSize)
        onSize(size);
    if (size + kZeroTail > UINT32_MAX) {
        outcome.FailQuietly();
        return outcome;
    }
    std::unique_ptr<uint8_t[]> block = TryAllocateBlock(static_cast<std::size_t>(size + kZeroTail));
    if (!block) {
        outcome.FailQuietly();
        return outcome;
    }
    std::memset(block.get(), 0, static_cast<std::size_t>(size + kZeroTail));
    std::size_t read = 0;
    while (read < size) {
        const std::size_t n = std::fread(block.get() + read, 1, size - read, file.get());
        if (n == 0)
            break;
        read += n;
    }
    file.reset();
    if (read != size) {
        outcome.Fail(text::kSizeMismatch);
        return outcome;
    }
    if (link.PutBuffer(block.get(), size) != 1)
        outcome.Fail(kNotResponding);
    return outcome;
}

Result<std::optional<uint8_t>> I2cReadRegister(IDeviceLink& link, const I2cTarget& target)
{
    Result<std::optional<uint8_t>> result;
    CAnswerBuffer answer;
    if (!CheckAddressSize(target, result) || !PointAtRegister(link, target, answer, result))
        return result;
    if (!SendChecked(link, cmd::I2cReadOne(target.bus, Slave(target)), Holds::Data,
                     text::kNoI2cDevice, answer, result))
        return result;
    const std::vector<uint8_t> values = AnswerBytes(answer.Text());
    // Anything but the one byte asked for is not a register value.
    if (values.size() == 1)
        result.value = values.front();
    CheckValues(result, answer, field::kMaxByte, "a register's byte");
    return result;
}

Outcome I2cWriteRegister(IDeviceLink& link, const I2cTarget& target, uint32_t value)
{
    const uint32_t byte = value & 0xFFu;
    return I2cWriteBytes(link, target, std::span<const uint32_t>(&byte, 1));
}

Outcome I2cWriteBytes(IDeviceLink& link, const I2cTarget& target, std::span<const uint32_t> values)
{
    Outcome outcome;
    if (!CheckAddressSize(target, outcome))
        return outcome;
    auto bytes = AddressBytes(target.address, target.addressSize);
    for (const uint32_t value : values)
        bytes.push_back(value & 0xFFu);
    // One command carries at most five bytes behind the slave address.
    if (bytes.size() > 5) {
        outcome.Fail(text::kCannotWriteI2c);
        return outcome;
    }
    return Acknowledged(link, cmd::I2cWrite(target.bus, Slave(target), bytes),
                        text::kCannotWriteI2c);
}

Result<std::vector<uint8_t>> I2cReadArray(IDeviceLink& link, const I2cTarget& target,
                                          uint32_t count)
{
    Result<std::vector<uint8_t>> result;
    if (!CheckAddressSize(target, result))
        return result;
    if (count > kMaxArrayCount) {
        result.Fail(text::kCountRefused);
        return result;
    }
    CAnswerBuffer answer;
    if (!PointAtRegister(link, target, answer, result))
        return result;
    if (!SendChecked(link, cmd::I2cRead(target.bus, Slave(target), static_cast<int32_t>(count)),
                     Holds::Data, text::kCannotReadI2c, answer, result))
        return result;
    // The adapter may return fewer or more bytes than asked for: give what came.
    result.value = AnswerBytes(answer.Text());
    CheckValues(result, answer, field::kMaxByte, "a register's byte");
    return result;
}

Outcome I2cWriteBuffer(IDeviceLink& link, const I2cTarget& target, uint32_t count)
{
    Outcome outcome;
    if (!CheckAddressSize(target, outcome))
        return outcome;
    CAnswerBuffer answer;
    const auto address = AddressBytes(target.address, target.addressSize);
    // The adapter sends the buffer to the device its bus addressed last: after an address write
    // that no device took, or that never reached the adapter, that is another device, whose
    // registers the buffer would overwrite.
    if (!SendChecked(link, cmd::I2cWrite(target.bus, Slave(target), address), Holds::Ok,
                     text::kCannotWriteI2c, answer, outcome))
        return outcome;
    SendChecked(link, cmd::I2cWriteBuffer(target.bus, static_cast<int32_t>(count)), Holds::Ok,
                text::kCannotWriteI2c, answer, outcome);
    return outcome;
}

Result<std::vector<uint8_t>> I2cScan(IDeviceLink& link, int32_t bus)
{
    Result<std::vector<uint8_t>> result;
    CAnswerBuffer answer;
    if (!SendChecked(link, cmd::I2cScan(bus), Holds::Data, text::kNoI2cDevices, answer, result))
        return result;
    result.value = AnswerBytes(answer.Text());
    // The panel shows the low 8 bits of each value; an address beyond 7 bits is no answer to a
    // scan, and a script must not take its low bits for a device.
    for (const uint32_t value : ParseAnswerValues(answer.Text())) {
        if (value > field::kMaxScanAddress) {
            Refused(result, answer);
            break;
        }
    }
    return result;
}

Outcome I2cSetSpeed(IDeviceLink& link, int32_t bus, int32_t speedIndex)
{
    // The panel checks nothing here; the refusal is kept for those who do.
    return Acknowledged(link, cmd::I2cConfigure(bus, speedIndex), kUnreported);
}

Outcome SpiConfigure(IDeviceLink& link, const SpiSettings& settings)
{
    // Kilohertz to hertz in 32-bit unsigned arithmetic: a product beyond 32 bits wraps and
    // goes out as the signed number of its low 32 bits.
    const uint32_t hertz = settings.kilohertz * 1000u;
    return Acknowledged(link,
                        cmd::SpiConfigure(settings.ncsPolarity, settings.clockPolarity,
                                          settings.clockPhase, static_cast<int32_t>(hertz),
                                          settings.firstBit),
                        text::kSpiSetup);
}

Result<std::vector<uint8_t>> SpiRead(IDeviceLink& link, uint32_t count)
{
    return DataBytes(link, cmd::SpiRead(static_cast<int32_t>(count)), text::kSpiRead);
}

Result<uint16_t> MdioRead(IDeviceLink& link, int32_t phy, int32_t reg)
{
    Result<uint16_t> result;
    CAnswerBuffer answer;
    if (!SendChecked(link, cmd::MdioRead(phy, reg), Holds::Data, text::kNoMdioDevice, answer,
                     result))
        return result;
    // A PHY register is 16 bits wide; whatever the adapter puts above them is not the register.
    const std::vector<uint32_t> values = ParseAnswerValues(answer.Text());
    result.value = static_cast<uint16_t>(values.empty() ? 0 : values.front());
    CheckValues(result, answer, field::kMaxMdioValue, "a PHY register");
    return result;
}

Outcome MdioWrite(IDeviceLink& link, int32_t phy, int32_t reg, int32_t value)
{
    return Acknowledged(link, cmd::MdioWrite(phy, reg, value), kUnreported);
}

Result<uint32_t> PllGet(IDeviceLink& link)
{
    Result<uint32_t> result;
    CAnswerBuffer answer;
    if (!SendChecked(link, cmd::PllGetFreq(), Holds::Data, text::kPllGet, answer, result))
        return result;
    const std::vector<uint32_t> values = ParseAnswerValues(answer.Text());
    result.value = values.empty() ? 0 : values.front();
    CheckValues(result, answer, field::kMaxHertz, "the frequency in hertz");
    return result;
}

Outcome PllSet(IDeviceLink& link, int32_t hertz)
{
    return Acknowledged(link, cmd::PllSetFreq(hertz), kUnreported);
}

Outcome ConfigurePins(IDeviceLink& link, std::span<const PinFunction> pins)
{
    Outcome outcome;
    CAnswerBuffer answer;
    for (const PinFunction& pin : pins) {
        // An adapter that refuses a pin must not be reported as configured; the pins after it
        // are left alone so the operator sees where it stopped.
        if (!SendChecked(link, cmd::GpioConfigure(pin.pin, pin.slot), Holds::Ok,
                         text::CannotConfigurePin(pin.pin), answer, outcome))
            return outcome;
    }
    return outcome;
}

Outcome UpdatePinMultiplexer(IDeviceLink& link, std::span<const int32_t, kPinCount> pinSlots)
{
    std::array<PinFunction, kPinCount> pins{};
    for (int pin = 0; pin < kPinCount; ++pin)
        pins[static_cast<std::size_t>(pin)] = {pin, pinSlots[static_cast<std::size_t>(pin)]};
    return ConfigurePins(link, pins);
}

Outcome FlashStart(IDeviceLink& link, int32_t size)
{
    return Acknowledged(link, cmd::SpiflashStart(size), text::kEmulatorStart);
}

Outcome FlashStop(IDeviceLink& link)
{
    return Acknowledged(link, cmd::SpiflashStop(), text::kEmulatorStop);
}

} // namespace core
