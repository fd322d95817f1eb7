#pragma once
// For the API's other files: a failure kept in the handle as merako_error(h) reports it.
#include <string>

#include "merako.h"

namespace api {

merako_status FailHandle(merako_t* h, merako_status status, std::string cause);

} // namespace api
