/*
 * Models I2C devices as small state machines behind one Write and Read interface, and finds them
 * by bus address. A write begins with pointer or address bytes, and the pointer it leaves is where
 * the next read begins, so the order of calls matters. The clock never ticks: it keeps the time
 * last set and the moment it was set, and Latch works out the time registers from these whenever
 * it is accessed.
 */
#include "sim/I2cDevices.h"

#include <algorithm>
#include <utility>

namespace sim {

CRegisterDevice::CRegisterDevice()
{
    for (int i = 1; i < 256; ++i)
        m_registers[i] = 0;
    m_registers[0] = kId;
}

void CRegisterDevice::Write(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return;
    m_pointer = bytes[0];
    // The 8-bit pointer wraps from 255 to 0. A byte aimed at register 0 is dropped but still steps
    // the pointer: FF 01 02 03 puts 01 in register 255 and 03 in register 1.
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (m_pointer != 0) // the identification register cannot be written
            m_registers[m_pointer] = bytes[i];
        ++m_pointer;
    }
}

void CRegisterDevice::Read(std::span<uint8_t> out)
{
    for (uint8_t& b : out)
        b = m_registers[m_pointer++];
}

CEeprom::CEeprom(uint32_t size, uint32_t pageSize, int addressBytes)
    : m_cells(size, 0xFF), m_pageSize(pageSize), m_addressBytes(addressBytes)
{
}

void CEeprom::Write(std::span<const uint8_t> bytes)
{
    if (bytes.size() < static_cast<std::size_t>(m_addressBytes))
        return; // a partial address changes nothing
    // The address arrives high byte first, so 01 20 means 0x0120.
    uint32_t address = 0;
    for (int i = 0; i < m_addressBytes; ++i)
        address = (address << 8) | bytes[i];
    // Address bits beyond the array wrap around, which keeps every later index derived from
    // m_pointer in range. The size must not be zero.
    address %= m_cells.size();
    m_pointer = address;
    // Data wraps around inside the page it started in, as a real page write does.
    const uint32_t pageStart = address - address % m_pageSize;
    uint32_t offset = address - pageStart;
    // With 32-byte pages, four bytes written from address 30 land in cells 30, 31, 0 and 1, and
    // the pointer ends at 2.
    for (std::size_t i = m_addressBytes; i < bytes.size(); ++i) {
        m_cells[pageStart + offset] = bytes[i];
        offset = (offset + 1) % m_pageSize;
    }
    if (bytes.size() > static_cast<std::size_t>(m_addressBytes))
        m_pointer = pageStart + offset;
}

void CEeprom::Read(std::span<uint8_t> out)
{
    for (uint8_t& b : out) {
        b = m_cells[m_pointer];
        m_pointer = (m_pointer + 1) % m_cells.size();
    }
}

CTemperatureSensor::CTemperatureSensor() : m_registers{kTemperature, 0x00, 0x4B00, 0x5000}
{
}

void CTemperatureSensor::Write(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return;
    // The pointer moves even if the data that follows is missing or aimed at the read-only
    // temperature.
    m_pointer = bytes[0] & 0x03;
    if (m_pointer == 0 || bytes.size() < 2)
        return;
    // Configuration takes one byte. The limits take two, high byte first, and a lone byte leaves
    // them unchanged.
    if (m_pointer == 1)
        m_registers[1] = bytes[1];
    else if (bytes.size() >= 3)
        m_registers[m_pointer] = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
}

void CTemperatureSensor::Read(std::span<uint8_t> out)
{
    // The pointer stays: a longer read repeats the register, as such sensors do.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const uint16_t value = m_registers[m_pointer];
        // The byte order follows the position in this read, so each read starts with the high
        // byte: three bytes of temperature give 19 80 19.
        if (m_pointer == 1)
            out[i] = static_cast<uint8_t>(value);
        else
            out[i] = static_cast<uint8_t>(i % 2 == 0 ? value >> 8 : value & 0xFF);
    }
}

namespace {

// Holds for 0 to 99 only: 59 becomes 0x59.
uint8_t ToBcd(int value)
{
    return static_cast<uint8_t>((value / 10) << 4 | (value % 10));
}
// Digits above 9 are not rejected (0x1F gives 25), so callers must limit the result.
int FromBcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0F);
}

constexpr bool IsLeap(int year)
{
    return year % 4 == 0; // 2000 to 2099
}
constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int DaysInMonth(int year, int month)
{
    return month == 2 && IsLeap(year) ? 29 : kDaysInMonth[month - 1];
}

// Days from 2000-01-01 to the given date of 2000 to 2099.
constexpr int64_t DaysSince2000(int year, int month, int date)
{
    int64_t days = 0;
    for (int y = 2000; y < year; ++y)
        days += IsLeap(y) ? 366 : 365;
    // For 2000-03-01 this adds 31 and 29, and the result is 60.
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    return days + date - 1;
}

