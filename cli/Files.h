#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class CTool;

// A failure of merako's own that is not bad input, such as a read that broke off: status 1.
struct RunFailure {
    std::string message;
};

// An input named on the command line: a file, a pipe or a character device, or standard input
// for "-". It is opened, and a regular file's size learnt, before any adapter is, so that a file
// that is missing, a folder or beyond what one transfer carries is bad input (UsageError naming
// the argument) wherever the adapter is.
class CInput {
public:
    CInput(std::string_view argument, const std::string& name);

    // The whole input, read to its end. More than limit bytes is bad input, said with words
    // ("the adapter's memory of 33554432 bytes"); a regular file says its size before anything
    // is read, so a file too big is never read to learn it.
    std::vector<uint8_t> Read(uint32_t limit, const std::string& words);

private:
    std::string m_shown;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_owned{nullptr, &std::fclose};
    std::FILE* m_stream = stdin;
    bool m_regular = false;
    uint64_t m_size = 0;
};

// The most one transfer of the memory buffer carries, which bounds any input before the
// adapter says its memory size (and for an adapter that says none).
inline constexpr uint32_t kMostOneTransferCarries = 0x7FFFFFFFu;

// Writes the bytes to standard output for "-", or to the file through the safe writer: a write
// that fails leaves the file that was there as it was. Throws RunFailure when the bytes cannot
// all be written.
void WriteOutput(CTool& tool, const std::string& name, const uint8_t* data, uint32_t size);

} // namespace cli
