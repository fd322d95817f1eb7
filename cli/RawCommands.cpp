// The raw console, one raw command, and the I/O voltage.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>

#if MERAKO_HAS_EDITLINE
#include <editline/readline.h>
#endif

#include "cli/Context.h"
#include "cli/Run.h"
#include "cli/VoltageWords.h"
#include "core/Fields.h"
#include "platform/Streams.h"

namespace cli {

namespace {

bool StdinIsTerminal()
{
    return platform::IsTerminal(stdin);
}

// An answer as it came, for a pipe or a file; with its control bytes shown, for a terminal.
std::string AnswerText(CTool& tool, const std::string& answer)
{
    return tool.OutIsTerminal() ? Escaped(answer) + "\n" : answer;
}

// One line of the console: its exit status. Refused lines are shown like any other (the console
// is a transcript) but count against the exit status; a line that cannot go out as it stands is
// bad input, reported for that line, and the console goes on.
int ConsoleLine(CTool& tool, const std::string& line, std::size_t number)
{
    const std::string fault = core::field::CommandTextFault("line " + std::to_string(number), line);
    if (!fault.empty())
        return tool.Usage(fault);
    core::Result<std::string> sent;
    try {
        sent = core::SendRaw(tool.Link(), line, core::kLongestAnswer);
    } catch (const DeviceMissing&) {
        sent.Fail(core::text::kNoDevice);
    }
    if (!sent.ok) {
        tool.Succeeded(sent);
        return kFailed;
    }
    const bool accepted = sent.Accepted();
    if (tool.asJson) {
        Json object{{"ok", accepted},
                    {"command", Latin1ToUtf8(line)},
                    {"answer", Latin1ToUtf8(sent.value)}};
        if (!accepted)
            object["error"] = core::field::text::kRefused;
        tool.Print(object.dump() + "\n");
    } else {
        tool.Print(AnswerText(tool, sent.value));
    }
    return accepted ? kSuccess : kFailed;
}

// One command a line; libedit's line editing and history on a terminal (where there is no
// libedit, as on Windows, the terminal's own line input with a prompt).
int Console(CTool& tool, bool stopOnError)
{
    const bool terminal = StdinIsTerminal();
    int status = kSuccess;
    for (std::size_t number = 1;; ++number) {
        std::string line;
#if MERAKO_HAS_EDITLINE
        if (terminal) {
            char* read = readline("merako> ");
            if (!read)
                break;
            line = read;
            std::free(read);
            if (!line.empty())
                add_history(line.c_str());
        } else {
#else
        {
            if (terminal) {
                std::fputs("merako> ", stdout);
                std::fflush(stdout);
            }
#endif
            int c;
            bool any = false;
            while ((c = std::getchar()) != EOF && c != '\n') {
                line.push_back(static_cast<char>(c));
                any = true;
            }
            if (c == EOF && !any)
                break;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
        }
        if (const int lineStatus = ConsoleLine(tool, line, number); lineStatus != kSuccess) {
            status = std::max(status, lineStatus);
            if (stopOnError)
                break;
        }
        // A terminal shows each answer as it comes; a pipe's reader may be waiting for it.
        std::fflush(tool.Out());
    }
    return status;
}

} // namespace

void AddRawCommands(Commands& c)
{
    CTool& tool = c.tool;

    struct Values {
        std::string sendText;
        bool stopOnError = false;
        std::string level;
    };
    Values& v = c.Make<Values>();
    std::string& sendText = v.sendText;
    auto* send = c.app.add_subcommand(
        "send", "send one raw command (CR LF added); print the whole answer. An answer without "
                "\"OK\" is a refusal: exit status 1, the answer on standard error");
    send->add_option("TEXT", sendText, "the command text")->required();
    c.addCommon(send);
    send->callback([&] {
        c.action = [&] {
            if (const std::string fault = core::field::CommandTextFault("TEXT", sendText);
                !fault.empty())
                throw UsageError{fault};
            const auto sent = core::SendRaw(tool.Link(), sendText, core::kLongestAnswer);
            if (!tool.Succeeded(sent))
                return 1;
            return tool.Done({{"answer", Latin1ToUtf8(sent.value)}}, AnswerText(tool, sent.value));
        };
    });

    bool& stopOnError = v.stopOnError;
    auto* console = c.app.add_subcommand(
        "console", "raw commands line by line: line editing and history on a terminal, plain "
                   "lines from a pipe. Exit status 1 when any line was refused or failed, 2 when a "
                   "line could not be sent as it stands (a NUL byte, or too long)");
    console->add_flag("--stop-on-error", stopOnError, "stop at the first refused or failed line");
    c.addCommon(console);
    console->callback([&] { c.action = [&] { return Console(tool, stopOnError); }; });

    std::string& level = v.level;
    auto* voltage = c.app.add_subcommand("voltage", "switch the external I/O voltage");
    voltage->add_option("LEVEL", level, "off, 3.3, 2.5 or 1.8")
        ->required()
        ->check(CLI::IsMember(VoltageWordList()));
    c.addCommon(voltage);
    voltage->callback([&] {
        c.action = [&] {
            // The word was checked against the same list above.
            return tool.Status(core::SetVoltage(tool.Link(), *VoltageFromWord(level)));
        };
    });
}

} // namespace cli
