#pragma once

#include "ui/DialogTemplate.h"

namespace res {

// The PLL page: the IDs of its controls (the page takes them into its scope with `using enum`) and
// its template (PllTemplate.cpp).
namespace pll_form {
enum Id : int {
    kIdFrequency = 1038,
    kIdSet = 1039,
    kIdGet = 1040,
};
}

extern const ui::DialogTemplate kPllTemplate;

} // namespace res
