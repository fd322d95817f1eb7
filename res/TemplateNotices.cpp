// The notice pages of the functions the panel does not operate yet.
#include "res/Templates.h"

namespace res {

using namespace ui;

namespace {

constexpr ControlTemplate kNoticeControls[] = {
    {kNoId, Kind::Label, "In develop", 215, 100, 35, 8, 0},
};

} // namespace

const DialogTemplate kTemplate137 = {kIdI2sForm, "", 458, 212, "MS Shell Dlg", 8, kNoticeControls};
const DialogTemplate kTemplate140 = {kIdCameraForm,  "", 458, 212, "MS Shell Dlg", 8,
                                     kNoticeControls};
const DialogTemplate kTemplate141 = {kIdWfgForm, "", 458, 212, "MS Shell Dlg", 8, kNoticeControls};
const DialogTemplate kTemplate142 = {kIdCanForm, "", 458, 212, "MS Shell Dlg", 8, kNoticeControls};

} // namespace res
