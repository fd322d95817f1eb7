/*
 * Creates a pseudo-terminal in raw mode and can publish its far end under a symbolic link. Open
 * yields an object only once both ends are open and the raw settings have taken; otherwise it
 * closes what it opened and leaves the reason in the error text. MakeLink and RemoveLink look at
 * what a name holds before they change it.
 */
#include "platform/Pty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// Where a symbolic link points; empty for anything else.
std::string LinkTarget(const std::string& path)
{
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

std::string Why(const char* what)
{
    // Reads errno, so call it before close or anything else that may change it.
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

std::unique_ptr<CPseudoTerminal> CPseudoTerminal::Open(std::string* error)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        *error = Why("cannot create a pseudo-terminal");
        if (master >= 0)
            close(master);
        return nullptr;
    }
    const std::string path = ptsname(master);
    const int farEnd = open(path.c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    if (farEnd < 0 || tcgetattr(farEnd, &settings) != 0) {
        *error = Why("cannot open the pseudo-terminal");
    } else {
        // Raw, 8N1: no echo, no line editing, no CR/LF translation, no signals.
        cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        // The object keeps the far end open: on Linux the master would otherwise report a hang-up
        // once the last program closes it.
        if (tcsetattr(farEnd, TCSANOW, &settings) == 0)
            return std::unique_ptr<CPseudoTerminal>(new CPseudoTerminal(master, farEnd, path));
        *error = Why("cannot set the pseudo-terminal to raw mode");
    }
    if (farEnd >= 0)
        close(farEnd);
    close(master);
    return nullptr;
}

bool CPseudoTerminal::Available()
{
    return true;
}

CPseudoTerminal::~CPseudoTerminal()
{
    close(static_cast<int>(m_farEnd));
}

bool CPseudoTerminal::MakeLink(const std::string& link, std::string* error)
{
    struct stat info {};
    // lstat sees a dangling link as present. On an error other than ENOENT info stays zeroed, so
    // the S_ISLNK test fails and the name is refused.
    const bool free = lstat(link.c_str(), &info) != 0 && errno == ENOENT;
    const bool ours = !free && S_ISLNK(info.st_mode) && LinkTarget(link).starts_with("/dev/pts/");
    if (!free && !ours) {
        *error =
            "--pty-link " + link + " exists and is not a link to a pseudo-terminal; not replaced";
        return false;
    }
    unlink(link.c_str());
    if (symlink(m_path.c_str(), link.c_str()) != 0) {
        *error = Why("cannot make the --pty-link");
        return false;
    }
    return true;
}

void CPseudoTerminal::RemoveLink(const std::string& link)
{
    // A link since pointed at another terminal is left alone.
    if (LinkTarget(link) == m_path)
        unlink(link.c_str());
}

} // namespace platform
