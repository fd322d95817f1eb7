// The notice pages of the functions the panel does not operate yet.
#include "res/Templates.h"

namespace res {

using namespace ui;

namespace {

constexpr ControlTemplate kNoticeControls[] = {
    {kNoId, Kind::Label, "In develop", 215, 100, 35, 8, 0},
};

} // namespace

const DialogTemplate kI2sTemplate = {kIdI2sForm, "", 458, 212, kNoticeControls};
const DialogTemplate kCameraTemplate = {kIdCameraForm, "", 458, 212, kNoticeControls};
const DialogTemplate kWaveformTemplate = {kIdWfgForm, "", 458, 212, kNoticeControls};
const DialogTemplate kCanTemplate = {kIdCanForm, "", 458, 212, kNoticeControls};

} // namespace res
