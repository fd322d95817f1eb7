#pragma once

#include "pages/PageForm.h"

namespace pages {

// The MDIO page: reads and writes one PHY register.
class CMDIOForm final : public CPageForm {
    Q_OBJECT

public:
    explicit CMDIOForm(device::IDeviceLink& link);

    bool OnInitDialog() override;

    enum : int {
        kIdPhyAddress = 1034,
        kIdRegisterAddress = 1035,
        kIdRegisterValue = 1036,
        kIdRead = 1037,
        kIdWrite = 1038,
    };

protected:
    void ConnectMessageMap() override;

private:
    void OnMdioRead();
    void OnMdioWrite();

    static const ui::MessageEntry<CMDIOForm> kMessageMap[];
};

} // namespace pages
