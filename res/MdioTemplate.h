#pragma once

#include "ui/DialogTemplate.h"

namespace res {

// The MDIO page: the IDs of its controls (the page takes them into its scope with `using enum`) and
// its template (MdioTemplate.cpp).
namespace mdio_form {
enum Id : int {
    kIdPhyAddress = 1034,
    kIdRegisterAddress = 1035,
    kIdRegisterValue = 1036,
    kIdRead = 1037,
    kIdWrite = 1038,
};
}

extern const ui::DialogTemplate kMdioTemplate;

} // namespace res
