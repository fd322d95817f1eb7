// The real-time clock at 0x68 on bus 2, against a clock the test moves: what it shows at
// start, what a write sets, and how the date and the weekday run on past midnight.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/I2cDevices.h"
#include "sim/SimulatedAdapter.h"

using sim::CRealTimeClock;

namespace {

class RealTimeClock : public ::testing::Test {
protected:
    // Registers 0 to 6: seconds, minutes, hours, weekday, date, month, year.
    std::array<uint8_t, 7> Shown()
    {
        const uint8_t start = 0;
        m_clock.Write({&start, 1});
        std::array<uint8_t, 7> time{};
        m_clock.Read(time);
        return time;
    }

    void Set(std::array<uint8_t, 7> time)
    {
        std::vector<uint8_t> bytes{0};
        bytes.insert(bytes.end(), time.begin(), time.end());
        m_clock.Write(bytes);
    }

    void Pass(std::chrono::seconds seconds) { m_now += seconds; }

    CRealTimeClock::Clock::time_point m_now{std::chrono::hours(1000)};
    CRealTimeClock m_clock{[this] { return m_now; }};
};

using Time = std::array<uint8_t, 7>;

} // namespace

TEST_F(RealTimeClock, StartsAt2026NewYearOnAThursday)
{
    // 2026-01-01 00:00:00; weekdays count from Sunday as 1, so Thursday is 5.
    EXPECT_EQ(Shown(), (Time{0x00, 0x00, 0x00, 5, 0x01, 0x01, 0x26}));
    Pass(std::chrono::seconds(3723));
    EXPECT_EQ(Shown(), (Time{0x03, 0x02, 0x01, 5, 0x01, 0x01, 0x26}));
}

TEST_F(RealTimeClock, WeekdayReadsAsWrittenWhateverTheDate)
{
    for (uint8_t weekday = 1; weekday <= 7; ++weekday) {
        Set({0x00, 0x00, 0x12, weekday, 0x15, 0x06, 0x26});
        EXPECT_EQ(Shown(), (Time{0x00, 0x00, 0x12, weekday, 0x15, 0x06, 0x26}))
            << "weekday " << int(weekday);
    }
    // Only its three low bits are kept, as on the chip.
    Set({0x00, 0x00, 0x12, 0xF9, 0x15, 0x06, 0x26});
    EXPECT_EQ(Shown()[3], 1);
}

TEST_F(RealTimeClock, RunsOnPastMidnight)
{
    const struct {
        Time set;
        std::chrono::seconds passed;
        Time shown;
    } cases[] = {
        // The weekday steps on at midnight and wraps from 7 to 1.
        {{0x59, 0x59, 0x23, 7, 0x31, 0x12, 0x30},
         std::chrono::seconds(1),
         {0x00, 0x00, 0x00, 1, 0x01, 0x01, 0x31}},
        {{0x59, 0x59, 0x23, 1, 0x14, 0x03, 0x26},
         std::chrono::seconds(1),
         {0x00, 0x00, 0x00, 2, 0x15, 0x03, 0x26}},
        // Not before midnight, whatever passes.
        {{0x00, 0x00, 0x00, 3, 0x14, 0x03, 0x26},
         std::chrono::seconds(86399),
         {0x59, 0x59, 0x23, 3, 0x14, 0x03, 0x26}},
        // A week later, the same weekday.
        {{0x00, 0x00, 0x08, 4, 0x10, 0x07, 0x26},
         std::chrono::hours(24 * 7),
         {0x00, 0x00, 0x08, 4, 0x17, 0x07, 0x26}},
        // February of a leap year has 29 days; of another, 28.
        {{0x00, 0x00, 0x12, 2, 0x28, 0x02, 0x28},
         std::chrono::hours(24),
         {0x00, 0x00, 0x12, 3, 0x29, 0x02, 0x28}},
        {{0x00, 0x00, 0x12, 2, 0x28, 0x02, 0x27},
         std::chrono::hours(24),
         {0x00, 0x00, 0x12, 3, 0x01, 0x03, 0x27}},
    };
    for (const auto& c : cases) {
        Set(c.set);
        Pass(c.passed);
        EXPECT_EQ(Shown(), c.shown)
            << "set " << int(c.set[4]) << "/" << int(c.set[5]) << " + " << c.passed.count() << " s";
    }
}

TEST_F(RealTimeClock, AWriteOfSomeRegistersKeepsTheOthers)
{
    Set({0x30, 0x15, 0x10, 6, 0x09, 0x05, 0x26});
    Pass(std::chrono::seconds(5));
    const std::array<uint8_t, 2> weekday{3, 2};
    m_clock.Write(weekday); // register 3 only
    EXPECT_EQ(Shown(), (Time{0x35, 0x15, 0x10, 2, 0x09, 0x05, 0x26}));
    const std::array<uint8_t, 2> minutes{1, 0x45};
    m_clock.Write(minutes);
    EXPECT_EQ(Shown(), (Time{0x35, 0x45, 0x10, 2, 0x09, 0x05, 0x26}));
}

TEST(SimulatedAdapter, ClockOnBusTwoAsTheCommandsSeeIt)
{
    // Through the interpreter: a new adapter's clock reads 2026-01-01, a Thursday, and a
    // weekday written reads back as written. (The host's clock runs: the date and weekday
    // only change at midnight, hours away from these times.)
    sim::CSimulatedAdapter adapter;
    EXPECT_EQ(adapter.Execute("i2c write 2,0x68,0x3"), "OK\r\n");
    EXPECT_EQ(adapter.Execute("i2c read 2,0x68,4"), "OK,5,1,1,38\r\n");
    EXPECT_EQ(adapter.Execute("i2c write 2,0x68,0x0,0x0,0x0,0x12,0x1,0x10,0x6,0x26"), "OK\r\n");
    EXPECT_EQ(adapter.Execute("i2c write 2,0x68,0x3"), "OK\r\n");
    EXPECT_EQ(adapter.Execute("i2c read 2,0x68,4"), "OK,1,16,6,38\r\n");
}
