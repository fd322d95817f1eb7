// The notice pages of the functions the panel does not operate yet.
#include "pages/NoticeForms.h"

namespace pages {

namespace {

// The four templates below share this table, so a change to the label shows on each of these
// pages; only their template numbers differ.
constexpr ui::ControlTemplate kNoticeControls[] = {
    {ui::kNoId, ui::Kind::Label, "In develop", 215, 100, 35, 8, 0},
};

} // namespace

const ui::DialogTemplate CI2SForm::kTemplate = {137, "", 458, 212, kNoticeControls};
const ui::DialogTemplate CCameraForm::kTemplate = {140, "", 458, 212, kNoticeControls};
const ui::DialogTemplate CWFGForm::kTemplate = {141, "", 458, 212, kNoticeControls};
const ui::DialogTemplate CCANForm::kTemplate = {142, "", 458, 212, kNoticeControls};

// The base class has no template of its own, so each page passes its static one up through the
// inherited constructor.
CI2SForm::CI2SForm(core::IDeviceLink& link) : CNoticeForm(kTemplate, link)
{
}
CCANForm::CCANForm(core::IDeviceLink& link) : CNoticeForm(kTemplate, link)
{
}
CCameraForm::CCameraForm(core::IDeviceLink& link) : CNoticeForm(kTemplate, link)
{
}
CWFGForm::CWFGForm(core::IDeviceLink& link) : CNoticeForm(kTemplate, link)
{
}

} // namespace pages
