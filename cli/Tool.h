#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "merako.h"

namespace cli {

using Json = nlohmann::json;

// What every command shares: the adapter's libmerako handle, the output streams and how
// outcomes are reported.
class CTool {
public:
    CTool(std::FILE* out, std::FILE* err) : m_out(out), m_err(err) {}
    ~CTool();
    CTool(const CTool&) = delete;
    CTool& operator=(const CTool&) = delete;

    bool asJson = false;
    std::string deviceChoice;

    // The handle of the chosen adapter (--device, else MERAKO_DEVICE), made at its first use:
    // the adapter string is read then (one that names nothing is a UsageError), and the adapter
    // is opened by the first call that needs it, after that call has checked its arguments.
    merako_t* Handle();

    std::FILE* Out() { return m_out; }
    std::FILE* Err() { return m_err; }
    bool OutIsTerminal() const;

    // Writes to standard output; a failed write is remembered and ends the run with status 1.
    void Print(std::string_view text);
    void Write(const void* data, std::size_t size);
    void PrintJson(const Json& object);

    // A failed call in words: its cause on standard error, and its exit status (2 for a bad
    // argument, as for bad usage; else 1) with the JSON object that reports it, for the caller
    // to print or to gather.
    struct Failure {
        int status;
        Json object;
    };
    Failure Describe(merako_status status);
    // Notes that a call was made: the first that went as far as the adapter says on standard
    // error when no adapter was chosen.
    void Noted(merako_status status);
    // The outcome of a call: 0 when done, nothing printed; otherwise its exit status, with the
    // cause on standard error and one JSON object when asked for.
    int Report(merako_status status);
    // Report, with {"ok":true} for JSON when done.
    int Status(merako_status status);

    // Success: the values as one JSON object, or the text for people.
    int Done(const Json& values, const std::string& text);
    // A failure of merako's own (a file that cannot be written): status 1.
    int Failed(const std::string& message);
    // Bad input: status 2, with one JSON object when asked for.
    int Usage(const std::string& message);

    // The bytes as a hex dump for this system, or as JSON with "bytes" (and "value" for one).
    int Bytes(const std::vector<uint8_t>& bytes);
    // Streams the dump of a large block in parts, so it never needs the whole text at once.
    void StreamDump(const uint8_t* data, uint32_t count, uint32_t firstOffset = 0);
    // Success with a block of memory as JSON: the object Done would print for {"bytes": [...],
    // "offset", "size"}, written in parts, so 32 MiB never become a JSON tree of gigabytes.
    int StreamJsonBlock(const uint8_t* data, uint32_t count, uint32_t offset);

    // Flushes standard output: status unchanged when everything reached it, else 1 with a
    // message (a full disk, a closed pipe).
    int Finish(int status);

private:
    merako_t* m_handle = nullptr;
    bool m_warn = false;
    std::FILE* m_out;
    std::FILE* m_err;
    bool m_writeFailed = false;
    int m_writeErrno = 0;
};

} // namespace cli
