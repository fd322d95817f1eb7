#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// Files by name, for every name the operator can choose: the system takes its names in UTF-8
// or in UTF-16 (Windows), never in a legacy code page.
namespace platform {

// The file a UTF-8 text (a command-line argument) names.
std::filesystem::path PathFromUtf8(const std::string& text);

// std::fopen for a path of any name.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

// What an open stream is, as far as the system tells (known false: it told nothing).
struct StreamKind {
    bool known = false;
    bool directory = false;
    bool regular = false;
    std::uint64_t size = 0; // of a regular file
};
StreamKind KindOf(std::FILE* stream);

// A log to append to: a regular file, existing or new, and nothing else. A FIFO without a
// reader would block the open (and every later write), a device or a socket is no log; for
// any of them the answer is null. The name is taken as the system takes a narrow name.
std::FILE* OpenLogFile(const std::string& path);

} // namespace platform
