#pragma once
// What merako_last_error() reports: the cause of the calling thread's last failed call that
// has no handle to keep it (merako_open, merako_adapters).
#include <string>

namespace api {

// Defined once, in LastError.cpp: MinGW gives an inline thread_local's initialiser a
// definition in every object that uses it, and the DLL's link refuses the second.
extern thread_local std::string t_lastError;

} // namespace api
