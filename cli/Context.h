#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "cli/HandleLink.h"
#include "core/DeviceLink.h"
#include "core/ForwardingDeviceLink.h"
#include "core/HexDump.h"
#include "core/Operations.h"

namespace CLI {
class App;
}

namespace cli {

using Json = nlohmann::json;

// Bad input found after the arguments were parsed: exit status 2 with this message.
struct UsageError {
    std::string message;
};
// The adapter could not be opened (the link keeps the cause).
struct DeviceMissing {};

// A number argument for a field: the panel's bases, the whole text one number, no sign, within
// the field's limits (from core). Throws UsageError naming the argument.
uint32_t Number(std::string_view argument, const std::string& text, uint32_t least, uint32_t most,
                std::string_view why = {});

// A path given on the command line, which is UTF-8 on every system.
std::filesystem::path PathArgument(const std::string& text);

// Text for JSON and for messages: valid UTF-8 stays, any other byte becomes "\xHH", so no
// path or answer can make the output fail.
std::string SafeUtf8(std::string_view text);
// Answers are 8-bit Latin-1 text; JSON strings are UTF-8.
std::string Latin1ToUtf8(std::string_view text);
// An answer for a terminal: its last line end dropped, other control bytes as "\r", "\xHH".
std::string Escaped(std::string_view answer);

// The adapter is opened at the first call an operation makes, so that every argument is
// checked before: bad input is reported as such even when no adapter is there. An open that
// fails is tried again at the next call, so each line of a console reports its own failure.
class COpenOnUse final : public core::CForwardingDeviceLink {
public:
    COpenOnUse(CHandleLink& inner, std::FILE* err)
        : CForwardingDeviceLink(inner), m_handle(inner), m_err(err)
    {
    }
    ~COpenOnUse() override;

    // When no adapter was chosen, the first open says so on standard error.
    void WarnWhenUnchosen(bool warn) { m_warn = warn; }

    int32_t OpenDevice() override { return Open(), 1; }
    int32_t CloseDevice() override { return 1; }

protected:
    int32_t Around(const core::CDeviceCall& call) override { return Open(), call(); }

private:
    void Open();

    CHandleLink& m_handle;
    std::FILE* m_err;
    bool m_open = false;
    bool m_warn = false;
};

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

using Action = std::function<int()>;

// Where a command group adds its commands: each sets action once its arguments are parsed.
struct Commands {
    CLI::App& app;
    CTool& tool;
    Action& action;
    // Adds --json and --device to a command, so they may follow the verb and show in its help.
    std::function<void(CLI::App*)> addCommon;
    // The values each group's options fill, alive for the run.
    std::vector<std::shared_ptr<void>> state;

    template <class T> T& Make()
    {
        auto made = std::make_shared<T>();
        state.push_back(made);
        return *made;
    }
};

void AddRawCommands(Commands& commands);
void AddMemoryCommands(Commands& commands);
void AddPinCommands(Commands& commands);
void AddI2cCommands(Commands& commands);
void AddSpiCommands(Commands& commands);
void AddMdioCommands(Commands& commands);
void AddPllCommands(Commands& commands);

} // namespace cli
