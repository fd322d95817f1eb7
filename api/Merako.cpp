// libmerako: one handle per adapter, each with a device of its own (backend, trace) and the
// operations of core/ over it. Arguments are checked against core::field before anything is
// sent; each outcome becomes a status with its cause in words.
#include "merako.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/LastError.h"
#include "core/Operations.h"
#include "merakolib/Device.h"

using merakolib::Status;

namespace {

// The operations' view of a handle's device: its calls, with the first failure of the
// operation under way and the last answer kept for the status and its cause.
class CHandleLink final : public core::IDeviceLink {
public:
    explicit CHandleLink(merakolib::CDevice& device) : m_device(device) {}

    // Forgets the failure of the operation before.
    void Begin()
    {
        m_failure = Status::Ok;
        m_cause.clear();
    }
    Status Failure() const { return m_failure; }
    const std::string& Cause() const { return m_cause; }
    const std::string& Answer() const { return m_answer; }

    int32_t OpenDevice() override { return Note(m_device.Open(m_device.Device())); }
    int32_t CloseDevice() override { return Note(m_device.Close()); }
    int32_t SendCommand(const char* command, char* answer, int32_t size) override
    {
        std::size_t length = 0;
        const Status status = m_device.SendCommand(command, answer, size, &length);
        if (status == Status::Ok)
            m_answer.assign(answer, length);
        return Note(status);
    }
    int32_t GetBuffer(unsigned char* buffer, uint32_t count) override
    {
        return Note(m_device.GetBuffer(buffer, count));
    }
    int32_t PutBuffer(unsigned char* buffer, uint32_t count) override
    {
        return Note(m_device.PutBuffer(buffer, count));
    }
    int32_t SetVoltage(wire::Voltage voltage) override
    {
        return Note(m_device.SetVoltage(voltage));
    }

private:
    int32_t Note(Status status)
    {
        if (status != Status::Ok && m_failure == Status::Ok) {
            m_failure = status;
            m_cause = m_device.Cause();
        }
        return status == Status::Ok ? 1 : 0;
    }

    merakolib::CDevice& m_device;
    Status m_failure = Status::Ok;
    std::string m_cause;
    std::string m_answer;
};

using api::t_lastError;

// A value outside its field: the status, with the cause said before anything is sent.
struct CBadArgument {
    std::string cause;
};

// An answer as a cause: the line end it carries is no part of what it says.
std::string Answered(std::string_view answer)
{
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.remove_suffix(1);
    return "adapter answered: " + std::string(answer);
}

// A C caller may pass any int where merako.h names an enum, and C++ may not read a value outside
// an enum's range through the enum type: its bytes are taken as the int they are.
template <class Enum> int EnumValue(const Enum& value)
{
    static_assert(sizeof(Enum) == sizeof(int));
    int number = 0;
    std::memcpy(&number, &value, sizeof number);
    return number;
}

std::string Hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

struct merako {
    merakolib::CDevice device;
    CHandleLink link{device};
    std::string adapter;
    std::string error;

    merako_status Fail(merako_status status, std::string cause)
    {
        error = std::move(cause);
        return status;
    }

    merako_status Bad(const CBadArgument& bad) { return Fail(MERAKO_BAD_ARGUMENT, bad.cause); }

