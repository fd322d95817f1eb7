#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// Every command text the panel sends is built here, from the command formats of the adapter's
// text protocol. Each ends in CR LF.
namespace core {

// printf-style formatting with the two conversions the command formats use: "%d" writes the
// 32-bit value as a signed decimal, "%x" as unsigned lower-case hexadecimal without prefix or
// leading zeros. Arguments are 32-bit patterns; "%%" writes a percent sign.
std::string FormatCommand(const char* format, std::initializer_list<uint32_t> args);

namespace cmd {

// The operator's own text, sent as it stands with CR LF behind it.
std::string Raw(std::string_view text);

std::string GpioConfigure(int32_t pin, int32_t slot);

// "i2c write" with 0 to 5 bytes after the slave address (each "0x%x").
std::string I2cWrite(int32_t bus, uint32_t slave, std::span<const uint32_t> bytes);
std::string I2cReadOne(int32_t bus, uint32_t slave);
std::string I2cRead(int32_t bus, uint32_t slave, int32_t count);
std::string I2cScan(int32_t bus);
std::string I2cConfigure(int32_t bus, int32_t speedIndex);
std::string I2cWriteBuffer(int32_t bus, int32_t count);

std::string SpiConfigure(int32_t ncsPolarity, int32_t clockPolarity, int32_t clockPhase,
                         int32_t hertz, int32_t firstBit);
std::string SpiRead(int32_t count);

std::string MdioRead(int32_t phy, int32_t reg);
std::string MdioWrite(int32_t phy, int32_t reg, int32_t value);

std::string PllGetFreq();
std::string PllSetFreq(int32_t hertz);

std::string SpiflashStart(int32_t size);
std::string SpiflashStop();

} // namespace cmd
} // namespace core
