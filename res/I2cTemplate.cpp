// I2C page.
#include "res/I2cTemplate.h"

namespace res {

using namespace ui;
using namespace ui::style;

namespace {

using enum i2c_form::Id;

constexpr unsigned kField = kBorder | kTabStop | kAutoHScroll;

// Labels that only just held their caption in the face the page was laid out for are a few
// units wider, so that a substituted face with slightly wider letters cannot push a word of the
// caption onto a second, hidden line. No label reaches its neighbour.
constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "I2C operations", 7, 7, 498, 198, 0},
    {kNoId, Kind::GroupBox, "Control", 294, 14, 203, 109, kGroup},
    {kIdMcuI2c, Kind::RadioButton, "MCU I2C", 304, 26, 63, 10, kTabStop},
    {kIdFpgaI2c, Kind::RadioButton, "FPGA I2C", 368, 26, 62, 10, kTabStop},
    {kNoId, Kind::GroupBox, "Commands", 294, 126, 203, 71, 0},
    {kNoId, Kind::Label, "Slave address:", 305, 40, 52, 8, kGroup},
    {kIdSlaveAddress, Kind::Edit, "", 304, 51, 55, 14, kField},
    {kIdReadReg, Kind::PushButton, "Read reg", 301, 141, 82, 14, kTabStop},
    {kNoId, Kind::Label, "Data view:", 14, 20, 40, 8, kGroup},
    {kIdDataView, Kind::Edit, "", 14, 33, 266, 164,
     kMultiLine | kAutoHScroll | kAutoVScroll | kVScroll | kBorder | kTabStop},
    {kNoId, Kind::Label, "Size (in bytes):", 368, 40, 53, 8, kGroup},
    {kIdByteCount, Kind::Edit, "", 367, 51, 64, 14, kField},
    {kIdWriteReg, Kind::PushButton, "Write reg", 301, 159, 82, 14, kTabStop},
    {kNoId, Kind::Label, "Reg value:", 305, 94, 40, 8, kGroup},
    {kIdRegValue, Kind::Edit, "", 304, 105, 65, 14, kField},
    {kNoId, Kind::Label, "I2C baudrate:", 439, 39, 54, 8, kGroup},
    {kIdBaudrate, Kind::DropList, "", 439, 51, 48, 14, kVScroll | kTabStop},
    {kIdBusScan, Kind::PushButton, "Bus scan", 301, 177, 82, 14, kTabStop},
    {kNoId, Kind::Label, "Reg address size:", 305, 67, 62, 8, kGroup},
    {kIdRegAddressSize, Kind::Edit, "", 304, 78, 55, 14, kField},
    {kNoId, Kind::Label, "Reg address:", 368, 67, 48, 8, kGroup},
    {kIdRegAddress, Kind::Edit, "", 367, 78, 64, 14, kField},
    {kIdReadArray, Kind::PushButton, "Read array", 389, 141, 82, 14, kTabStop},
    {kIdWriteBuffer, Kind::PushButton, "Write buffer (SDRAM)", 389, 159, 82, 14, kTabStop},
};

} // namespace

const DialogTemplate kI2cTemplate = {134, "", 512, 212, kControls};

} // namespace res
