/*
 * Keeps what one run shares: the adapter's handle, the two streams and the way outcomes are
 * reported. Commands hand the status of a library call to Report or Status; a failure goes through
 * Describe, which prints the cause on the error stream and builds the JSON object for the output
 * stream. Output goes through Write, which remembers the first failure. Finish comes last, because
 * only its flush shows whether buffered output really got out.
 */
#include "cli/Tool.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/Context.h"
#include "cli/Run.h"
#include "cli/Text.h"
#include "core/Fields.h"
#include "core/HexDump.h"
#include "platform/Streams.h"

namespace cli {

namespace {

// A status that is a refusal of the adapter's (it answered, without "OK"): any but these.
bool IsRefusal(merako_status status)
{
    // Written as a list of exceptions, so a status added to the library later counts as a refusal
    // until it is named here.
    return status != MERAKO_OK && status != MERAKO_NOT_FOUND && status != MERAKO_NOT_RESPONDING &&
           status != MERAKO_BAD_ARGUMENT;
}

} // namespace

CTool::~CTool()
{
    merako_close(m_handle);
}

merako_t* CTool::Handle()
{
    if (m_handle)
        return m_handle;
    // Null means that no --device was given and leaves the choice to MERAKO_DEVICE.
    const char* adapter = deviceChoice.empty() ? nullptr : deviceChoice.c_str();
    if (merako_open_lazy(adapter, &m_handle) != MERAKO_OK)
        throw UsageError{merako_last_error()};
    // No --device and nothing in MERAKO_DEVICE: the library picks its simulated adapter.
    const char* variable = std::getenv("MERAKO_DEVICE");
    // Set once, when the handle is made, since later calls return at the top. A MERAKO_DEVICE that
    // is set but empty counts as not set.
    m_warn = deviceChoice.empty() && (!variable || *variable == '\0');
    return m_handle;
}

bool CTool::OutIsTerminal() const
{
    return platform::IsTerminal(m_out);
}

void CTool::Write(const void* data, std::size_t size)
{
    // After a failed write the rest is dropped, so the output has no gap in its middle and the
    // stored errno stays that of the first failure.
    if (m_writeFailed || size == 0)
        return;
    if (std::fwrite(data, 1, size, m_out) != size) {
        m_writeFailed = true;
        m_writeErrno = errno;
    }
}

void CTool::Print(std::string_view text)
{
    Write(text.data(), text.size());
}

void CTool::PrintJson(const Json& object)
{
    // A byte that is not UTF-8 is replaced rather than fatal; strings from outside went
    // through SafeUtf8 already, so this is only the last guard.
    Print(object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
}

int CTool::Done(const Json& values, const std::string& text)
{
    if (asJson) {
        // Null becomes an empty object, so Status, which has no values to give, prints
        // {"ok":true}.
        Json object = values.is_null() ? Json::object() : values;
        object["ok"] = true;
        PrintJson(object);
    } else {
        Print(text);
    }
    return 0;
}

void CTool::Noted(merako_status status)
{
    // A bad argument is found before the adapter is opened.
    if (!m_warn || status == MERAKO_BAD_ARGUMENT)
        return;
    // Cleared before printing, so the notice appears once in a run however many calls follow.
    m_warn = false;
    std::fprintf(m_err, "merako: %s\n", std::string(core::field::text::kNoAdapterChosen).c_str());
}

CTool::Failure CTool::Describe(merako_status status)
{
    // Comes first, so the notice that no adapter was chosen stands above the error it may explain.
    Noted(status);
    const std::string cause = merako_error(m_handle);
    std::fprintf(m_err, "merako: %s\n", PrintableText(cause).c_str());
    if (status == MERAKO_BAD_ARGUMENT)
        return {kUsage, {{"ok", false}, {"usage", true}, {"error", SafeUtf8(cause)}}};
    const std::string error = SafeUtf8(cause);
    Json object{{"ok", false},
                {"error", error},
                {"status", merako_status_text(status)},
                {"messages", Json::array({error})}};
    // "cause" and "answer" exclude each other: the first is for an adapter that is missing or
    // silent, the second for one that did answer.
    if (status == MERAKO_NOT_FOUND || status == MERAKO_NOT_RESPONDING)
        object["cause"] = error;
    if (IsRefusal(status)) {
        const std::string answer = Latin1ToUtf8(merako_answer(m_handle));
        object["answer"] = answer;
        object["answers"] = Json::array({answer});
    }
    return {kFailed, object};
}

int CTool::Report(merako_status status)
{
    if (status == MERAKO_OK) {
        Noted(status);
        return 0;
    }
    const Failure failure = Describe(status);
    if (asJson)
        PrintJson(failure.object);
    return failure.status;
}

int CTool::Status(merako_status status)
{
    if (const int failed = Report(status))
        return failed;
    return Done(nullptr, "");
}

int CTool::Failed(const std::string& message)
{
    std::fprintf(m_err, "merako: %s\n", SafeUtf8(message).c_str());
    if (asJson)
        PrintJson({{"ok", false}, {"error", SafeUtf8(message)}});
    return 1;
}

int CTool::Usage(const std::string& message)
{
    std::fprintf(m_err, "merako: %s\n", SafeUtf8(message).c_str());
    if (asJson)
        PrintJson({{"ok", false}, {"usage", true}, {"error", SafeUtf8(message)}});
    return 2;
}

int CTool::Bytes(const std::vector<uint8_t>& bytes)
{
    if (asJson) {
        Json values{{"bytes", bytes}};
        // A single byte 0x12 gives {"bytes":[18],"ok":true,"value":18}, so a script need not
        // unpack an array.
        if (bytes.size() == 1)
            values["value"] = bytes.front();
        return Done(values, "");
    }
    StreamDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return 0;
}

void CTool::StreamDump(const uint8_t* data, uint32_t count, uint32_t firstOffset)
{
    constexpr uint32_t kPart = 1u << 16; // a multiple of eight bytes
    constexpr core::HexDumpStyle kStyle = core::kSystemDump;
    // Sized once for a full part and used again for each one; parts of whole lines join without a
    // break.
    std::vector<char> text(core::HexDumpLength(kPart, kStyle));
    for (uint32_t offset = 0; offset < count && !m_writeFailed; offset += kPart) {
        const uint32_t n = std::min(kPart, count - offset);
        core::FormatHexDumpTo(text.data(), data + offset, n, firstOffset + offset, kStyle);
        Write(text.data(), core::HexDumpLength(n, kStyle));
    }
    // A short last line gets its line end here: 10 bytes leave 10 % 8 = 2, so one is added, while
    // 16 bytes leave 0 and add none.
    if (count % 8)
        Print(kStyle.crlf ? "\r\n" : "\n");
}

int CTool::StreamJsonBlock(const uint8_t* data, uint32_t count, uint32_t offset)
{
    // The keys in the order the JSON library prints them (sorted), and its compact numbers.
    struct Decimal {
        // The longest entry, "255,", fills all four characters; there is no terminator, so the
        // length must be used.
        char text[4];
        uint8_t length;
    };
    static const auto kDecimals = [] {
        std::array<Decimal, 256> table{};
        for (int b = 0; b < 256; ++b) {
            const std::string digits = std::to_string(b) + ",";
            std::memcpy(table[b].text, digits.data(), digits.size());
            table[b].length = static_cast<uint8_t>(digits.size());
        }
        return table;
    }();
    constexpr std::size_t kPart = 1u << 16;
    // Four characters are the most a byte can take, so a full part fits.
    std::vector<char> text(kPart * 4 + 64);
    // The bytes 1 and 255 at offset 16 print {"bytes":[1,255],"offset":16,"ok":true,"size":2}; a
    // count of 0 skips the loop and leaves the array empty.
    Print("{\"bytes\":[");
    for (uint32_t at = 0; at < count && !m_writeFailed; at += kPart) {
        const uint32_t n = static_cast<uint32_t>(std::min<std::size_t>(kPart, count - at));
        char* out = text.data();
        for (uint32_t i = 0; i < n; ++i) {
            const Decimal& d = kDecimals[data[at + i]];
            // Copies a fixed four characters, which is quicker than a variable length. For "7,"
            // only two count, and the next value or the final length cuts off the rest.
            std::memcpy(out, d.text, 4);
            out += d.length;
        }
        // No comma behind the last value.
        if (at + n == count)
            --out;
        Write(text.data(), static_cast<std::size_t>(out - text.data()));
    }
    Print("],\"offset\":" + std::to_string(offset) +
          ",\"ok\":true,\"size\":" + std::to_string(count) + "}\n");
    return 0;
}

int CTool::Finish(int status)
{
    if (std::fflush(m_out) != 0 && !m_writeFailed) {
        m_writeFailed = true;
        m_writeErrno = errno;
    }
    // Catches failures of code that wrote to the stream directly through Out(); their errno is no
    // longer known, so EIO stands in.
    if (std::ferror(m_out) && !m_writeFailed) {
        m_writeFailed = true;
        m_writeErrno = EIO;
    }
    if (!m_writeFailed)
        return status;
    std::fprintf(m_err, "merako: cannot write to standard output: %s\n",
                 std::strerror(m_writeErrno ? m_writeErrno : EIO));
    // A command that already failed keeps its status, so 2 stays 2; only a success turns into 1.
    return status == 0 ? 1 : status;
}

} // namespace cli
