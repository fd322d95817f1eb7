#pragma once

#include "pages/PageForm.h"

namespace pages {

// The External I/O page: the function of each of the sixteen pins.
class CEIO final : public CPageForm {
public:
    // The page's controls, by their IDs in its template.
    enum Id : int {
        kIdPinList0 = 1017, // the list of pin n is kIdPinList0 + n, for the sixteen pins
        kIdUpdate = 1033,
    };

    // The page's dialog template (EIO.cpp).
    static const ui::DialogTemplate kTemplate;

    explicit CEIO(core::IDeviceLink& link);

    bool OnInitDialog() override;

protected:
    void ConnectMessageMap() override;

private:
    void OnUpdateMultiplexer();

    static const ui::MessageEntry<CEIO> kMessageMap[];
};

} // namespace pages
