#pragma once

#include <cstdio>

#include "cli/HandleLink.h"

namespace cli {

// Exit statuses of merako.
inline constexpr int kSuccess = 0;
inline constexpr int kFailed = 1; // the adapter failed or refused
inline constexpr int kUsage = 2;  // usage or bad input

// Runs merako with its arguments on the given libmerako link: parses them, opens the adapter
// (--device, else MERAKO_DEVICE), runs the command and prints to out and err. Returns the exit
// status.
int Run(int argc, char** argv, CHandleLink& link, std::FILE* out, std::FILE* err);

} // namespace cli
