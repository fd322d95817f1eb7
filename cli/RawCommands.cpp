// The raw console, one raw command, and the I/O voltage.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>

#include "cli/Context.h"
#include "cli/Run.h"
#include "cli/VoltageWords.h"
#include "platform/LineEditor.h"
#include "platform/Streams.h"

namespace cli {

namespace {

// An answer as it came, for a pipe or a file; with its control bytes shown, for a terminal.
std::string AnswerText(CTool& tool, std::string_view answer)
{
    return tool.OutIsTerminal() ? Escaped(answer) + "\n" : std::string(answer);
}

// A NUL byte would end the command where the library reads it, so the adapter would get less
// than was typed: such a line is bad input. Everything else about a command's text is the
// library's to judge.
std::string NulFault(const std::string& argument, std::string_view text)
{
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos)
        return {};
    return argument + ": a NUL byte at byte " + std::to_string(nul + 1) +
           ", which would end the command there";
}

// What merako_send gave: its status and the answer, whole, NUL bytes and all.
struct Sent {
    merako_status status;
    std::string answer;
};

Sent Send(CTool& tool, const std::string& text)
{
    std::vector<char> answer(MERAKO_ANSWER_SIZE);
    std::size_t length = 0;
    const merako_status status =
        merako_send(tool.Handle(), text.c_str(), answer.data(), answer.size(), &length);
    return {status, std::string(answer.data(), length)};
}

// Whether the adapter answered (with "OK" or without): the console shows the answer either way.
bool Answered(merako_status status)
{
    return status != MERAKO_NOT_FOUND && status != MERAKO_NOT_RESPONDING &&
           status != MERAKO_BAD_ARGUMENT;
}

// One line of the console: its exit status, and with JSON its object. Refused lines are shown
// like any other (the console is a transcript) but count against the exit status; a line that
// cannot go out as it stands is bad input, reported for that line, and the console goes on.
int ConsoleLine(CTool& tool, const std::string& line, std::size_t number, Json& record)
{
    if (const std::string fault = NulFault("line " + std::to_string(number), line);
        !fault.empty()) {
        std::fprintf(tool.Err(), "merako: %s\n", PrintableText(fault).c_str());
        record = {{"ok", false}, {"usage", true}, {"error", SafeUtf8(fault)}};
        return kUsage;
    }
    const Sent sent = Send(tool, line);
    if (!Answered(sent.status)) {
        CTool::Failure failure = tool.Describe(sent.status);
        record = std::move(failure.object);
        return failure.status;
    }
    tool.Noted(sent.status);
    const bool accepted = sent.status == MERAKO_OK;
    record = {
        {"ok", accepted}, {"command", Latin1ToUtf8(line)}, {"answer", Latin1ToUtf8(sent.answer)}};
    if (!accepted) {
        record["error"] = SafeUtf8(merako_error(tool.Handle()));
        record["status"] = merako_status_text(sent.status);
    }
    if (!tool.asJson)
        tool.Print(AnswerText(tool, sent.answer));
    return accepted ? kSuccess : kFailed;
}

// The next line: typed at a terminal (with the line editor), or plain bytes up to LF (a CR
// before it dropped) from a pipe or a file; none at the end of the input.
std::optional<std::string> NextLine(bool terminal)
{
    if (terminal) {
        std::optional<std::string> line = platform::ReadLine("merako> ");
        if (line)
            platform::AddHistory(*line);
        return line;
    }
    return platform::ReadPlainLine(stdin);
}

// One command a line. With JSON, the whole session is one object, {"lines": [...], "ok": ...},
// written as the lines go, so a reader of a pipe sees each answer as it comes.
int Console(CTool& tool, bool stopOnError)
{
    tool.Handle(); // an adapter string that names nothing ends the console before it starts
    const bool terminal = platform::IsTerminal(stdin);
    int status = kSuccess;
    if (tool.asJson)
        tool.Print("{\"lines\":[");
    for (std::size_t number = 1;; ++number) {
        const std::optional<std::string> line = NextLine(terminal);
        if (!line)
            break;
        Json record;
        const int lineStatus = ConsoleLine(tool, *line, number, record);
        if (tool.asJson) {
            record["line"] = number;
            tool.Print((number > 1 ? "," : "") +
                       record.dump(-1, ' ', false, Json::error_handler_t::replace));
        }
        status = std::max(status, lineStatus);
        // A terminal shows each answer as it comes; a pipe's reader may be waiting for it.
        std::fflush(tool.Out());
        if (lineStatus != kSuccess && stopOnError)
            break;
    }
    if (tool.asJson)
        tool.Print(std::string("],\"ok\":") + (status == kSuccess ? "true" : "false") + "}\n");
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
    auto* send = c.app.add_subcommand(
        "send", "send one raw command (CR LF added); print the whole answer. An answer without "
                "\"OK\" is a refusal: exit status 1, the answer on standard error");
    send->add_option("TEXT", v.sendText, "the command text")->required();
    c.addCommon(send);
    send->callback([&] {
        c.action = [&] {
            if (const std::string fault = NulFault("TEXT", v.sendText); !fault.empty())
                throw UsageError{fault};
            const Sent sent = Send(tool, v.sendText);
            if (const int failed = tool.Report(sent.status))
                return failed;
            return tool.Done({{"answer", Latin1ToUtf8(sent.answer)}},
                             AnswerText(tool, sent.answer));
        };
    });

    auto* console = c.app.add_subcommand(
        "console", "raw commands line by line: line editing and history on a terminal, plain "
                   "lines from a pipe. Exit status 1 when any line was refused or failed, 2 when a "
                   "line could not be sent as it stands (a NUL byte, or too long). With --json, "
                   "one object for the session: {\"lines\": [...], \"ok\": ...}");
    console->add_flag("--stop-on-error", v.stopOnError, "stop at the first refused or failed line");
    c.addCommon(console);
    console->callback([&] { c.action = [&] { return Console(tool, v.stopOnError); }; });

    auto* voltage = c.app.add_subcommand("voltage", "switch the external I/O voltage");
    voltage->add_option("LEVEL", v.level, "off, 3.3, 2.5 or 1.8 (any case)")
        ->required()
        ->check(CLI::IsMember(VoltageWordList(), CLI::ignore_case));
    c.addCommon(voltage);
    voltage->callback([&] {
        c.action = [&] {
            // The word was checked against the same list above.
            return tool.Status(merako_voltage(tool.Handle(), *VoltageFromWord(v.level)));
        };
    });
}

} // namespace cli
