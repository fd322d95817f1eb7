// The notice pages of the functions the panel does not operate yet.
#include "res/NoticeTemplates.h"

namespace res {

using namespace ui;

namespace {

constexpr ControlTemplate kNoticeControls[] = {
    {kNoId, Kind::Label, "In develop", 215, 100, 35, 8, 0},
};

} // namespace

const DialogTemplate kI2sTemplate = {137, "", 458, 212, kNoticeControls};
const DialogTemplate kCameraTemplate = {140, "", 458, 212, kNoticeControls};
const DialogTemplate kWaveformTemplate = {141, "", 458, 212, kNoticeControls};
const DialogTemplate kCanTemplate = {142, "", 458, 212, kNoticeControls};

} // namespace res
