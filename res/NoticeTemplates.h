#pragma once

#include "ui/DialogTemplate.h"

namespace res {

// The notice pages of the functions the panel does not operate yet (NoticeTemplates.cpp).
extern const ui::DialogTemplate kI2sTemplate;
extern const ui::DialogTemplate kCameraTemplate;
extern const ui::DialogTemplate kWaveformTemplate;
extern const ui::DialogTemplate kCanTemplate;

} // namespace res
