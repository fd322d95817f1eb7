#pragma once

#include "pages/PageForm.h"
#include "res/MdioTemplate.h"

namespace pages {

// The MDIO page: reads and writes one PHY register.
class CMDIOForm final : public CPageForm {
public:
    explicit CMDIOForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

    using enum res::mdio_form::Id;

protected:
    void ConnectMessageMap() override;

private:
    void OnMdioRead();
    void OnMdioWrite();

    static const ui::MessageEntry<CMDIOForm> kMessageMap[];
};

} // namespace pages
