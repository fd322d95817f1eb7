#pragma once

#include "ui/DialogTemplate.h"

namespace res {

// The General page: the IDs of its controls (the page takes them into its scope with `using enum`)
// and its template (GeneralTemplate.cpp).
namespace general_form {
enum Id : int {
    kIdCommand = 1001,
    kIdResponse = 1002,
    kIdSend = 1003,
    kIdVoltageOff = 1004,
    kIdUploadFirmware = 1005,
    kIdVoltage3V3 = 1006,
    kIdVoltage2V5 = 1007,
    kIdVoltage1V8 = 1008,
    kIdLoadDefaultFirmware = 1051,
};
}

extern const ui::DialogTemplate kGeneralTemplate;

} // namespace res
