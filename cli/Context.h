#pragma once

// What a command group works with: where it adds its commands, the tool that reports its
// outcomes, the readers of its arguments and the failures they throw.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Text.h"
#include "cli/Tool.h"

namespace CLI {
class App;
}

namespace cli {

// Bad input found after the arguments were parsed: exit status 2 with this message.
struct UsageError {
    std::string message;
};
// The adapter could not be opened (the link keeps the cause).
struct DeviceMissing {};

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

// How much of the memory buffer commands may name. Our adapters hold 32 MiB. A maker's library
// ("lib:") reports no size, and none is invented for it: its own bounds hold, and only what one
// transfer from the buffer's start carries is checked here (known is false).
struct MemoryLimit {
    uint32_t bytes;
    std::string words;
    bool known;
};
MemoryLimit LimitFor(const CTool& tool);

void AddRawCommands(Commands& commands);
void AddMemoryCommands(Commands& commands);
void AddPinCommands(Commands& commands);
void AddI2cCommands(Commands& commands);
void AddSpiCommands(Commands& commands);
void AddMdioCommands(Commands& commands);
void AddPllCommands(Commands& commands);
void AddListCommands(Commands& commands);

} // namespace cli
