/*
 * Turns one line of command text into one line of answer and keeps the state of a simulated
 * adapter between calls. Execute strips the line end, refuses over-long or non-printable text,
 * answers echo itself and hands the rest, split into group, verb and arguments, to Dispatch. The
 * group handlers convert the arguments with Numbers, check their ranges, and only then touch a
 * device model or a stored setting, so a command refused for its arguments changes nothing. The 32
 * MiB memory is shared: WriteMemory fills it and i2c writebuffer sends from its start. That
 * command needs an earlier successful i2c write on the same bus, which supplies the device address
 * and the leading bytes.
 */
#include "sim/SimulatedAdapter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ZeroedMemory.h"
#include "sim/Arguments.h"
#include "sim/EnvironmentalSensor.h"
#include "sim/I2cDevices.h"
#include "sim/Models.h"
#include "sim/PinTable.h"

namespace sim {

namespace {

constexpr std::size_t kMaxCommand = 512;
// Tied to kMaxAnswer: 255 values of three digits take 2 + 255 * 4 = 1,022 bytes, which leaves room
// for a single LF. One value more would exceed the limit even with the short line end.
constexpr int64_t kMaxTransfer = 255;

// The pieces join into one answer with a single line end. Nothing checks its length, so added text
// must keep it within kMaxAnswer.
const char* const kHelp =
    "OK,commands: hello; help; status; echo text; gpio configure pin,slot; i2c write "
    "bus,address[,byte...]; "
    "i2c read bus,address,count; i2c scan bus; i2c configure bus,speed; i2c writebuffer "
    "bus,count,1; "
    "spi configure 1,ncs,cpol,cpha,hz,firstbit; spi read 1,count; mdio read phy,reg; "
    "mdio write phy,reg,value; pll getfreq; pll setfreq hz; spiflash start size; spiflash stop\r\n";

std::string Error(const char* reason)
{
    return std::string("ERR,") + reason + "\r\n";
}

// "OK,v1,v2,...": decimal values. An answer of 255 three-digit values would pass the 1,023
// bytes by its CR; it then ends in LF alone.
std::string Values(std::span<const uint8_t> values)
{
    std::string answer = "OK";
    // An upper bound that avoids regrowth: "OK" and CR LF take 4 bytes, and each value takes a
    // comma and at most three digits.
    answer.reserve(4 + values.size() * 4);
    char digits[4];
    for (uint8_t v : values) {
        int n = 0;
        if (v >= 100)
            digits[n++] = static_cast<char>('0' + v / 100);
        // Tests the whole value, not the tens digit, so an inner zero is kept: 105 gives 1, then
        // 105 / 10 % 10 = 0, then 5. A value of 7 skips both tests and gives one digit.
        if (v >= 10)
            digits[n++] = static_cast<char>('0' + v / 10 % 10);
        digits[n++] = static_cast<char>('0' + v % 10);
        answer += ',';
        answer.append(digits, n);
    }
    answer += answer.size() + 2 <= CSimulatedAdapter::kMaxAnswer ? "\r\n" : "\n";
    return answer;
}

std::string Value(uint32_t value)
{
    return "OK," + std::to_string(value) + "\r\n";
}

const char* VoltageName(Voltage v)
{
    switch (v) {
    case Voltage::Off:
        return "off";
    case Voltage::V3_3:
        return "3.3v";
    case Voltage::V2_5:
        return "2.5v";
    case Voltage::V1_8:
        return "1.8v";
    }
    // Reached only for a value outside the listed levels; SetVoltage stores what it is given
    // without checking it.
    return "off";
}

} // namespace

// Everything the adapter remembers. It lives as long as the adapter object; hello does not reset
// any of it.
struct CSimulatedAdapter::Impl {
    // Zero pages that the system maps as they are touched: opening the adapter must not pay
    // for 32 MiB that a session may never use.
    platform::ZeroedBlock memory = platform::AllocateZeroed(kMemorySize);
    Voltage voltage = Voltage::Off;
    // Commands number the buses 1 and 2, so the handlers subtract 1 after the range check.
    CI2cBus buses[2];
    CSpiSettings spi;
    CPhy phy;
    CPll pll;
    // The function slot chosen for each pin. The initial 0 is valid everywhere, because column 0
    // of kPinFunctions is filled for every pin.
    int pins[kPinCount] = {};
    bool flashRunning = false;
    uint32_t flashSize = 0;

