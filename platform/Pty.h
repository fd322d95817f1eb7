#pragma once

#include <memory>
#include <string>

#include "platform/Sockets.h"

// A pseudo-terminal, where the system has them: a serial line that a program serves from its
// own end (the master) while a host opens the other end by its path, as it opens a port.
namespace platform {

class CPseudoTerminal {
public:
    // Whether the system has pseudo-terminals at all.
    static bool Available();
    // A new terminal in raw mode, 8N1, or nullptr with *error in the system's words (also
    // where the system has none).
    static std::unique_ptr<CPseudoTerminal> Open(std::string* error);
    ~CPseudoTerminal();
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    // The server's end; whoever takes it (an event loop) closes it.
    NativeHandle Master() const { return m_master; }
    // The far end, held open by us so that a host that closes and reopens the port does not
    // hang up the line under the server; its settings are the ones the host made.
    NativeHandle FarEnd() const { return m_farEnd; }
    const std::string& Path() const { return m_path; }

    // Makes link a symbolic link to the terminal. link may be a free name or a link that a
    // run of ours left (it points at a pseudo-terminal); anything else is the user's and is
    // not replaced: false with *error (a whole sentence for the user).
    bool MakeLink(const std::string& link, std::string* error);
    // Removes link while it still points at this terminal.
    void RemoveLink(const std::string& link);

private:
    CPseudoTerminal(NativeHandle master, NativeHandle farEnd, std::string path)
        : m_master(master), m_farEnd(farEnd), m_path(std::move(path))
    {
    }

    NativeHandle m_master;
    NativeHandle m_farEnd;
    std::string m_path;
};

} // namespace platform
