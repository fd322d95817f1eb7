#pragma once

#include "pages/PageForm.h"

namespace pages {

// The pages of adapter functions the panel does not operate yet: each shows a notice only.
class CNoticeForm : public CPageForm {
    Q_OBJECT

public:
    using CPageForm::CPageForm;
};

class CI2SForm final : public CNoticeForm {
    Q_OBJECT

public:
    explicit CI2SForm(core::IDeviceLink& link);
};

class CCANForm final : public CNoticeForm {
    Q_OBJECT

public:
    explicit CCANForm(core::IDeviceLink& link);
};

class CCameraForm final : public CNoticeForm {
    Q_OBJECT

public:
    explicit CCameraForm(core::IDeviceLink& link);
};

class CWFGForm final : public CNoticeForm {
    Q_OBJECT

public:
    explicit CWFGForm(core::IDeviceLink& link);
};

} // namespace pages
