#pragma once

#include "pages/PageForm.h"

namespace pages {

// The pages of adapter functions the panel does not operate yet: each shows a notice only, from
// a template of its own (NoticeForms.cpp).
class CNoticeForm : public CPageForm {
public:
    using CPageForm::CPageForm;
};

class CI2SForm final : public CNoticeForm {
public:
    static const ui::DialogTemplate kTemplate;
    explicit CI2SForm(core::IDeviceLink& link);
};

class CCANForm final : public CNoticeForm {
public:
    static const ui::DialogTemplate kTemplate;
    explicit CCANForm(core::IDeviceLink& link);
};

class CCameraForm final : public CNoticeForm {
public:
    static const ui::DialogTemplate kTemplate;
    explicit CCameraForm(core::IDeviceLink& link);
};

class CWFGForm final : public CNoticeForm {
public:
    static const ui::DialogTemplate kTemplate;
    explicit CWFGForm(core::IDeviceLink& link);
};

} // namespace pages
