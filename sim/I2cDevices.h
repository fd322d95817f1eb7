#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace sim {

// A device on a simulated I2C bus. A write carries the register address bytes first, then data;
// a read continues from the register pointer the last write left.
class CI2cDevice {
public:
    virtual ~CI2cDevice() = default;
    virtual void Write(std::span<const uint8_t> bytes) = 0;
    virtual void Read(std::span<uint8_t> out) = 0;
};

// A device of 256 byte-wide registers with a one-byte register pointer; register 0 is a
// read-only identification value.
class CRegisterDevice final : public CI2cDevice {
public:
    static constexpr uint8_t kId = 0x5A;
    CRegisterDevice();
    void Write(std::span<const uint8_t> bytes) override;
    void Read(std::span<uint8_t> out) override;

private:
    std::array<uint8_t, 256> m_registers{};
    uint8_t m_pointer = 0;
};

// A serial EEPROM: addressBytes-wide word address, writes wrap inside their page, reads run on
// through the whole array. Erased cells read 0xFF.
class CEeprom final : public CI2cDevice {
public:
    CEeprom(uint32_t size, uint32_t pageSize, int addressBytes);
    void Write(std::span<const uint8_t> bytes) override;
    void Read(std::span<uint8_t> out) override;

private:
    std::vector<uint8_t> m_cells;
    uint32_t m_pageSize;
    int m_addressBytes;
    uint32_t m_pointer = 0;
};

// A temperature sensor: pointer register 0 temperature (read-only, two bytes, 1/256 degC),
// 1 configuration (one byte), 2 hysteresis and 3 over-temperature limits (two bytes each).
class CTemperatureSensor final : public CI2cDevice {
public:
    static constexpr uint16_t kTemperature = 0x1980; // 25.5 degC
    CTemperatureSensor();
    void Write(std::span<const uint8_t> bytes) override;
    void Read(std::span<uint8_t> out) override;

private:
    std::array<uint16_t, 4> m_registers{};
    uint8_t m_pointer = 0;
};

// A real-time clock: registers 0 to 6 hold seconds, minutes, hours, weekday, date, month and
// year in BCD and advance with the host's clock; 7 is control; 8 to 63 are battery-backed RAM.
// The weekday is a counter of its own, as on such chips: it reads as written (its low three
// bits) and steps on by one at each midnight, 7 to 1; the date never sets it.
class CRealTimeClock final : public CI2cDevice {
public:
    using Clock = std::chrono::steady_clock;
    // Where the clock reads the time that passes: the host's own, or a test's.
    using Now = std::function<Clock::time_point()>;

    explicit CRealTimeClock(Now now = Clock::now);
    void Write(std::span<const uint8_t> bytes) override;
    void Read(std::span<uint8_t> out) override;

private:
    void Latch();
    Now m_now;
    std::array<uint8_t, 64> m_registers{};
    uint8_t m_pointer = 0;
    int64_t m_setSeconds; // the time written, as seconds since 2000-01-01
    uint8_t m_setWeekday; // the weekday at that time
    Clock::time_point m_setAt;
};

// One bus: the devices by 7-bit address, the speed, and the target of the last write.
struct CI2cBus {
    std::map<uint8_t, std::unique_ptr<CI2cDevice>> devices;
    int speed = 0;
    bool addressed = false;
    uint8_t lastAddress = 0;
    std::vector<uint8_t> lastRegister; // the register address bytes of the last write

    CI2cDevice* Find(int64_t address) const;
};

} // namespace sim