// Weekdays count from Sunday as 1; 2000-01-01 was a Saturday (7).
constexpr uint8_t WeekdayOf(int64_t days)
{
    return static_cast<uint8_t>((days + 6) % 7 + 1);
}

constexpr int64_t kSecondsPerDay = 86400;
// What the clock shows until it is set: 2026-01-01 00:00:00, a Thursday.
constexpr int64_t kStartDays = DaysSince2000(2026, 1, 1);
static_assert(WeekdayOf(kStartDays) == 5);

} // namespace

// m_now is declared before m_setAt, so it is ready when the start moment is taken from it.
CRealTimeClock::CRealTimeClock(Now now)
    : m_now(std::move(now)), m_setSeconds(kStartDays * kSecondsPerDay),
      m_setWeekday(WeekdayOf(kStartDays)), m_setAt(m_now())
{
    Latch();
}

void CRealTimeClock::Latch()
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(m_now() - m_setAt);
    // A source that steps back counts as no time passed.
    const int64_t seconds = m_setSeconds + std::max<int64_t>(0, elapsed.count());
    int64_t days = seconds / kSecondsPerDay;
    const int64_t dayTime = seconds % kSecondsPerDay;
    // The weekday counts the midnights passed since it was set, whatever the date says.
    const int64_t midnights = days - m_setSeconds / kSecondsPerDay;
    // Saturday (7) after one midnight gives (7 + 6 + 1) % 7 + 1 = 1. With no midnight passed the
    // written value is kept, even 0.
    const uint8_t weekday = midnights == 0
                                ? m_setWeekday
                                : static_cast<uint8_t>((m_setWeekday + 6 + midnights) % 7 + 1);
    int year = 2000;
    // Takes whole years off until days is the zero-based day of the year; the next loop does the
    // same for months.
    while (days >= (IsLeap(year) ? 366 : 365) && year < 2099) {
        days -= IsLeap(year) ? 366 : 365;
        ++year;
    }
    int month = 1;
    while (days >= DaysInMonth(year, month) && month < 12) {
        days -= DaysInMonth(year, month);
        ++month;
    }
    m_registers[0] = ToBcd(static_cast<int>(dayTime % 60));
    m_registers[1] = ToBcd(static_cast<int>(dayTime / 60 % 60));
    m_registers[2] = ToBcd(static_cast<int>(dayTime / 3600));
    m_registers[3] = weekday;
    m_registers[4] = ToBcd(static_cast<int>(days) + 1);
    m_registers[5] = ToBcd(month);
    m_registers[6] = ToBcd(year - 2000);
}

void CRealTimeClock::Write(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return;
    m_pointer = bytes[0] & 0x3F;
    bool timeWritten = false;
    // Brings the time registers up to date first, so a write of only the minutes combines with the
    // current hour and date, not those of the last access.
    Latch();
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        m_registers[m_pointer] = m_pointer == 3 ? bytes[i] & 0x07 : bytes[i];
        timeWritten |= m_pointer < 7;
        // Wraps from 63 to 0, so a long RAM write can run on into the time registers.
        m_pointer = (m_pointer + 1) & 0x3F;
    }
    // Pointer, control and RAM writes keep the old base, so they don't disturb the running
    // seconds.
    if (!timeWritten)
        return;
    // The clock runs on from the time written; registers not written keep the time they had.
    const int year = 2000 + FromBcd(m_registers[6]) % 100;
    const int month = std::max(1, std::min(12, FromBcd(m_registers[5])));
    // The date is limited by the year and month just decoded: 31 written with February 2026
    // becomes 28.
    const int date = std::max(1, std::min(DaysInMonth(year, month), FromBcd(m_registers[4])));
    const int hours = std::min(23, FromBcd(m_registers[2] & 0x3F));
    const int minutes = std::min(59, FromBcd(m_registers[1]));
    const int seconds = std::min(59, FromBcd(m_registers[0] & 0x7F));
    m_setSeconds =
        DaysSince2000(year, month, date) * kSecondsPerDay + hours * 3600 + minutes * 60 + seconds;
    m_setWeekday = m_registers[3];
    m_setAt = m_now();
}

void CRealTimeClock::Read(std::span<uint8_t> out)
{
    // Latching once before the copy makes all bytes of a read belong to the same instant.
    Latch();
    for (uint8_t& b : out) {
        b = m_registers[m_pointer];
        m_pointer = (m_pointer + 1) & 0x3F;
    }
}

CI2cDevice* CI2cBus::Find(int64_t address) const
{
    // Checked before narrowing, or 0x150 would find the device at 0x50. The map keeps ownership of
    // what is returned.
    if (address < 0 || address > 0x7F)
        return nullptr;
    auto it = devices.find(static_cast<uint8_t>(address));
    return it == devices.end() ? nullptr : it->second.get();
}

} // namespace sim
