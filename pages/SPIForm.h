#pragma once

#include "pages/PageForm.h"
#include "res/ResourceIds.h"
#include "views/HexEdit.h"

namespace pages {

// The SPI page: configures SPI bus 1 and reads bytes from it.
class CSPIForm final : public CPageForm {
    Q_OBJECT

public:
    explicit CSPIForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

    views::CHEXEdit& DataView() { return m_dataView; }

    using enum res::spi_form::Id;

protected:
    void ConnectMessageMap() override;

private:
    void OnReadArray();
    void OnConfigure();

    // The position of the selected item of a list: what the adapter takes for that setting.
    int32_t Position(int id) const;

    views::CHEXEdit m_dataView;

    static const ui::MessageEntry<CSPIForm> kMessageMap[];
};

} // namespace pages
