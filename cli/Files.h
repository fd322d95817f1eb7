#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class CTool;

// A failure of merako's own that is not bad input, such as a read that broke off: status 1.
struct RunFailure {
    std::string message;
};

// The whole of an input: a file, a pipe or a character device read to its end, or standard
// input for "-". More than limit bytes is bad input (UsageError naming the argument); a regular
// file says its size before anything is read, so a file too big is never read to learn it.
std::vector<uint8_t> ReadInput(std::string_view argument, const std::string& name, uint32_t limit);

// Writes the bytes to standard output for "-", or to the file through the safe writer: a write
// that fails leaves the file that was there as it was. Throws RunFailure when the bytes cannot
// all be written.
void WriteOutput(CTool& tool, const std::string& name, const uint8_t* data, uint32_t size);

} // namespace cli
