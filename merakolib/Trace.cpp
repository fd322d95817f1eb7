/*
 * Appends one tab-separated line per Write to the log file named by an environment variable.
 * Configure opens, closes or swaps that file, and the open handle is the only on/off switch: while
 * it is null, Write returns before formatting anything. Write passes command and answer through
 * Escape, builds the whole line in memory, then writes and flushes it.
 */
#include "merakolib/Trace.h"

#include <cstdlib>
#include <ctime>

#include "platform/Files.h"
#include "platform/Time.h"

namespace merakolib {

CTrace::~CTrace()
{
    if (m_file)
        std::fclose(m_file);
}

void CTrace::Configure()
{
    const char* value = std::getenv("MERAKO_TRACE");
    const std::string path = value ? value : "";
    // Unset and empty count alike. An unchanged path keeps the open file, and one that failed to
    // open is not tried again until the variable changes.
    if (path == m_path)
        return;
    if (m_file)
        std::fclose(m_file);
    // Cleared first, since an empty path skips the open below and would leave the closed handle in
    // use.
    m_file = nullptr;
    m_path = path;
    if (!path.empty())
        m_file = platform::OpenLogFile(path); // tracing stays off where it cannot be a log
}

std::string CTrace::Escape(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            // Tested unsigned, as a plain char may be negative: 0xE9 indexes kHex with 14 and 9
            // and gives \xe9.
            if (byte < 0x20 || byte >= 0x7F) {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out;
}

void CTrace::Write(std::string_view call, std::string_view command, std::string_view answer,
                   int result, std::string_view reason, std::chrono::steady_clock::duration took)
{
    if (!m_file)
        return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1000000;
    const std::tm utc = platform::UtcTime(seconds);
    char time[40];
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S", &utc);
    std::string line;
    line.reserve(96 + command.size() + answer.size());
    line += time;
    char fraction[16];
    // Padded to six digits, so that 42 microseconds reads .000042Z and not .42Z.
    std::snprintf(fraction, sizeof fraction, ".%06lldZ", static_cast<long long>(micros));
    line += fraction;
    line += '\t';
    line += call;
    line += '\t';
    line += Escape(command);
    line += '\t';
    line += Escape(answer);
    line += '\t';
    line += std::to_string(result);
    if (!reason.empty()) {
        line += " (";
        // Goes in unescaped, like call: a tab or newline in either would split the line's fields.
        line += reason;
        line += ')';
    }
    line += '\t';
    line += std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    line += "us\n";
    // One write and a flush per line: the trace survives a crash of the caller.
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

} // namespace merakolib
