#pragma once

#include <cstdio>

#include "core/DeviceLink.h"

namespace cli {

// Exit statuses of merako.
inline constexpr int kSuccess = 0;
inline constexpr int kFailed = 1; // the adapter failed or refused
inline constexpr int kUsage = 2;  // usage or bad input

// Runs merako with its arguments on the given link: parses them, opens the device, runs the
// command and prints to out and err. Returns the exit status.
int Run(int argc, char** argv, core::IDeviceLink& link, std::FILE* out, std::FILE* err);

} // namespace cli