    // The status of an operation that has run: the link's failure first (a refusal of the
    // link itself included), then the adapter's answers.
    merako_status Finish(const core::Outcome& outcome)
    {
        switch (link.Failure()) {
        case Status::Ok:
            break;
        case Status::Refused:
            return Fail(MERAKO_REFUSED, link.Cause());
        case Status::BadArgument:
        case Status::TooLarge:
            return Fail(MERAKO_BAD_ARGUMENT, link.Cause());
        case Status::NotOpen:
        case Status::NoBackend:
            return Fail(MERAKO_NOT_FOUND, link.Cause());
        default:
            // Timed out, broken, bad bytes, or the adapter could not be reached again.
            return Fail(MERAKO_NOT_RESPONDING, link.Cause());
        }
        if (!outcome.refusals.empty()) {
            const std::string& refusal = outcome.refusals.front();
            // An answer that said OK and held nothing the operation needs, such as a scan of a
            // bus where nothing answered: what the operation missed comes first.
            if (refusal.rfind("OK", 0) == 0 && !outcome.messages.empty())
                return Fail(MERAKO_REFUSED, outcome.messages.front() + ": " + Answered(refusal));
            return Fail(MERAKO_REFUSED, Answered(refusal));
        }
        if (!outcome.ok)
            return Fail(MERAKO_REFUSED, outcome.messages.empty()
                                            ? std::string("the operation failed")
                                            : outcome.messages.front());
        error.clear();
        return MERAKO_OK;
    }
};

namespace {

// Runs one operation on h: checks (a CBadArgument thrown by them sends nothing) and the
// calls; an allocation that fails is no crash.
template <class Operation> merako_status Run(merako_t* h, Operation&& operation)
{
    if (!h)
        return MERAKO_BAD_ARGUMENT;
    h->link.Begin();
    try {
        return operation();
    } catch (const CBadArgument& bad) {
        return h->Bad(bad);
    } catch (const std::bad_alloc&) {
        return h->Fail(MERAKO_BAD_ARGUMENT, "not enough memory for the transfer");
    }
}

// cause makes the text only when the check fails: a check that passes costs a comparison, not
// the allocations of a message nobody reads (the calls of a fast adapter are a few hundred
// nanoseconds).
template <class Cause> void Check(bool ok, Cause&& cause)
{
    if (!ok)
        throw CBadArgument{std::string(cause())};
}

template <class T> void NotNull(const T* pointer, const char* name)
{
    Check(pointer != nullptr, [&] { return std::string(name) + " is a null pointer"; });
}

void CheckBus(int bus)
{
    Check(bus == 1 || bus == 2,
          [&] { return "I2C bus " + std::to_string(bus) + " is neither 1 nor 2"; });
}

core::I2cTarget Target(int bus, uint32_t slave, uint32_t reg, int regSize)
{
    using namespace core::field;
    CheckBus(bus);
    Check(slave <= kMaxSlave,
          [&] { return "I2C slave address " + Hex(slave) + " is beyond 16 bits"; });
    Check(regSize >= 0 && static_cast<uint32_t>(regSize) <= kMaxAddressSize, [&] {
        return "I2C register address size " + std::to_string(regSize) + " is beyond 0 to 4 bytes";
    });
    const uint32_t most = MaxRegister(static_cast<uint32_t>(regSize));
    Check(reg <= most, [&] {
        return "I2C register " + Hex(reg) + " is beyond " + Hex(most) + ", the most that " +
               std::to_string(regSize) + " register address byte(s) carry";
    });
    core::I2cTarget target;
    target.bus = bus;
    target.slave = slave;
    target.addressSize = static_cast<uint32_t>(regSize);
    target.address = reg;
    return target;
}

void CheckCount(const char* what, uint32_t count, uint32_t least, uint32_t most)
{
    Check(count >= least && count <= most, [&] {
        return std::string(what) + " " + std::to_string(count) + " is beyond " +
               std::to_string(least) + " to " + std::to_string(most);
    });
}

void CheckBit(const char* what, int value)
{
    Check(value == 0 || value == 1, [&] {
        return std::string("SPI ") + what + " " + std::to_string(value) + " is neither 0 nor 1";
    });
}

void CheckMdioAddresses(int phy, int reg)
{
    using core::field::kMaxMdioAddress;
    Check(phy >= 0 && static_cast<uint32_t>(phy) <= kMaxMdioAddress,
          [&] { return "MDIO PHY address " + std::to_string(phy) + " is beyond 5 bits"; });
    Check(reg >= 0 && static_cast<uint32_t>(reg) <= kMaxMdioAddress,
          [&] { return "MDIO register address " + std::to_string(reg) + " is beyond 5 bits"; });
}

// offset + count within the adapter's memory. An adapter that reports no size (a maker's
// library) keeps its own bounds: only what one transfer from the buffer's start can carry is
// checked here, and the library refuses what lies beyond its memory.
void CheckWithinMemory(const merako_t* h, uint32_t offset, uint32_t count)
{
    const uint32_t size = h->device.MemorySize();
    const uint64_t end = static_cast<uint64_t>(offset) + count;
    if (size == 0) {
        Check(end <= UINT32_MAX, [&] {
            return std::to_string(count) + " bytes from offset " + std::to_string(offset) +
                   " go beyond " + std::to_string(UINT32_MAX) +
                   " bytes, the most one transfer carries";
        });
        return;
    }
    Check(end <= size, [&] {
        return std::to_string(count) + " bytes from offset " + std::to_string(offset) +
               " go beyond the adapter's memory of " + std::to_string(size) + " bytes";
    });
}

// The most bytes of the memory an operation may name: the adapter's size, or where it reports
// none, what the command's count carries.
uint32_t MemoryBound(const merako_t* h, uint32_t carried)
{
    const uint32_t size = h->device.MemorySize();
    return size == 0 ? carried : size;
}

} // namespace

extern "C" {

const char* merako_version(void)
{
    return "1.0.0";
}

const char* merako_status_text(merako_status status)
{
    switch (EnumValue(status)) {
    case MERAKO_OK:
        return "ok";
    case MERAKO_REFUSED:
        return "refused";
    case MERAKO_NOT_FOUND:
        return "not found";
    case MERAKO_NOT_RESPONDING:
        return "not responding";
    case MERAKO_BAD_ARGUMENT:
        return "bad argument";
    }
    return "unknown status";
}

merako_status merako_open(const char* adapter, merako_t** out)
{
    if (!out) {
        t_lastError = "out is a null pointer";
        return MERAKO_BAD_ARGUMENT;
    }
    *out = nullptr;
    std::string device = adapter ? adapter : "";
    if (device.empty()) {
        const char* value = std::getenv("MERAKO_DEVICE");
        device = value ? value : "";
    }
    if (device.empty())
        device = "sim";
    std::unique_ptr<merako_t> h(new (std::nothrow) merako_t);
    if (!h) {
        t_lastError = "not enough memory for a handle";
        return MERAKO_NOT_FOUND;
    }
    const Status status = h->device.Open(device);
    if (status != Status::Ok) {
        t_lastError = h->device.Cause();
        return h->device.Unparsable() ? MERAKO_BAD_ARGUMENT : MERAKO_NOT_FOUND;
    }
    h->adapter = device;
    t_lastError.clear();
    *out = h.release();
    return MERAKO_OK;
}

void merako_close(merako_t* h)
{
    if (h)
        h->device.Close();
    delete h;
}

const char* merako_last_error(void)
{
    return t_lastError.c_str();
}

const char* merako_error(const merako_t* h)
{
    return h ? h->error.c_str() : "no handle";
}

const char* merako_answer(const merako_t* h)
{
    return h ? h->link.Answer().c_str() : "";
}

const char* merako_adapter(const merako_t* h)
{
    return h ? h->adapter.c_str() : "";
}

merako_status merako_send(merako_t* h, const char* command, char* answer, size_t size,
                          size_t* length)
{
    return Run(h, [&] {
        NotNull(command, "command");
        Check(answer || size == 0, [&] { return "answer is a null pointer with a size"; });
        Check(!answer || size >= MERAKO_ANSWER_SIZE, [&] {
            return "an answer buffer of " + std::to_string(size) + " bytes is below " +
                   std::to_string(MERAKO_ANSWER_SIZE) + ", the longest answer and its zero";
        });
        const auto sent = core::SendRaw(h->link, command, core::kLongestAnswer);
        const std::string& whole = h->link.Answer();
        if (length)
            *length = h->link.Failure() == Status::Ok ? whole.size() : 0;
        if (answer) {
            const std::size_t n = h->link.Failure() == Status::Ok ? whole.size() : 0;
            std::memcpy(answer, whole.data(), n);
            answer[n] = '\0';
        }
        return h->Finish(sent);
    });
}

merako_status merako_memory_size(merako_t* h, uint32_t* bytes)
{
    return Run(h, [&] {
        NotNull(bytes, "bytes");
        *bytes = h->device.MemorySize();
        return h->Finish({});
    });
}

merako_status merako_mem_read(merako_t* h, uint32_t offset, void* out, uint32_t count)
{
    return Run(h, [&] {
        Check(out || count == 0, [&] { return "out is a null pointer"; });
        CheckWithinMemory(h, offset, count);
        if (offset == 0) {
            // The whole read lands in the caller's memory: no block of our own, no copy.
            const bool ok = h->link.GetBuffer(static_cast<unsigned char*>(out), count) == 1;
            return h->Finish(ok ? core::Outcome{} : core::Outcome::Failure(core::text::kNoDevice));
        }
        // The adapter reads from the start of its buffer: the head comes along and is dropped.
        auto got = core::ReadMemory(h->link, offset + count);
        if (got.ok && count)
            std::memcpy(out, got.value.bytes.get() + offset, count);
        return h->Finish(got);
    });
}

merako_status merako_mem_write(merako_t* h, uint32_t offset, const void* data, uint32_t count)
{
    return Run(h, [&] {
        Check(data || count == 0, [&] { return "data is a null pointer"; });
        CheckWithinMemory(h, offset, count);
        if (offset == 0)
            return h->Finish(core::WriteMemory(h->link, static_cast<const uint8_t*>(data), count));
        // The adapter writes from the start of its buffer: what lies before offset is read
        // and written back with the data.
        auto head = core::ReadMemory(h->link, offset);
        if (!head.ok)
            return h->Finish(head);
        std::vector<uint8_t> whole(static_cast<std::size_t>(offset) + count);
        std::memcpy(whole.data(), head.value.bytes.get(), offset);
        head.value.bytes.reset();
        if (count)
            std::memcpy(whole.data() + offset, data, count);
        return h->Finish(core::WriteMemory(h->link, whole.data(), offset + count));
    });
}

merako_status merako_voltage(merako_t* h, merako_voltage_level level)
{
    return Run(h, [&] {
        const int value = EnumValue(level);
        Check(value >= MERAKO_VOLTAGE_OFF && value <= MERAKO_VOLTAGE_1V8, [&] {
            return "voltage " + std::to_string(value) + " is none of off, 3.3, 2.5 and 1.8";
        });
        return h->Finish(core::SetVoltage(h->link, wire::kVoltages[value]));
    });
}

merako_status merako_pin_set(merako_t* h, int pin, int slot)
{
    return Run(h, [&] {
        Check(pin >= 0 && pin < core::kPinCount, [&] {
            return "pin " + std::to_string(pin) + " is beyond 0 to " +
                   std::to_string(core::kPinCount - 1);
        });
        Check(core::PinOffers(pin, slot), [&] {
            return "pin " + std::to_string(pin) + " offers no function in slot " +
                   std::to_string(slot);
        });
        const core::PinFunction chosen[] = {{pin, slot}};
        return h->Finish(core::ConfigurePins(h->link, chosen));
    });
}

int merako_pin_function(int pin, const char* function)
{
    if (!function)
        return -1;
    const std::optional<int> slot = core::FindPinFunction(pin, function);
    return slot ? *slot : -1;
}

merako_status merako_i2c_read(merako_t* h, int bus, uint32_t slave, uint32_t reg, int reg_size,
                              uint8_t* out, uint32_t count, uint32_t* got)
{
    return Run(h, [&] {
        const core::I2cTarget target = Target(bus, slave, reg, reg_size);
        CheckCount("I2C read count", count, 1, core::field::kMaxArrayCount);
        NotNull(out, "out");
        if (got)
            *got = 0;
        // One byte is a register read, as merako reads it; more an array read.
        if (count == 1) {
            auto value = core::I2cReadRegister(h->link, target);
            if (value.Accepted() && !value.value)
                value.Fail(std::string(core::text::kCannotReadI2c) + ": " +
                           Answered(h->link.Answer()));
            if (value.Accepted()) {
                out[0] = *value.value;
                if (got)
                    *got = 1;
            }
            return h->Finish(value);
        }
        const auto values = core::I2cReadArray(h->link, target, count);
        if (values.Accepted()) {
            const auto n = static_cast<uint32_t>(std::min<std::size_t>(values.value.size(), count));
            std::copy_n(values.value.begin(), n, out);
            if (got)
                *got = n;
        }
        return h->Finish(values);
    });
}

merako_status merako_i2c_write(merako_t* h, int bus, uint32_t slave, uint32_t reg, int reg_size,
                               const uint8_t* data, uint32_t count)
{
    return Run(h, [&] {
        const core::I2cTarget target = Target(bus, slave, reg, reg_size);
        const uint32_t most = core::field::kMaxI2cWriteBytes - target.addressSize;
        Check(count <= most, [&] {
            return "I2C write of " + std::to_string(count) + " bytes is beyond " +
                   std::to_string(most) + ", the most one write carries with " +
                   std::to_string(reg_size) + " register address byte(s)";
        });
        Check(data || count == 0, [&] { return "data is a null pointer"; });
        std::vector<uint32_t> values(data, data + count);
        return h->Finish(core::I2cWriteBytes(h->link, target, values));
    });
}

merako_status merako_i2c_scan(merako_t* h, int bus, uint8_t* addresses, size_t capacity,
                              size_t* found)
{
    return Run(h, [&] {
        CheckBus(bus);
        NotNull(addresses, "addresses");
        Check(capacity >= MERAKO_SCAN_SIZE, [&] {
            return "room for " + std::to_string(capacity) + " addresses is below " +
                   std::to_string(MERAKO_SCAN_SIZE);
        });
        if (found)
            *found = 0;
        const auto scan = core::I2cScan(h->link, bus);
        if (scan.ok && !scan.Accepted() && h->link.Failure() == Status::Ok)
            return h->Fail(MERAKO_REFUSED, std::string(core::field::text::kScanAddressTooHigh) +
                                               ": " + Answered(scan.refusals.front()));
        if (scan.Accepted()) {
            const std::size_t n = std::min<std::size_t>(scan.value.size(), capacity);
            std::copy_n(scan.value.begin(), n, addresses);
            if (found)
                *found = n;
        }
        return h->Finish(scan);
    });
}

merako_status merako_i2c_speed(merako_t* h, int bus, int speed_index)
{
    return Run(h, [&] {
        CheckBus(bus);
        Check(speed_index >= 0 && speed_index <= 2, [&] {
            return "I2C speed " + std::to_string(speed_index) +
                   " is none of 0 (100 kHz), 1 (400 kHz) and 2 (1 MHz)";
        });
        return h->Finish(core::I2cSetSpeed(h->link, bus, speed_index));
    });
}

merako_status merako_i2c_write_buffer(merako_t* h, int bus, uint32_t slave, uint32_t reg,
                                      int reg_size, uint32_t count)
{
    return Run(h, [&] {
        const core::I2cTarget target = Target(bus, slave, reg, reg_size);
        CheckCount("I2C buffer write count", count, 1, MemoryBound(h, core::field::kMaxSigned));
        return h->Finish(core::I2cWriteBuffer(h->link, target, count));
    });
}

merako_status merako_spi_configure(merako_t* h, const merako_spi_settings* settings)
{
    return Run(h, [&] {
        NotNull(settings, "settings");
        CheckBit("chip select polarity", settings->ncs_polarity);
        CheckBit("clock polarity", settings->clock_polarity);
        CheckBit("clock phase", settings->clock_phase);
        CheckBit("bit order", settings->lsb_first);
        Check(settings->kilohertz <= core::field::kMaxSpiKilohertz, [&] {
            return "SPI clock " + std::to_string(settings->kilohertz) + " kHz is beyond " +
                   std::to_string(core::field::kMaxSpiKilohertz) +
                   " kHz, the most whose hertz the command carries";
        });
        core::SpiSettings spi;
        spi.ncsPolarity = settings->ncs_polarity;
        spi.clockPolarity = settings->clock_polarity;
        spi.clockPhase = settings->clock_phase;
        spi.firstBit = settings->lsb_first;
        spi.kilohertz = settings->kilohertz;
        return h->Finish(core::SpiConfigure(h->link, spi));
    });
}

merako_status merako_spi_read(merako_t* h, uint8_t* out, uint32_t count, uint32_t* got)
{
    return Run(h, [&] {
        CheckCount("SPI read count", count, 1, core::field::kMaxArrayCount);
        NotNull(out, "out");
        if (got)
            *got = 0;
        const auto values = core::SpiRead(h->link, count);
        if (values.Accepted()) {
            const auto n = static_cast<uint32_t>(std::min<std::size_t>(values.value.size(), count));
            std::copy_n(values.value.begin(), n, out);
            if (got)
                *got = n;
        }
        return h->Finish(values);
    });
}

merako_status merako_mdio_read(merako_t* h, int phy, int reg, uint16_t* value)
{
    return Run(h, [&] {
        CheckMdioAddresses(phy, reg);
        NotNull(value, "value");
        const auto got = core::MdioRead(h->link, phy, reg);
        *value = got.Accepted() ? got.value : 0;
        return h->Finish(got);
    });
}

merako_status merako_mdio_write(merako_t* h, int phy, int reg, uint32_t value)
{
    return Run(h, [&] {
        CheckMdioAddresses(phy, reg);
        Check(value <= core::field::kMaxMdioValue, [&] {
            return "MDIO register value " + std::to_string(value) + " is beyond 16 bits";
        });
        return h->Finish(core::MdioWrite(h->link, phy, reg, static_cast<int32_t>(value)));
    });
}

merako_status merako_pll_get(merako_t* h, uint32_t* hertz)
{
    return Run(h, [&] {
        NotNull(hertz, "hertz");
        const auto got = core::PllGet(h->link);
        *hertz = got.Accepted() ? got.value : 0;
        return h->Finish(got);
    });
}

merako_status merako_pll_set(merako_t* h, uint32_t hertz)
{
    return Run(h, [&] {
        Check(hertz <= core::field::kMaxSigned, [&] {
            return "PLL frequency " + std::to_string(hertz) + " Hz is beyond " +
                   std::to_string(core::field::kMaxSigned) + " Hz, the most the command carries";
        });
        return h->Finish(core::PllSet(h->link, static_cast<int32_t>(hertz)));
    });
}

merako_status merako_flash_start(merako_t* h, uint32_t size)
{
    return Run(h, [&] {
        CheckCount("flash image size", size, 1, MemoryBound(h, core::field::kMaxSigned));
        return h->Finish(core::FlashStart(h->link, static_cast<int32_t>(size)));
    });
}

merako_status merako_flash_stop(merako_t* h)
{
    return Run(h, [&] { return h->Finish(core::FlashStop(h->link)); });
}

} // extern "C"
