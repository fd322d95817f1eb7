#pragma once

#include "pages/PageForm.h"
#include "res/SpiTemplate.h"

namespace pages {

// The SPI page: configures SPI bus 1 and reads bytes from it.
class CSPIForm final : public CPageForm {
public:
    explicit CSPIForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

    using enum res::spi_form::Id;

protected:
    void ConnectMessageMap() override;

private:
    void OnReadArray();
    void OnConfigure();

    // The position of the selected item of a list: what the adapter takes for that setting.
    int32_t Position(int id) const;

    static const ui::MessageEntry<CSPIForm> kMessageMap[];
};

} // namespace pages
