// libmerako: one handle per adapter, each with a device of its own (backend, trace) and the
// operations of core/ over it. Arguments are checked against core::field before anything is
// sent; each outcome becomes a status with its cause in words.
#include "merako.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/HandleError.h"
#include "api/LastError.h"
#include "core/Operations.h"
#include "merakolib/Device.h"
#include "wire/Address.h"

using merakolib::Status;

namespace {

constexpr std::string_view kAnsweredPrefix = "adapter answered: ";

// The reason the adapter gave for a refusal of the link, from the device's cause ("adapter
// answered: overcurrent").
std::string LinkRefusalReason(std::string_view cause)
{
    if (cause.substr(0, kAnsweredPrefix.size()) == kAnsweredPrefix)
        cause.remove_prefix(kAnsweredPrefix.size());
    return std::string(cause);
}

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
        // What a caller reads after this call belongs to this call.
        m_answer.clear();
        m_openFailed = false;
    }
    // A handle opened lazily: the adapter string opened at the first call that needs the
    // adapter, after the operation's own checks.
    void OpenOnUse(std::string device) { m_onUse = std::move(device); }
    // The adapter is there to be called: open, or opened now for a lazy handle. An open that
    // fails is the operation's failure (not found), tried once per operation, so that the next
    // operation tries again.
    bool Ready()
    {
        if (m_onUse.empty() || m_device.IsOpen())
            return true;
        if (!m_openFailed && m_device.Open(m_onUse) == Status::Ok)
            return true;
        m_openFailed = true;
        Note(Status::NoBackend);
        return false;
    }
    Status Failure() const { return m_failure; }
    const std::string& Cause() const { return m_cause; }
    const std::string& Answer() const { return m_answer; }

    int32_t OpenDevice() override { return Note(m_device.Open(m_device.Device())); }
    int32_t CloseDevice() override { return Note(m_device.Close()); }
    int32_t SendCommand(const char* command, char* answer, int32_t size) override
    {
        if (!Ready())
            return 0;
        std::size_t length = 0;
        // The answer of the exchange before is no answer to this one, whatever becomes of it.
        m_answer.clear();
        const Status status = m_device.SendCommand(command, answer, size, &length);
        if (status == Status::Ok)
            m_answer.assign(answer, length);
        return Note(status);
    }
    int32_t GetBuffer(unsigned char* buffer, uint32_t count) override
    {
        if (!Ready())
            return 0;
        return Note(m_device.GetBuffer(buffer, count));
    }
    int32_t PutBuffer(unsigned char* buffer, uint32_t count) override
    {
        if (!Ready())
            return 0;
        return Note(m_device.PutBuffer(buffer, count));
    }
    int32_t SetVoltage(wire::Voltage voltage) override
    {
        if (!Ready())
            return 0;
        return Note(m_device.SetVoltage(voltage));
    }

private:
    int32_t Note(Status status)
    {
        // A refusal of the link (the wire protocol's E) is the adapter's answer to this call:
        // its reason, not the answer of a command before.
        if (status == Status::Refused)
            m_answer = LinkRefusalReason(m_device.Cause());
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
    std::string m_onUse;
    bool m_openFailed = false;
};

// A lazily opened handle whose adapter could not be opened for a check that needs it (the
// memory size): the operation (its name) ends with the open's failure.
struct CNotOpened {
    const char* operation;
};

using api::t_lastError;

// A value outside its field: the status, with the cause said before anything is sent.
struct CBadArgument {
    std::string cause;
};

// An answer as a cause says it without the line end it carries.
std::string_view Trimmed(std::string_view answer)
{
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.remove_suffix(1);
    return answer;
}

// The adapter's word for an I2C address where no device acknowledged.
constexpr std::string_view kNack = "ERR,nack";

bool IsNack(std::string_view answer)
{
    return Trimmed(answer) == kNack;
}

