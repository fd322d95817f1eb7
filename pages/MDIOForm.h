#pragma once

#include "pages/PageForm.h"

namespace pages {

// The MDIO page: reads and writes one PHY register.
class CMDIOForm final : public CPageForm {
public:
    // The page's controls, by their IDs in its template.
    enum Id : int {
        kIdPhyAddress = 1034,
        kIdRegisterAddress = 1035,
        kIdRegisterValue = 1036,
        kIdRead = 1037,
        kIdWrite = 1038,
    };

    // The page's dialog template (MDIOForm.cpp).
    static const ui::DialogTemplate kTemplate;

    explicit CMDIOForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

protected:
    void ConnectMessageMap() override;

private:
    void OnMdioRead();
    void OnMdioWrite();

    static const ui::MessageEntry<CMDIOForm> kMessageMap[];
};

} // namespace pages
