#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <span>

// Every command text the panel sends is built here, from the command formats of the adapter's
// text protocol. Each ends in CR LF.
namespace device {

// printf-style formatting with the two conversions the command formats use: "%d" writes the
// 32-bit value as a signed decimal, "%x" as unsigned lower-case hexadecimal without prefix or
// leading zeros. Arguments are 32-bit patterns; "%%" writes a percent sign.
QString FormatCommand(const char* format, std::initializer_list<uint32_t> args);

namespace cmd {

// The operator's own text, sent as it stands with CR LF behind it.
QString Raw(const QString& text);

QString GpioConfigure(int32_t pin, int32_t slot);

// "i2c write" with 0 to 5 bytes after the slave address (each "0x%x").
QString I2cWrite(int32_t bus, uint32_t slave, std::span<const uint32_t> bytes);
QString I2cReadOne(int32_t bus, uint32_t slave);
QString I2cRead(int32_t bus, uint32_t slave, int32_t count);
QString I2cScan(int32_t bus);
QString I2cConfigure(int32_t bus, int32_t speedIndex);
QString I2cWriteBuffer(int32_t bus, int32_t count);

QString SpiConfigure(int32_t ncsPolarity, int32_t clockPolarity, int32_t clockPhase, int32_t hertz,
                     int32_t firstBit);
QString SpiRead(int32_t count);

QString MdioRead(int32_t phy, int32_t reg);
QString MdioWrite(int32_t phy, int32_t reg, int32_t value);

QString PllGetFreq();
QString PllSetFreq(int32_t hertz);

QString SpiflashStart(int32_t size);
QString SpiflashStop();

} // namespace cmd
} // namespace device