// Why an answer without the "OK" its command needed was refused.
std::string RefusalReason(std::string_view answer)
{
    if (IsNack(answer))
        return "no device answered (" + std::string(kNack) + ")";
    return std::string(kAnsweredPrefix) + std::string(Trimmed(answer));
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

// Lower-case hexadecimal with at least digits digits, as the commands carry addresses.
std::string HexDigits(uint64_t value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    std::string hex(text);
    if (hex.size() < static_cast<std::size_t>(digits))
        hex.insert(0, static_cast<std::size_t>(digits) - hex.size(), '0');
    return "0x" + hex;
}

// An I2C operation as a cause names it: "i2c read bus 2 address 0x68 register 0x00"; the register
// in as many digits as its address bytes carry, none where it has no address bytes.
std::string I2cName(std::string_view operation, int bus, uint32_t slave, uint32_t reg, int regSize)
{
    std::string name =
        std::string(operation) + " bus " + std::to_string(bus) + " address " + HexDigits(slave, 2);
    if (regSize > 0)
        name += " register " + HexDigits(reg, std::max(2, 2 * regSize));
    return name;
}

std::string MdioName(std::string_view operation, int phy, int reg)
{
    return std::string(operation) + " phy " + std::to_string(phy) + " register " +
           std::to_string(reg);
}

std::string MdioMmdName(std::string_view operation, int phy, int device, uint32_t reg)
{
    return std::string(operation) + " phy " + std::to_string(phy) + " device " +
           std::to_string(device) + " register " + std::to_string(reg);
}

// What an operation takes from the values of its answer: each within bits, as many as from
// least to most.
struct CValueRule {
    unsigned bits;
    std::size_t least;
    std::size_t most;
    // Why an answer with "OK" but no values at all was refused.
    std::string_view none = "the answer holds no value";
};

std::string ValueCount(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " value" : " values");
}

// One value as the adapter writes it: decimal digits, no sign, no space, no leading zero (which
// the panel's number rule would read as octal). Empty when it is one, else why not.
std::string ReadValue(std::string_view text, unsigned bits, uint32_t& value)
{
    auto quoted = [&] { return "the answer's value '" + std::string(text) + "'"; };
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return quoted() + " is not a number";
    if (text.size() > 1 && text.front() == '0')
        return quoted() + " is not a number (a leading zero leaves its base in doubt)";
    const uint64_t most = (uint64_t{1} << bits) - 1;
    uint64_t number = 0;
    for (const char c : text) {
        number = number * 10 + static_cast<uint64_t>(c - '0');
        if (number > most)
            return "the answer's value " + std::string(text) + " is beyond " +
                   std::to_string(bits) + " bits";
    }
    value = static_cast<uint32_t>(number);
    return {};
}

