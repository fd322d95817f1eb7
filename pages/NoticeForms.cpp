#include "pages/NoticeForms.h"

#include "res/Templates.h"

namespace pages {

CI2SForm::CI2SForm(core::IDeviceLink& link) : CNoticeForm(res::Template(res::kIdI2sForm), link)
{
}
CCANForm::CCANForm(core::IDeviceLink& link) : CNoticeForm(res::Template(res::kIdCanForm), link)
{
}
CCameraForm::CCameraForm(core::IDeviceLink& link)
    : CNoticeForm(res::Template(res::kIdCameraForm), link)
{
}
CWFGForm::CWFGForm(core::IDeviceLink& link) : CNoticeForm(res::Template(res::kIdWfgForm), link)
{
}

} // namespace pages
