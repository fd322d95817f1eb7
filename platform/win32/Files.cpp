#include "platform/Files.h"

#include <cstring>
#include <io.h>
#include <sys/stat.h>

namespace platform {

std::filesystem::path PathFromUtf8(const std::string& text)
{
    // A narrow path would be taken in the legacy code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode)
{
    // Windows names files in UTF-16: the wide open reaches every name.
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
}

StreamKind KindOf(std::FILE* stream)
{
    struct _stat64 info {};
    StreamKind kind;
    kind.known = _fstat64(_fileno(stream), &info) == 0;
    kind.directory = kind.known && (info.st_mode & _S_IFMT) == _S_IFDIR;
    kind.regular = kind.known && (info.st_mode & _S_IFMT) == _S_IFREG;
    kind.size = kind.regular ? static_cast<std::uint64_t>(info.st_size) : 0;
    return kind;
}

std::FILE* OpenLogFile(const std::string& path)
{
    // Windows has no FIFO that would block the open: the name is opened as it stands.
    return std::fopen(path.c_str(), "a");
}

} // namespace platform
