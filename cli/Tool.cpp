#include "cli/Tool.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "cli/Text.h"
#include "core/Exchange.h"
#include "core/Fields.h"
#include "core/HexDump.h"
#include "platform/Streams.h"

namespace cli {

bool CTool::OutIsTerminal() const
{
    return platform::IsTerminal(m_out);
}

void CTool::Write(const void* data, std::size_t size)
{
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
        Json object = values.is_null() ? Json::object() : values;
        object["ok"] = true;
        PrintJson(object);
    } else {
        Print(text);
    }
    return 0;
}

bool CTool::Succeeded(const core::Outcome& outcome)
{
    if (outcome.Accepted())
        return true;
    std::vector<std::string> messages = outcome.messages;
    if (messages.empty() && !outcome.ok)
        messages.emplace_back(core::field::text::kNoMemory);
    if (messages.empty())
        messages = outcome.answerFaults;
    if (messages.empty())
        messages.emplace_back(core::field::text::kRefused);
    // A link that failed says why: the adapter string and what went wrong with it.
    const std::string cause = m_cause ? SafeUtf8(*m_cause) : std::string();
    bool causeSaid = false;
    for (const std::string& message : messages) {
        const bool linkFailed = message == core::text::kNoDevice || message == core::kNotResponding;
        if (linkFailed && !cause.empty() && !causeSaid) {
            std::fprintf(m_err, "merako: %s: %s\n", message.c_str(), cause.c_str());
            causeSaid = true;
        } else {
            std::fprintf(m_err, "%s\n", message.c_str());
        }
    }
    for (const std::string& answer : outcome.refusals)
        std::fprintf(m_err, "adapter answered: %s\n", Escaped(answer).c_str());
    if (asJson) {
        Json object{{"ok", false}, {"error", messages.front()}, {"messages", messages}};
        if (causeSaid)
            object["cause"] = cause;
        if (!outcome.refusals.empty()) {
            Json answers = Json::array();
            for (const std::string& answer : outcome.refusals)
                answers.push_back(Latin1ToUtf8(answer));
            object["answers"] = answers;
        }
        PrintJson(object);
    }
    return false;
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
    std::vector<char> text(core::HexDumpLength(kPart, kStyle));
    for (uint32_t offset = 0; offset < count && !m_writeFailed; offset += kPart) {
        const uint32_t n = std::min(kPart, count - offset);
        core::FormatHexDumpTo(text.data(), data + offset, n, firstOffset + offset, kStyle);
        Write(text.data(), core::HexDumpLength(n, kStyle));
    }
    if (count % 8)
        Print(kStyle.crlf ? "\r\n" : "\n");
}

int CTool::StreamJsonBlock(const uint8_t* data, uint32_t count, uint32_t offset)
{
    // The keys in the order the JSON library prints them (sorted), and its compact numbers.
    struct Decimal {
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
    std::vector<char> text(kPart * 4 + 64);
    Print("{\"bytes\":[");
    for (uint32_t at = 0; at < count && !m_writeFailed; at += kPart) {
        const uint32_t n = static_cast<uint32_t>(std::min<std::size_t>(kPart, count - at));
        char* out = text.data();
        for (uint32_t i = 0; i < n; ++i) {
            const Decimal& d = kDecimals[data[at + i]];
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
    if (std::ferror(m_out) && !m_writeFailed) {
        m_writeFailed = true;
        m_writeErrno = EIO;
    }
    if (!m_writeFailed)
        return status;
    std::fprintf(m_err, "merako: cannot write to standard output: %s\n",
                 std::strerror(m_writeErrno ? m_writeErrno : EIO));
    return status == 0 ? 1 : status;
}

} // namespace cli
