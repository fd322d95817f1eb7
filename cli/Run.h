#pragma once

#include <cstdio>

namespace cli {

// Exit statuses of merako.
inline constexpr int kSuccess = 0;
inline constexpr int kFailed = 1; // the adapter failed or refused
inline constexpr int kUsage = 2;  // usage or bad input

// Runs merako with its arguments: parses them, opens the adapter (--device, else MERAKO_DEVICE)
// through libmerako when a command first needs it, runs the command and prints to out and err.
// Returns the exit status.
int Run(int argc, char** argv, std::FILE* out, std::FILE* err);

} // namespace cli
