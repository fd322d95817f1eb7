#pragma once

#include "pages/PageForm.h"

namespace pages {

// The pages of adapter functions the panel does not operate yet: each shows a notice only.
class CNoticeForm : public CPageForm {
public:
    using CPageForm::CPageForm;
};

class CI2SForm final : public CNoticeForm {
public:
    explicit CI2SForm(core::IDeviceLink& link);
};

class CCANForm final : public CNoticeForm {
public:
    explicit CCANForm(core::IDeviceLink& link);
};

class CCameraForm final : public CNoticeForm {
public:
    explicit CCameraForm(core::IDeviceLink& link);
};

class CWFGForm final : public CNoticeForm {
public:
    explicit CWFGForm(core::IDeviceLink& link);
};

} // namespace pages