// The values of a data answer, read strictly: "OK," and then whole decimal numbers separated by
// commas up to the line end, within the rule. The panel reads the same answers by its own, more
// forgiving rule; a script must never take a value that is not there for 0. Empty when the
// answer holds what the rule asks, else why not.
std::string ReadValues(std::string_view answer, const CValueRule& rule,
                       std::vector<uint32_t>& values)
{
    values.clear();
    const std::string_view text = Trimmed(answer);
    const std::size_t start = text.find("OK,");
    if (start == std::string_view::npos)
        return std::string(rule.none);
    std::string_view rest = text.substr(start + 3);
    for (;;) {
        const std::size_t comma = rest.find(',');
        uint32_t value = 0;
        if (std::string why = ReadValue(rest.substr(0, comma), rule.bits, value); !why.empty())
            return why;
        values.push_back(value);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (values.size() < rule.least || values.size() > rule.most) {
        if (rule.least == rule.most)
            return "the answer holds " + ValueCount(values.size()) + ", not the " +
                   std::to_string(rule.least) + " asked for";
        return "the answer holds " + ValueCount(values.size()) + ", not " +
               std::to_string(rule.least) + " to " + std::to_string(rule.most);
    }
    return {};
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

    // The adapter's memory size; a lazily opened handle opens its adapter to learn it.
    uint32_t MemorySize(const char* operation)
    {
        if (!link.Ready())
            throw CNotOpened{operation};
        return device.MemorySize();
    }

    // The status of an operation that has run: the link's failure first (a refusal of the
    // link itself included), then the adapter's answers. The cause begins with what name()
    // gives, the operation and its parameters ("mdio read phy 1 register 2"), made only when
    // the operation failed.
    template <class Name> merako_status Finish(const core::Outcome& outcome, Name&& name)
    {
        auto named = [&](std::string_view reason) {
            std::string cause = name();
            if (!cause.empty())
                cause += ": ";
            return cause.append(reason);
        };
        switch (link.Failure()) {
        case Status::Ok:
            break;
        case Status::Refused:
            return Fail(MERAKO_REFUSED, named(link.Cause()));
        case Status::BadArgument:
        case Status::TooLarge:
            return Fail(MERAKO_BAD_ARGUMENT, named(link.Cause()));
        case Status::NotOpen:
        case Status::NoBackend:
            return Fail(MERAKO_NOT_FOUND, named(link.Cause()));
        default:
            // Timed out, broken, bad bytes, or the adapter could not be reached again.
            return Fail(MERAKO_NOT_RESPONDING, named(link.Cause()));
        }
        if (!outcome.refusals.empty()) {
            const std::string& refusal = outcome.refusals.front();
            return Fail(IsNack(refusal) ? MERAKO_NACK : MERAKO_REFUSED,
                        named(RefusalReason(refusal)));
        }
        if (!outcome.ok)
            return Fail(MERAKO_REFUSED, named(outcome.messages.empty()
                                                  ? std::string_view("the operation failed")
                                                  : std::string_view(outcome.messages.front())));
        error.clear();
        return MERAKO_OK;
    }
    merako_status Finish(const core::Outcome& outcome)
    {
        return Finish(outcome, [] { return std::string(); });
    }

    // Finish for an operation that reads values: its answer, the last, read strictly by rule
    // into values once the link and every command before it have done their part. What the
    // answer lacks is a refusal, named with the answer.
    template <class Name>
    merako_status FinishValues(const core::Outcome& outcome, Name&& name, const CValueRule& rule,
                               std::vector<uint32_t>& values)
    {
        values.clear();
        // A refusal without "OK" is a refused command (the register address write, or the read
        // itself); one with "OK" can only be the answer that was to hold the values.
        const bool answered = outcome.refusals.empty()
                                  ? outcome.ok
                                  : outcome.refusals.front().find("OK") != std::string::npos;
        if (link.Failure() != Status::Ok || !answered)
            return Finish(outcome, name);
        const std::string& answer = link.Answer();
        if (std::string why = ReadValues(answer, rule, values); !why.empty()) {
            values.clear();
            return Fail(MERAKO_REFUSED,
                        name() + ": " + why + " (" + std::string(Trimmed(answer)) + ")");
        }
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
    } catch (const CNotOpened& notOpened) {
        return h->Finish({}, [&] { return std::string(notOpened.operation); });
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

// Clause 22's MMD access registers and the function that makes register 14 carry data.
constexpr int kMmdAccessControl = 13;
constexpr int kMmdAccessData = 14;
constexpr int32_t kMmdFunctionData = 0x4000;

void CheckMmdArguments(int phy, int device, uint32_t reg)
{
    using core::field::kMaxMdioAddress;
    using core::field::kMaxMdioValue;
    Check(phy >= 0 && static_cast<uint32_t>(phy) <= kMaxMdioAddress,
          [&] { return "MDIO PHY address " + std::to_string(phy) + " is beyond 5 bits"; });
    Check(device >= 0 && static_cast<uint32_t>(device) <= kMaxMdioAddress,
          [&] { return "MDIO MMD device " + std::to_string(device) + " is beyond 5 bits"; });
    Check(reg <= kMaxMdioValue,
          [&] { return "MDIO MMD register " + std::to_string(reg) + " is beyond 16 bits"; });
}

// The three writes that point register 14 at the MMD register's data; stops at the first that
// fails, its cause under name.
template <class Name>
merako_status SelectMmdRegister(merako_t* h, int phy, int device, uint32_t reg, Name&& name)
{
    const int32_t steps[][2] = {{kMmdAccessControl, device},
                                {kMmdAccessData, static_cast<int32_t>(reg)},
                                {kMmdAccessControl, kMmdFunctionData | device}};
    for (const auto& [at, value] : steps)
        if (const merako_status status = h->Finish(core::MdioWrite(h->link, phy, at, value), name);
            status != MERAKO_OK)
            return status;
    return MERAKO_OK;
}

// offset + count within the adapter's memory. An adapter that reports no size (a maker's
// library) keeps its own bounds: only what one transfer from the buffer's start can carry is
// checked here, and the library refuses what lies beyond its memory.
void CheckWithinMemory(merako_t* h, const char* operation, uint32_t offset, uint32_t count)
{
    const uint32_t size = h->MemorySize(operation);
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
uint32_t MemoryBound(merako_t* h, const char* operation, uint32_t carried)
{
    const uint32_t size = h->MemorySize(operation);
    return size == 0 ? carried : size;
}

// The zero bytes core::WriteMemory puts behind a written block.
constexpr uint64_t kWriteTail = 128;

std::string NoMemory(uint64_t bytes)
{
    return "not enough memory for a transfer of " + std::to_string(bytes) + " bytes";
}

// A memory transfer that stopped before any call because its block could not be had (core
// stops quietly then): the caller asked for more than this machine gives, which no adapter
// refused.
void CheckMemoryHad(const merako_t* h, const core::Outcome& outcome, uint64_t bytes)
{
    const bool quiet = !outcome.ok && outcome.messages.empty() && outcome.refusals.empty();
    Check(!quiet || h->link.Failure() != Status::Ok, [&] { return NoMemory(bytes); });
}

// The adapter string merako_open takes, resolved: NULL or "" is MERAKO_DEVICE, and where that is
// unset or empty too, the simulated adapter.
std::string ChosenAdapter(const char* adapter)
{
    std::string device = adapter ? adapter : "";
    if (device.empty()) {
        const char* value = std::getenv("MERAKO_DEVICE");
        device = value ? value : "";
    }
    return device.empty() ? std::string("sim") : device;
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
    case MERAKO_NACK:
        return "no device answered";
    }
    return "unknown status";
}

} // extern "C"

namespace {

// Both opens: a handle for the adapter chosen (adapter, else MERAKO_DEVICE, else "sim"), given
// to *out once open(handle, device) says MERAKO_OK. Each failure leaves its cause in
// merako_last_error() and *out null.
template <class Open> merako_status OpenHandle(const char* adapter, merako_t** out, Open&& open)
{
    if (!out) {
        t_lastError = "out is a null pointer";
        return MERAKO_BAD_ARGUMENT;
    }
    *out = nullptr;
    const std::string device = ChosenAdapter(adapter);
    std::unique_ptr<merako_t> h(new (std::nothrow) merako_t);
    if (!h) {
        t_lastError = "not enough memory for a handle";
        return MERAKO_NOT_FOUND;
    }
    const merako_status status = open(*h, device);
    if (status != MERAKO_OK)
        return status;
    h->adapter = device;
    t_lastError.clear();
    *out = h.release();
    return MERAKO_OK;
}

} // namespace

extern "C" {

merako_status merako_open(const char* adapter, merako_t** out)
{
    return OpenHandle(adapter, out, [](merako_t& h, const std::string& device) {
        if (h.device.Open(device) == Status::Ok)
            return MERAKO_OK;
        t_lastError = h.device.Cause();
        return h.device.Unparsable() ? MERAKO_BAD_ARGUMENT : MERAKO_NOT_FOUND;
    });
}

merako_status merako_open_lazy(const char* adapter, merako_t** out)
{
    return OpenHandle(adapter, out, [](merako_t& h, const std::string& device) {
        if (!wire::ParseDeviceChoice(device)) {
            // A string that names nothing opens nothing: the open says why in merako_open's
            // words.
            h.device.Open(device);
            t_lastError = h.device.Cause();
            return MERAKO_BAD_ARGUMENT;
        }
        h.link.OpenOnUse(device);
        return MERAKO_OK;
    });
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
        const std::size_t bytes = std::strlen(command);
        Check(bytes <= core::field::kMaxCommandText, [&] {
            return "a command of " + std::to_string(bytes) + " bytes is beyond " +
                   std::to_string(core::field::kMaxCommandText) + ", the longest the adapter takes";
        });
        const auto sent =
            core::SendRaw(h->link, std::string_view(command, bytes), core::kLongestAnswer);
        // The whole answer, NUL bytes in it included: the answer's length, not its string's.
        const std::string& whole = h->link.Answer();
        const std::size_t n = h->link.Failure() == Status::Ok ? whole.size() : 0;
        if (length)
            *length = n;
        if (answer) {
            std::memcpy(answer, whole.data(), n);
            answer[n] = '\0';
        }
        return h->Finish(sent, [] { return std::string("send"); });
    });
}

merako_status merako_memory_size(merako_t* h, uint32_t* bytes)
{
    return Run(h, [&] {
        NotNull(bytes, "bytes");
        *bytes = h->MemorySize("memory size");
        return h->Finish({});
    });
}

merako_status merako_mem_read(merako_t* h, uint32_t offset, void* out, uint32_t count)
{
    return Run(h, [&] {
        Check(out || count == 0, [&] { return "out is a null pointer"; });
        CheckWithinMemory(h, "mem read", offset, count);
        const auto name = [] { return std::string("mem read"); };
        // Nothing asked for is nothing moved, wherever it lies.
        if (count == 0)
            return h->Finish({}, name);
        if (offset == 0) {
            // The whole read lands in the caller's memory: no block of our own, no copy.
            const bool ok = h->link.GetBuffer(static_cast<unsigned char*>(out), count) == 1;
            return h->Finish(ok ? core::Outcome{} : core::Outcome::Failure(core::text::kNoDevice),
                             name);
        }
        // The adapter reads from the start of its buffer: the head comes along and is dropped.
        const uint64_t moved = uint64_t{offset} + count;
        auto got = core::ReadMemory(h->link, offset + count);
        CheckMemoryHad(h, got, moved);
        if (got.ok)
            std::memcpy(out, got.value.bytes.get() + offset, count);
        return h->Finish(got, name);
    });
}

merako_status merako_mem_write(merako_t* h, uint32_t offset, const void* data, uint32_t count)
{
    return Run(h, [&] {
        Check(data || count == 0, [&] { return "data is a null pointer"; });
        CheckWithinMemory(h, "mem write", offset, count);
        const auto name = [] { return std::string("mem write"); };
        // Nothing to store is nothing moved: not even the head before the offset.
        if (count == 0)
            return h->Finish({}, name);
        const uint64_t moved = uint64_t{offset} + count;
        // The library takes a written block with its zero tail behind it, all counted in 32 bits.
        Check(moved <= UINT32_MAX - kWriteTail, [&] {
            return std::to_string(count) + " bytes from offset " + std::to_string(offset) +
                   " go beyond " + std::to_string(UINT32_MAX - kWriteTail) +
                   " bytes, the most one write carries";
        });
        if (offset == 0) {
            auto written = core::WriteMemory(h->link, static_cast<const uint8_t*>(data), count);
            CheckMemoryHad(h, written, moved);
            return h->Finish(written, name);
        }
        // The adapter writes from the start of its buffer: what lies before offset is read
        // and written back with the data.
        auto head = core::ReadMemory(h->link, offset);
        CheckMemoryHad(h, head, moved);
        if (!head.ok)
            return h->Finish(head, name);
        std::unique_ptr<uint8_t[]> whole(new (std::nothrow)
                                             uint8_t[static_cast<std::size_t>(moved)]);
        Check(whole != nullptr, [&] { return NoMemory(moved); });
        std::memcpy(whole.get(), head.value.bytes.get(), offset);
        head.value.bytes.reset();
        std::memcpy(whole.get() + offset, data, count);
        auto written = core::WriteMemory(h->link, whole.get(), offset + count);
        CheckMemoryHad(h, written, moved);
        return h->Finish(written, name);
    });
}

merako_status merako_voltage(merako_t* h, merako_voltage_level level)
{
    return Run(h, [&] {
        const int value = EnumValue(level);
        Check(value >= MERAKO_VOLTAGE_OFF && value <= MERAKO_VOLTAGE_1V8, [&] {
            return "voltage " + std::to_string(value) + " is none of off, 3.3, 2.5 and 1.8";
        });
        return h->Finish(core::SetVoltage(h->link, wire::kVoltages[value]),
                         [] { return std::string("voltage"); });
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
        return h->Finish(core::ConfigurePins(h->link, chosen),
                         [&] { return "pin set pin " + std::to_string(pin); });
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
        const auto name = [&] { return I2cName("i2c read", bus, slave, reg, reg_size); };
        // One byte is a register read, as merako reads it; more an array read. Either answer
        // holds exactly the bytes asked for.
        const CValueRule rule{8, count, count};
        std::vector<uint32_t> values;
        const merako_status status =
            count == 1
                ? h->FinishValues(core::I2cReadRegister(h->link, target), name, rule, values)
                : h->FinishValues(core::I2cReadArray(h->link, target, count), name, rule, values);
        std::copy(values.begin(), values.end(), out);
        if (got)
            *got = static_cast<uint32_t>(values.size());
        return status;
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
        return h->Finish(core::I2cWriteBytes(h->link, target, values),
                         [&] { return I2cName("i2c write", bus, slave, reg, reg_size); });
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
        // 7-bit addresses: an address beyond them is no answer to a scan,
        // and a script must not take its low bits for a device. A bare "OK" is the adapter's
        // word for a bus where nothing answered.
        const CValueRule rule{7, 1, MERAKO_SCAN_SIZE, "no device answered on the bus"};
        std::vector<uint32_t> values;
        const merako_status status = h->FinishValues(
            core::I2cScan(h->link, bus), [&] { return "i2c scan bus " + std::to_string(bus); },
            rule, values);
        std::copy(values.begin(), values.end(), addresses);
        if (found)
            *found = values.size();
        return status;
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
        return h->Finish(core::I2cSetSpeed(h->link, bus, speed_index),
                         [&] { return "i2c speed bus " + std::to_string(bus); });
    });
}

merako_status merako_i2c_write_buffer(merako_t* h, int bus, uint32_t slave, uint32_t reg,
                                      int reg_size, uint32_t count)
{
    return Run(h, [&] {
        const core::I2cTarget target = Target(bus, slave, reg, reg_size);
        CheckCount("I2C buffer write count", count, 1,
                   MemoryBound(h, "i2c write-buffer", core::field::kMaxSigned));
        return h->Finish(core::I2cWriteBuffer(h->link, target, count),
                         [&] { return I2cName("i2c write-buffer", bus, slave, reg, reg_size); });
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
        return h->Finish(core::SpiConfigure(h->link, spi),
                         [] { return std::string("spi config"); });
    });
}

merako_status merako_spi_read(merako_t* h, uint8_t* out, uint32_t count, uint32_t* got)
{
    return Run(h, [&] {
        CheckCount("SPI read count", count, 1, core::field::kMaxArrayCount);
        NotNull(out, "out");
        if (got)
            *got = 0;
        std::vector<uint32_t> values;
        const merako_status status = h->FinishValues(
            core::SpiRead(h->link, count), [] { return std::string("spi read"); },
            CValueRule{8, count, count}, values);
        std::copy(values.begin(), values.end(), out);
        if (got)
            *got = static_cast<uint32_t>(values.size());
        return status;
    });
}

merako_status merako_mdio_read(merako_t* h, int phy, int reg, uint16_t* value)
{
    return Run(h, [&] {
        CheckMdioAddresses(phy, reg);
        NotNull(value, "value");
        std::vector<uint32_t> values;
        const merako_status status = h->FinishValues(
            core::MdioRead(h->link, phy, reg), [&] { return MdioName("mdio read", phy, reg); },
            CValueRule{16, 1, 1}, values);
        *value = values.empty() ? 0 : static_cast<uint16_t>(values.front());
        return status;
    });
}

merako_status merako_mdio_write(merako_t* h, int phy, int reg, uint32_t value)
{
    return Run(h, [&] {
        CheckMdioAddresses(phy, reg);
        Check(value <= core::field::kMaxMdioValue, [&] {
            return "MDIO register value " + std::to_string(value) + " is beyond 16 bits";
        });
        return h->Finish(core::MdioWrite(h->link, phy, reg, static_cast<int32_t>(value)),
                         [&] { return MdioName("mdio write", phy, reg); });
    });
}

merako_status merako_mdio_mmd_read(merako_t* h, int phy, int device, uint32_t reg, uint16_t* value)
{
    return Run(h, [&] {
        CheckMmdArguments(phy, device, reg);
        NotNull(value, "value");
        *value = 0;
        auto name = [&] { return MdioMmdName("mdio mmd read", phy, device, reg); };
        if (const merako_status status = SelectMmdRegister(h, phy, device, reg, name);
            status != MERAKO_OK)
            return status;
        std::vector<uint32_t> values;
        const merako_status status = h->FinishValues(core::MdioRead(h->link, phy, kMmdAccessData),
                                                     name, CValueRule{16, 1, 1}, values);
        *value = values.empty() ? 0 : static_cast<uint16_t>(values.front());
        return status;
    });
}

merako_status merako_mdio_mmd_write(merako_t* h, int phy, int device, uint32_t reg, uint32_t value)
{
    return Run(h, [&] {
        CheckMmdArguments(phy, device, reg);
        Check(value <= core::field::kMaxMdioValue, [&] {
            return "MDIO register value " + std::to_string(value) + " is beyond 16 bits";
        });
        auto name = [&] { return MdioMmdName("mdio mmd write", phy, device, reg); };
        if (const merako_status status = SelectMmdRegister(h, phy, device, reg, name);
            status != MERAKO_OK)
            return status;
        return h->Finish(core::MdioWrite(h->link, phy, kMmdAccessData, static_cast<int32_t>(value)),
                         name);
    });
}

merako_status merako_pll_get(merako_t* h, uint32_t* hertz)
{
    return Run(h, [&] {
        NotNull(hertz, "hertz");
        std::vector<uint32_t> values;
        const merako_status status = h->FinishValues(
            core::PllGet(h->link), [] { return std::string("pll get"); }, CValueRule{32, 1, 1},
            values);
        *hertz = values.empty() ? 0 : values.front();
        return status;
    });
}

merako_status merako_pll_set(merako_t* h, uint32_t hertz)
{
    return Run(h, [&] {
        Check(hertz <= core::field::kMaxSigned, [&] {
            return "PLL frequency " + std::to_string(hertz) + " Hz is beyond " +
                   std::to_string(core::field::kMaxSigned) + " Hz, the most the command carries";
        });
        return h->Finish(core::PllSet(h->link, static_cast<int32_t>(hertz)),
                         [] { return std::string("pll set"); });
    });
}

merako_status merako_flash_start(merako_t* h, uint32_t size)
{
    return Run(h, [&] {
        CheckCount("flash image size", size, 1,
                   MemoryBound(h, "flash start", core::field::kMaxSigned));
        return h->Finish(core::FlashStart(h->link, static_cast<int32_t>(size)),
                         [] { return std::string("flash start"); });
    });
}

merako_status merako_flash_stop(merako_t* h)
{
    return Run(h, [&] {
        return h->Finish(core::FlashStop(h->link), [] { return std::string("flash stop"); });
    });
}

} // extern "C"

namespace api {

merako_status FailHandle(merako_t* h, merako_status status, std::string cause)
{
    return h->Fail(status, std::move(cause));
}

} // namespace api
