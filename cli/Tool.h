#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/DeviceLink.h"
#include "core/Operations.h"

namespace cli {

using Json = nlohmann::json;

// What every command shares: the link, the output streams and how outcomes are reported.
class CTool {
public:
    // cause: why the link's last call failed, said beside "MERAKO device not found" and
    // "MERAKO not responding"; null when nothing says it.
    CTool(core::IDeviceLink& link, std::FILE* out, std::FILE* err,
          const std::string* cause = nullptr)
        : m_link(link), m_out(out), m_err(err), m_cause(cause)
    {
    }

    bool asJson = false;
    std::string deviceChoice;

    core::IDeviceLink& Link() { return m_link; }
    std::FILE* Out() { return m_out; }
    std::FILE* Err() { return m_err; }
    bool OutIsTerminal() const;

    // Writes to standard output; a failed write is remembered and ends the run with status 1.
    void Print(std::string_view text);
    void Write(const void* data, std::size_t size);

    // Success: the values as one JSON object, or the text for people.
    int Done(const Json& values, const std::string& text);
    // The outcome of an operation: true when accepted; otherwise its messages and the
    // adapter's answers on standard error (and one JSON object), and false.
    bool Succeeded(const core::Outcome& outcome);
    int Status(const core::Outcome& outcome) { return Succeeded(outcome) ? Done(nullptr, "") : 1; }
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
    void PrintJson(const Json& object);

    core::IDeviceLink& m_link;
    std::FILE* m_out;
    std::FILE* m_err;
    const std::string* m_cause;
    bool m_writeFailed = false;
    int m_writeErrno = 0;
};

} // namespace cli
