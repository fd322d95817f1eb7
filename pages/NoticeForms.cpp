#include "pages/NoticeForms.h"

#include "res/NoticeTemplates.h"

namespace pages {

CI2SForm::CI2SForm(core::IDeviceLink& link) : CNoticeForm(res::kI2sTemplate, link)
{
}
CCANForm::CCANForm(core::IDeviceLink& link) : CNoticeForm(res::kCanTemplate, link)
{
}
CCameraForm::CCameraForm(core::IDeviceLink& link) : CNoticeForm(res::kCameraTemplate, link)
{
}
CWFGForm::CWFGForm(core::IDeviceLink& link) : CNoticeForm(res::kWaveformTemplate, link)
{
}

} // namespace pages
