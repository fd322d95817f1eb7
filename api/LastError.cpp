#include "api/LastError.h"

namespace api {

thread_local std::string t_lastError;

} // namespace api
