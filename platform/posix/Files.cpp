/*
 * Passes names to the system as their own bytes, and judges what a file is from its open
 * descriptor, not its name.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::filesystem::path PathFromUtf8(const std::string& text)
{
    return std::filesystem::path(text);
}

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

StreamKind KindOf(std::FILE* stream)
{
    struct stat info {};
    StreamKind kind;
    kind.known = ::fstat(fileno(stream), &info) == 0;
    kind.directory = kind.known && S_ISDIR(info.st_mode);
    kind.regular = kind.known && S_ISREG(info.st_mode);
    kind.size = kind.regular ? static_cast<std::uint64_t>(info.st_size) : 0;
    return kind;
}

std::FILE* OpenLogFile(const std::string& path)
{
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of waiting for one.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    const int flags = fcntl(fd, F_GETFL);
    // Once the file is known to be regular, O_NONBLOCK has done its work and is cleared, keeping
    // the other flags.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "a");
    // fdopen owns fd only when it succeeds.
    if (!file)
        close(fd);
    return file;
}

} // namespace platform