    Impl()
    {
        // The keys are the bus addresses that commands give and scan reports; scan prints them in
        // decimal, so 0x48 appears as 72.
        buses[0].devices[0x48] = std::make_unique<CTemperatureSensor>();
        buses[0].devices[0x50] = std::make_unique<CEeprom>(256, 8, 1);
        buses[0].devices[0x5D] = std::make_unique<CRegisterDevice>();
        buses[0].devices[0x76] = std::make_unique<CEnvironmentalSensor>();
        buses[1].devices[0x51] = std::make_unique<CEeprom>(32 * 1024, 64, 2);
        buses[1].devices[0x68] = std::make_unique<CRealTimeClock>();
    }

    std::string Dispatch(const CommandLine& line);
    std::string Gpio(const CommandLine& line);
    std::string I2c(const CommandLine& line);
    std::string Spi(const CommandLine& line);
    std::string Mdio(const CommandLine& line);
    std::string Pll(const CommandLine& line);
    std::string Spiflash(const CommandLine& line);
    std::string Status() const;
};

namespace {

// The arguments of a command as numbers; nullopt when any is not a number or the count differs.
std::optional<std::vector<int64_t>> Numbers(const CommandLine& line, std::size_t min,
                                            std::size_t max)
{
    // The count is checked before anything is parsed. Callers rely on it when they index the
    // result without a check of their own.
    if (line.args.size() < min || line.args.size() > max)
        return std::nullopt;
    std::vector<int64_t> numbers;
    numbers.reserve(line.args.size());
    for (std::string_view arg : line.args) {
        auto n = ParseArgument(arg);
        if (!n)
            return std::nullopt;
        numbers.push_back(*n);
    }
    return numbers;
}

bool InRange(int64_t v, int64_t low, int64_t high)
{
    return v >= low && v <= high;
}

} // namespace

std::string CSimulatedAdapter::Impl::Dispatch(const CommandLine& line)
{
    const std::string_view group = line.group;
    // These three answer only without a verb. With one, they match no group below and end as an
    // unknown command.
    if (line.verb.empty()) {
        if (group == "hello")
            return "OK,MERAKO simulated adapter\r\n";
        if (group == "help")
            return kHelp;
        if (group == "status")
            return Status();
    }
    if (group == "gpio")
        return Gpio(line);
    if (group == "i2c")
        return I2c(line);
    if (group == "spi")
        return Spi(line);
    if (group == "mdio")
        return Mdio(line);
    if (group == "pll")
        return Pll(line);
    if (group == "spiflash")
        return Spiflash(line);
    return Error("unknown command");
}

std::string CSimulatedAdapter::Impl::Gpio(const CommandLine& line)
{
    if (line.verb != "configure")
        return Error("unknown command");
    const auto n = Numbers(line, 2, 2);
    if (!n)
        return Error("bad arguments");
    const int64_t pin = (*n)[0], slot = (*n)[1];
    if (!InRange(pin, 0, kPinCount - 1))
        return Error("no such pin");
    // The range test comes before the casts to int: a slot of 4294967296 would otherwise typically
    // narrow to 0 and be accepted. PinOffers then refuses empty cells, so pin 0 takes slot 13
    // (MOTOR1_STEP) but not slot 6.
    if (!InRange(slot, 0, kSlotCount - 1) ||
        !PinOffers(static_cast<int>(pin), static_cast<int>(slot)))
        return Error("function not available on this pin");
    pins[pin] = static_cast<int>(slot);
    return "OK\r\n";
}

std::string CSimulatedAdapter::Impl::I2c(const CommandLine& line)
{
    const std::string_view verb = line.verb;
    if (verb == "scan") {
        const auto n = Numbers(line, 1, 1);
        if (!n)
            return Error("bad arguments");
        if (!InRange((*n)[0], 1, 2))
            return Error("no such bus");
        std::vector<uint8_t> found;
        for (const auto& [address, device] : buses[(*n)[0] - 1].devices)
            found.push_back(address);
        return Values(found);
    }
    if (verb == "configure") {
        const auto n = Numbers(line, 2, 2);
        if (!n)
            return Error("bad arguments");
        if (!InRange((*n)[0], 1, 2))
            return Error("no such bus");
        if (!InRange((*n)[1], 0, 2))
            return Error("speed out of range");
        buses[(*n)[0] - 1].speed = static_cast<int>((*n)[1]);
        return "OK\r\n";
    }
    if (verb == "write") {
        // Bus and address, then up to 64 data bytes. No data bytes at all is also valid, and the
        // device then gets an empty write.
        const auto n = Numbers(line, 2, 2 + 64);
        if (!n)
            return Error("bad arguments");
        if (!InRange((*n)[0], 1, 2))
            return Error("no such bus");
        std::vector<uint8_t> bytes;
        // All bytes are converted before the device is looked up, so one value out of range means
        // that none of them is written.
        for (std::size_t i = 2; i < n->size(); ++i) {
            if (!InRange((*n)[i], 0, 255))
                return Error("byte out of range");
            bytes.push_back(static_cast<uint8_t>((*n)[i]));
        }
        CI2cBus& bus = buses[(*n)[0] - 1];
        CI2cDevice* device = bus.Find((*n)[1]);
        if (!device)
            return Error("nack");
        device->Write(bytes);
        // Remembered for writebuffer, and only once a device has been found: a nack leaves the
        // previous address and bytes in force. The whole byte list is kept, whatever its length.
        bus.addressed = true;
        bus.lastAddress = static_cast<uint8_t>((*n)[1]);
        bus.lastRegister = bytes;
        return "OK\r\n";
    }
    if (verb == "read") {
        const auto n = Numbers(line, 3, 3);
        if (!n)
            return Error("bad arguments");
        if (!InRange((*n)[0], 1, 2))
            return Error("no such bus");
        if (!InRange((*n)[2], 1, kMaxTransfer))
            return Error("count out of range");
        CI2cDevice* device = buses[(*n)[0] - 1].Find((*n)[1]);
        if (!device)
            return Error("nack");
        // The count has been limited to 1 to 255 by now, so the cast is exact and the answer fits
        // kMaxAnswer.
        std::vector<uint8_t> bytes(static_cast<std::size_t>((*n)[2]));
        device->Read(bytes);
        return Values(bytes);
    }
    if (verb == "writebuffer") {
        const auto n = Numbers(line, 3, 3);
        if (!n)
            return Error("bad arguments");
        if (!InRange((*n)[0], 1, 2))
            return Error("no such bus");
        // The upper limit lies far below kMemorySize, so the copy from the memory buffer below
        // stays inside it.
        if (!InRange((*n)[1], 1, 65536))
            return Error("count out of range");
        if ((*n)[2] != 1)
            return Error("bad arguments");
        CI2cBus& bus = buses[(*n)[0] - 1];
        // Until a write has succeeded on this bus, lastAddress and lastRegister hold nothing that
        // a host has chosen.
        if (!bus.addressed)
            return Error("no device addressed");
        CI2cDevice* device = bus.Find(bus.lastAddress);
        if (!device)
            return Error("nack");
        // The register address of the last write, then the bytes from the memory buffer.
        std::vector<uint8_t> bytes = bus.lastRegister;
        // After "i2c write 2,81,1,0", the command "i2c writebuffer 2,16,1" sends 1, 0 and then 16
        // buffer bytes, 18 in all. The remembered bytes are not changed, so repeating the command
        // sends the same prefix again.
        bytes.insert(bytes.end(), memory.get(), memory.get() + (*n)[1]);
        device->Write(bytes);
        return "OK\r\n";
    }
    return Error("unknown command");
}

std::string CSimulatedAdapter::Impl::Spi(const CommandLine& line)
{
    if (line.verb == "configure") {
        const auto n = Numbers(line, 6, 6);
        if (!n)
            return Error("bad arguments");
        const auto& v = *n;
        if (v[0] != 1)
            return Error("no such bus");
        if (!InRange(v[1], 0, 1) || !InRange(v[2], 0, 1) || !InRange(v[3], 0, 1) ||
            !InRange(v[5], 0, 1))
            return Error("bad mode");
        if (!InRange(v[4], 1'000, 50'000'000))
            return Error("clock out of range");
        // Filled by position, so the order must follow the fields of CSpiSettings. All values have
        // passed their checks here, and a refused command keeps the earlier settings whole.
        spi = {static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]),
               static_cast<uint32_t>(v[4]), static_cast<int>(v[5])};
        return "OK\r\n";
    }
    if (line.verb == "read") {
        const auto n = Numbers(line, 2, 2);
        if (!n)
            return Error("bad arguments");
        if ((*n)[0] != 1)
            return Error("no such bus");
        if (!InRange((*n)[1], 1, kMaxTransfer))
            return Error("count out of range");
        // SpiTransfer works in place on this buffer, which starts as zeros.
        std::vector<uint8_t> bytes(static_cast<std::size_t>((*n)[1]));
        SpiTransfer(spi, bytes);
        return Values(bytes);
    }
    return Error("unknown command");
}

std::string CSimulatedAdapter::Impl::Mdio(const CommandLine& line)
{
    const bool read = line.verb == "read";
    if (!read && line.verb != "write")
        return Error("unknown command");
    // A write carries a third argument, the value. It is indexed only after the read branch has
    // returned.
    const auto n = Numbers(line, read ? 2 : 3, read ? 2 : 3);
    if (!n)
        return Error("bad arguments");
    const int64_t phy = (*n)[0], reg = (*n)[1];
    if (!InRange(phy, 0, 31))
        return Error("phy address out of range");
    if (!InRange(reg, 0, 31))
        return Error("register out of range");
    if (read)
        return Value(phy == 1 ? this->phy.Read(static_cast<int>(reg))
                              : 0xFFFF); // no PHY: the pulled-up bus
    if (!InRange((*n)[2], 0, 0xFFFF))
        return Error("value out of range");
    // Only address 1 has a PHY. A write to another address still answers OK and has no effect,
    // just as a read there gives 65535 instead of an error.
    if (phy == 1)
        this->phy.Write(static_cast<int>(reg), static_cast<uint16_t>((*n)[2]));
    return "OK\r\n";
}

std::string CSimulatedAdapter::Impl::Pll(const CommandLine& line)
{
    // With arguments, getfreq fails this test and ends as an unknown command, not as bad
    // arguments.
    if (line.verb == "getfreq" && line.args.empty())
        return Value(pll.FrequencyHz());
    if (line.verb == "setfreq") {
        const auto n = Numbers(line, 1, 1);
        if (!n)
            return Error("bad arguments");
        // The limits belong to the PLL model: Tune gets the full 64-bit number and reports whether
        // it accepts it.
        if (!pll.Tune((*n)[0]))
            return Error("frequency out of range");
        return "OK\r\n";
    }
    return Error("unknown command");
}

std::string CSimulatedAdapter::Impl::Spiflash(const CommandLine& line)
{
    // Stopping twice is not an error. flashSize keeps its old value, which Status shows only while
    // running.
    if (line.verb == "stop" && line.args.empty()) {
        flashRunning = false;
        return "OK\r\n";
    }
    if (line.verb == "start") {
        const auto n = Numbers(line, 1, 1);
        if (!n)
            return Error("bad arguments");
        // The size may be at most that of the memory buffer, 33,554,432 bytes, which also makes
        // the cast to 32 bits exact. A start while running just replaces the size.
        if (!InRange((*n)[0], 1, kMemorySize))
            return Error("size out of range");
        flashRunning = true;
        flashSize = static_cast<uint32_t>((*n)[0]);
        return "OK\r\n";
    }
    return Error("unknown command");
}

std::string CSimulatedAdapter::Impl::Status() const
{
    // Appended piece by piece: a literal put before a number's text is an insert at the front,
    // which GCC 12 warns about in optimised builds (a false -Wrestrict).
    std::string s = "OK,voltage ";
    const auto number = [&s](auto value) { s += std::to_string(value); };
    s += VoltageName(voltage);
    s += ",pll ";
    number(pll.FrequencyHz());
    s += " hz,spiflash ";
    if (flashRunning) {
        s += "running ";
        number(flashSize);
        s += " bytes";
    } else {
        s += "stopped";
    }
    s += ",i2c speeds ";
    number(buses[0].speed);
    s += ' ';
    number(buses[1].speed);
    s += ",spi ";
    for (const auto value : {spi.chipSelectHigh, spi.clockPolarity, spi.clockPhase}) {
        number(value);
        s += ' ';
    }
    number(spi.hz);
    s += spi.lsbFirst ? " hz lsb" : " hz msb";
    s += ",pins";
    // Slot numbers in pin order, separated by blanks; a new adapter shows sixteen zeros.
    for (int slot : pins) {
        s += ' ';
        number(slot);
    }
    s += "\r\n";
    return s;
}

CSimulatedAdapter::CSimulatedAdapter() : m_impl(std::make_unique<Impl>())
{
}
// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it.
CSimulatedAdapter::~CSimulatedAdapter() = default;

std::string CSimulatedAdapter::Execute(std::string_view command)
{
    // The line end is optional: CR LF, LF or CR.
    if (!command.empty() && command.back() == '\n')
        command.remove_suffix(1);
    // Tested after LF, so CR LF loses both bytes. The reverse order, LF CR, loses only the CR, and
    // the LF left behind is refused as a bad character.
    if (!command.empty() && command.back() == '\r')
        command.remove_suffix(1);
    // Measured without the line end. It also bounds the echo answer, which Execute does not check
    // against kMaxAnswer.
    if (command.size() > kMaxCommand)
        return Error("command too long");
    // With control characters refused, echoed text cannot bring a line end of its own into the
    // answer.
    for (char c : command)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return Error("bad character");
    // echo answers with its text as it came, blanks and commas included: a test or a soak
    // can tell each answer from every other one.
    constexpr std::string_view kEcho = "echo";
    // Must come before SplitCommand, which would take the text apart. A bare "echo" has 4
    // characters, so min gives substr(4) and the answer "OK,"; substr(5) would throw.
    if (command == kEcho || command.starts_with("echo "))
        return "OK," + std::string(command.substr(std::min(command.size(), kEcho.size() + 1))) +
               "\r\n";
    const auto line = SplitCommand(command);
    if (!line)
        return command.empty() ? Error("empty command") : Error("syntax");
    return m_impl->Dispatch(*line);
}

bool CSimulatedAdapter::ReadMemory(uint8_t* out, uint32_t count) const
{
    if (count > kMemorySize)
        return false;
    // A count of zero succeeds without using the pointer, so out may then be null, which memcpy
    // does not allow even for no bytes.
    if (count)
        std::memcpy(out, m_impl->memory.get(), count);
    return true;
}

bool CSimulatedAdapter::WriteMemory(const uint8_t* data, uint32_t count)
{
    if (count > kMemorySize)
        return false;
    // Bytes past count keep their earlier contents, and a later writebuffer with a larger count
    // sends them too.
    if (count)
        std::memcpy(m_impl->memory.get(), data, count);
    return true;
}

bool CSimulatedAdapter::SetVoltage(Voltage voltage)
{
    m_impl->voltage = voltage;
    return true;
}

Voltage CSimulatedAdapter::GetVoltage() const
{
    return m_impl->voltage;
}

} // namespace sim
