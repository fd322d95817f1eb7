#include "pages/NoticeForms.h"

#include "res/Templates.h"

namespace pages {

CI2SForm::CI2SForm(device::IDeviceLink& link) : CNoticeForm(res::Template(res::kIdI2sForm), link)
{
}
CCANForm::CCANForm(device::IDeviceLink& link) : CNoticeForm(res::Template(res::kIdCanForm), link)
{
}
CCameraForm::CCameraForm(device::IDeviceLink& link)
    : CNoticeForm(res::Template(res::kIdCameraForm), link)
{
}
CWFGForm::CWFGForm(device::IDeviceLink& link) : CNoticeForm(res::Template(res::kIdWfgForm), link)
{
}

} // namespace pages
