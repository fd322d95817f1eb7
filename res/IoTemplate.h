#pragma once

#include "ui/DialogTemplate.h"

namespace res {

// The I/O page: the IDs of its controls (the page takes them into its scope with `using enum`) and
// its template (IoTemplate.cpp).
namespace eio_form {
enum Id : int {
    kIdPinList0 = 1017, // the list of pin n is kIdPinList0 + n, for the sixteen pins
    kIdUpdate = 1033,
};
}

extern const ui::DialogTemplate kIoTemplate;

} // namespace res
