// The General page: command console, I/O voltage, FPGA firmware.
#include "res/GeneralTemplate.h"

namespace res {

using namespace ui;
using namespace ui::style;

namespace {

using enum general_form::Id;

// The two FPGA buttons start disabled, so they take no clicks until code enables them. The two
// columns share a bottom edge: 7 + 169 on the left and 78 + 98 on the right both give 176, so a
// change to one box's height needs the other adjusted.
constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "Command interface", 7, 7, 170, 169, 0},
    {kNoId, Kind::GroupBox, "Output I/O voltage", 181, 7, 170, 67, 0},
    {kNoId, Kind::Label, "Input command:", 14, 19, 102, 8, 0},
    {kIdCommand, Kind::Edit, "", 14, 30, 154, 14, kBorder | kAutoHScroll | kTabStop},
    {kNoId, Kind::Label, "Response:", 14, 50, 102, 8, 0},
    {kIdResponse, Kind::Edit, "", 14, 62, 154, 79, kBorder | kAutoHScroll | kTabStop},
    {kIdSend, Kind::PushButton, "Send command", 14, 148, 154, 14, kTabStop},
    {kIdVoltageOff, Kind::PushButton, "Off", 189, 23, 50, 14, kTabStop},
    {kIdVoltage3V3, Kind::PushButton, "3.3V", 190, 44, 50, 14, kTabStop},
    {kIdVoltage2V5, Kind::PushButton, "2.5V", 249, 22, 50, 14, kTabStop},
    {kIdVoltage1V8, Kind::PushButton, "1.8V", 250, 44, 50, 14, kTabStop},
    {kNoId, Kind::GroupBox, "FPGA", 181, 78, 170, 98, 0},
    {kIdUploadFirmware, Kind::PushButton, "Upload FPGA firmware", 189, 117, 154, 14,
     kTabStop | kDisabled},
    {kIdLoadDefaultFirmware, Kind::PushButton, "Load default FPGA firmware", 189, 141, 154, 14,
     kTabStop | kDisabled},
};

} // namespace

// The size is the far edge of the boxes plus the margin of 7: 181 + 170 + 7 = 358 wide and 176 + 7
// = 183 high.
const DialogTemplate kGeneralTemplate = {131, "", 358, 183, kControls};

} // namespace res
