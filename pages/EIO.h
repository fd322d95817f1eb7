#pragma once

#include "pages/PageForm.h"
#include "res/IoTemplate.h"

namespace pages {

// The External I/O page: the function of each of the sixteen pins.
class CEIO final : public CPageForm {
public:
    explicit CEIO(core::IDeviceLink& link);

    bool OnInitDialog() override;

    using enum res::eio_form::Id;

protected:
    void ConnectMessageMap() override;

private:
    void OnUpdateMultiplexer();

    static const ui::MessageEntry<CEIO> kMessageMap[];
};

} // namespace pages
