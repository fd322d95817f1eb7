#include "platform/Pty.h"

namespace platform {

// Windows has no pseudo-terminal that a program could open as a COM port.
std::unique_ptr<CPseudoTerminal> CPseudoTerminal::Open(std::string* error)
{
    *error = "this system has no pseudo-terminals";
    return nullptr;
}

bool CPseudoTerminal::Available()
{
    return false;
}

CPseudoTerminal::~CPseudoTerminal() = default;

bool CPseudoTerminal::MakeLink(const std::string&, std::string* error)
{
    *error = "this system has no pseudo-terminals";
    return false;
}

void CPseudoTerminal::RemoveLink(const std::string&)
{
}

} // namespace platform
