// The environmental sensor at 0x76 on bus 1: its identity and calibration, the measurement
// modes and the skipped readings, soft reset, and that its constants compensate, by the
// datasheet's formulas, to the values docs/simulator.md promises.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/EnvironmentalSensor.h"
#include "sim/SimulatedAdapter.h"

using sim::CEnvironmentalSensor;

namespace {

class EnvironmentalSensor : public ::testing::Test {
protected:
    std::vector<uint8_t> Read(uint8_t reg, std::size_t count)
    {
        m_sensor.Write({&reg, 1});
        std::vector<uint8_t> out(count);
        m_sensor.Read(out);
        return out;
    }
    uint8_t ReadOne(uint8_t reg) { return Read(reg, 1)[0]; }
    void Write(std::vector<uint8_t> bytes) { m_sensor.Write(bytes); }

    CEnvironmentalSensor m_sensor;
};

std::vector<uint8_t> SkippedData()
{
    return {0x80, 0x00, 0x00, 0x80, 0x00, 0x00, 0x80, 0x00};
}

TEST_F(EnvironmentalSensor, IdentityAndCalibrationInTheDatasheetLayout)
{
    EXPECT_EQ(ReadOne(0xD0), 0x60);
    // T1 27504 = 0x6B70, T2 26435 = 0x6743, T3 -1000 = 0xFC18, little-endian words.
    EXPECT_EQ(Read(0x88, 6), (std::vector<uint8_t>{0x70, 0x6B, 0x43, 0x67, 0x18, 0xFC}));
    EXPECT_EQ(ReadOne(0xA1), 75); // H1
    // H2 362, H3 0, H4 324 (0x144) and H5 50 (0x032) sharing 0xE5's nibbles, H6 30.
    EXPECT_EQ(Read(0xE1, 7), (std::vector<uint8_t>{0x6A, 0x01, 0x00, 0x14, 0x24, 0x03, 0x1E}));
    // Reads run on across the registers: the last calibration byte, then ctrl_hum (0).
    EXPECT_EQ(Read(0xE7, 2), (std::vector<uint8_t>{0x1E, 0x00}));
}

TEST_F(EnvironmentalSensor, DataHoldsTheSkipValuesUntilAMeasurement)
{
    EXPECT_EQ(Read(0xF7, 8), SkippedData());
    EXPECT_EQ(Read(0xF2, 4),
              (std::vector<uint8_t>{0, 0, 0, 0})); // ctrl_hum, status, ctrl_meas, config
}

struct ModeCase {
    const char* name;
    uint8_t ctrlHum;
    uint8_t ctrlMeas;
    uint8_t ctrlMeasAfter; // as it reads back
    std::vector<uint8_t> data;
};

class EnvironmentalSensorModes : public EnvironmentalSensor,
                                 public ::testing::WithParamInterface<ModeCase> {};

TEST_P(EnvironmentalSensorModes, MeasuresWhatIsSwitchedOn)
{
    const ModeCase& c = GetParam();
    Write({0xF2, c.ctrlHum});
    Write({0xF4, c.ctrlMeas});
    EXPECT_EQ(Read(0xF7, 8), c.data);
    EXPECT_EQ(ReadOne(0xF4), c.ctrlMeasAfter);
    EXPECT_EQ(ReadOne(0xF3), 0); // the measurement is done at once
}

// 0x64 0x62 0xF0 is the raw pressure 0x6462F, 0x7E 0xDC 0x90 the temperature 0x7EDC9, 0x70 0xED
// the humidity 0x70ED.
INSTANTIATE_TEST_SUITE_P(
    Table, EnvironmentalSensorModes,
    ::testing::Values(
        ModeCase{"ForcedAllOnReturnsToSleep",
                 0x01,
                 0x25,
                 0x24,
                 {0x64, 0x62, 0xF0, 0x7E, 0xDC, 0x90, 0x70, 0xED}},
        ModeCase{"ForcedWithTheOtherModeCode",
                 0x05,
                 0xB6,
                 0xB4,
                 {0x64, 0x62, 0xF0, 0x7E, 0xDC, 0x90, 0x70, 0xED}},
        ModeCase{"NormalStaysNormal",
                 0x01,
                 0x27,
                 0x27,
                 {0x64, 0x62, 0xF0, 0x7E, 0xDC, 0x90, 0x70, 0xED}},
        ModeCase{"SleepMeasuresNothing", 0x01, 0x24, 0x24, SkippedData()},
        ModeCase{"HumidityOff", 0x00, 0x25, 0x24, {0x64, 0x62, 0xF0, 0x7E, 0xDC, 0x90, 0x80, 0x00}},
        ModeCase{"PressureOff", 0x01, 0x21, 0x20, {0x80, 0x00, 0x00, 0x7E, 0xDC, 0x90, 0x70, 0xED}},
        ModeCase{
            "TemperatureOff", 0x01, 0x05, 0x04, {0x64, 0x62, 0xF0, 0x80, 0x00, 0x00, 0x70, 0xED}},
        ModeCase{"AllOff", 0x00, 0x01, 0x00, SkippedData()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnvironmentalSensor, CtrlHumTakesEffectAtTheNextCtrlMeasWrite)
{
    Write({0xF4, 0x25}); // humidity still off: skipped
    EXPECT_EQ(Read(0xFD, 2), (std::vector<uint8_t>{0x80, 0x00}));
    Write({0xF2, 0x01});
    EXPECT_EQ(Read(0xFD, 2), (std::vector<uint8_t>{0x80, 0x00}));
    Write({0xF4, 0x25});
    EXPECT_EQ(Read(0xFD, 2), (std::vector<uint8_t>{0x70, 0xED}));
}

TEST_F(EnvironmentalSensor, AWriteIsRegisterAndValuePairs)
{
    // ctrl_hum, then ctrl_meas and config by name in one write; the read-only ID ignores it.
    Write({0xF2, 0x03, 0xF4, 0x27, 0xF5, 0xA0, 0xD0, 0x11});
    EXPECT_EQ(Read(0xF2, 4), (std::vector<uint8_t>{0x03, 0x00, 0x27, 0xA0}));
    EXPECT_EQ(ReadOne(0xD0), 0x60);
    // config's reserved bit 1 stays clear.
    Write({0xF5, 0xFF});
    EXPECT_EQ(ReadOne(0xF5), 0xFD);
}

TEST_F(EnvironmentalSensor, SoftResetRestoresEverythingOnlyForItsWord)
{
    Write({0xF2, 0x01, 0xF4, 0x27, 0xF5, 0x10});
    Write({0xE0, 0x5A}); // not the reset word: nothing happens
    EXPECT_EQ(Read(0xF2, 4), (std::vector<uint8_t>{0x01, 0x00, 0x27, 0x10}));
    Write({0xE0, 0xB6});
    EXPECT_EQ(Read(0xF2, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Read(0xF7, 8), SkippedData());
    EXPECT_EQ(ReadOne(0xE0), 0);
    EXPECT_EQ(ReadOne(0xD0), 0x60);
}

// The datasheet's floating-point compensation, fed from the registers as a driver reads them.
struct Compensated {
    double temperature, pressure, humidity;
};

Compensated Compensate(const std::vector<uint8_t>& c1, const std::vector<uint8_t>& c2,
                       const std::vector<uint8_t>& data)
{
    const auto u16 = [&](int i) { return static_cast<double>(c1[i] | c1[i + 1] << 8); };
    const auto s16 = [&](int i) {
        return static_cast<double>(static_cast<int16_t>(c1[i] | c1[i + 1] << 8));
    };
    const double t1 = u16(0), t2 = s16(2), t3 = s16(4);
    const double p1 = u16(6), p2 = s16(8), p3 = s16(10), p4 = s16(12), p5 = s16(14), p6 = s16(16),
                 p7 = s16(18), p8 = s16(20), p9 = s16(22);
    const double h1 = c1[25];
    const double h2 = static_cast<int16_t>(c2[0] | c2[1] << 8);
    const double h3 = c2[2];
    const double h4 = static_cast<int8_t>(c2[3]) * 16 + (c2[4] & 0x0F);
    const double h5 = (c2[4] >> 4) + static_cast<int8_t>(c2[5]) * 16;
    const double h6 = static_cast<int8_t>(c2[6]);
    const double adcP = (data[0] << 12) | (data[1] << 4) | (data[2] >> 4);
    const double adcT = (data[3] << 12) | (data[4] << 4) | (data[5] >> 4);
    const double adcH = (data[6] << 8) | data[7];

    const double tv1 = (adcT / 16384.0 - t1 / 1024.0) * t2;
    const double tv2 = std::pow(adcT / 131072.0 - t1 / 8192.0, 2) * t3;
    const double tFine = tv1 + tv2;

    double v1 = tFine / 2.0 - 64000.0;
    double v2 = v1 * v1 * p6 / 32768.0;
    v2 = v2 + v1 * p5 * 2.0;
    v2 = v2 / 4.0 + p4 * 65536.0;
    v1 = (p3 * v1 * v1 / 524288.0 + p2 * v1) / 524288.0;
    v1 = (1.0 + v1 / 32768.0) * p1;
    double p = 1048576.0 - adcP;
    p = (p - v2 / 4096.0) * 6250.0 / v1;
    v1 = p9 * p * p / 2147483648.0;
    v2 = p * p8 / 32768.0;
    p = p + (v1 + v2 + p7) / 16.0;

    double h = tFine - 76800.0;
    h = (adcH - (h4 * 64.0 + h5 / 16384.0 * h)) *
        (h2 / 65536.0 * (1.0 + h6 / 67108864.0 * h * (1.0 + h3 / 67108864.0 * h)));
    h = h * (1.0 - h1 * h / 524288.0);
    return {tFine / 5120.0, p / 100.0, h};
}

TEST_F(EnvironmentalSensor, CompensatesToTheDocumentedValues)
{
    Write({0xF2, 0x01, 0xF4, 0x25});
    const Compensated got = Compensate(Read(0x88, 26), Read(0xE1, 7), Read(0xF7, 8));
    EXPECT_NEAR(got.temperature, 25.00, 0.005);
    EXPECT_NEAR(got.pressure, 1013.25, 0.005);
    EXPECT_NEAR(got.humidity, 45.0, 0.05);
}

TEST(SimulatedAdapter, EnvironmentalSensorOnBusOneAsTheCommandsSeeIt)
{
    sim::CSimulatedAdapter adapter;
    EXPECT_EQ(adapter.Execute("i2c scan 1"), "OK,72,80,93,118\r\n");
    EXPECT_EQ(adapter.Execute("i2c write 1,0x76,0xd0"), "OK\r\n");
    EXPECT_EQ(adapter.Execute("i2c read 1,0x76,1"), "OK,96\r\n");
    EXPECT_EQ(adapter.Execute("i2c write 1,0x76,0xf2,0x1,0xf4,0x25"), "OK\r\n");
    EXPECT_EQ(adapter.Execute("i2c write 1,0x76,0xf7"), "OK\r\n");
    EXPECT_EQ(adapter.Execute("i2c read 1,0x76,8"), "OK,100,98,240,126,220,144,112,237\r\n");
}

} // namespace
