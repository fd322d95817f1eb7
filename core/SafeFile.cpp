#include "core/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace core {

namespace {

using NativeString = std::filesystem::path::string_type;

// Where a name may be cut: not inside a character (a UTF-8 sequence, or a UTF-16 surrogate
// pair on Windows).
bool InsideCharacter(const NativeString& name, std::size_t at)
{
    const auto unit = static_cast<uint32_t>(name[at]);
    if constexpr (sizeof(name[0]) == 1)
        return (unit & 0xC0u) == 0x80u;
    else
        return unit >= 0xDC00u && unit <= 0xDFFFu;
}

// A name beside the target that no one else picks: the target's name, a dot and random letters.
// Cut short (fitTarget), it is no longer than the target's own name, which the folder took: a
// legal name near the system's limit leaves no room for the letters behind it.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target, unsigned attempt,
                                      bool fitTarget)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::size_t kSuffix = 9;
    NativeString name = target.filename().native();
    if (fitTarget) {
        std::size_t keep = name.size() > kSuffix ? name.size() - kSuffix : 0;
        while (keep > 0 && InsideCharacter(name, keep))
            --keep;
        name.resize(keep);
    }
    name.push_back('.');
    for (std::size_t i = 1; i < kSuffix; ++i)
        name.push_back(static_cast<NativeString::value_type>(
            kLetters[(random() + attempt) % (sizeof kLetters - 1)]));
    return target.parent_path() / std::filesystem::path(name);
}

#if !defined(_WIN32)
// A folder refuses new files for these; anything else (a full disk, a missing folder) is a
// failure of its own and no reason to touch the target in place.
bool FolderRefuses(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}
#endif

} // namespace

SafeFileWriter::SafeFileWriter(std::filesystem::path target) : m_target(std::move(target))
{
    // A link is written through, as opening the path would: the file it names is replaced.
    std::error_code ec;
    if (std::filesystem::is_symlink(m_target, ec)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(m_target, ec);
        if (!ec)
            m_target = resolved;
    }
}

SafeFileWriter::~SafeFileWriter()
{
    Cancel();
}

void SafeFileWriter::Fail(const char* what)
{
    if (!m_failed) {
#if defined(_WIN32)
        m_error = std::string(what) + ": " + std::system_category().message(GetLastError());
#else
        m_error = std::string(what) + ": " + std::strerror(errno);
#endif
    }
    m_failed = true;
}

#if defined(_WIN32)

bool SafeFileWriter::Open()
{
    // A device ("NUL", "COM1") is written as it is; only a file is replaced.
    const DWORD attributes = GetFileAttributesW(m_target.c_str());
    std::error_code ec;
    if (attributes != INVALID_FILE_ATTRIBUTES && !std::filesystem::is_regular_file(m_target, ec))
        return OpenInPlace();
    bool fitTarget = false;
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        m_temporary = TemporaryBeside(m_target, attempt, fitTarget);
        HANDLE h = CreateFileW(m_temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            m_handle = h;
            return true;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS)
            continue;
        if (error == ERROR_FILENAME_EXCED_RANGE && !fitTarget) {
            fitTarget = true;
            continue;
        }
        m_temporary.clear();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT)
            break;
        Fail("cannot create a file beside it");
        return false;
    }
    m_temporary.clear();
    return OpenInPlace();
}

bool SafeFileWriter::OpenInPlace()
{
    HANDLE h = CreateFileW(m_target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Fail("cannot open");
        return false;
    }
    m_handle = h;
    m_inPlace = true;
    return true;
}

bool SafeFileWriter::Write(const void* data, std::size_t size)
{
    if (m_failed || !m_handle)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(m_handle), p, chunk, &written, nullptr) ||
            written == 0) {
            Fail("cannot write");
            return false;
        }
        p += written;
        size -= written;
    }
    return true;
}

void SafeFileWriter::CloseHandle()
{
    if (m_handle) {
        ::CloseHandle(static_cast<HANDLE>(m_handle));
        m_handle = nullptr;
    }
}

bool SafeFileWriter::IsOpen() const
{
    return m_handle != nullptr;
}

void SafeFileWriter::FlushAndClose()
{
    if (!FlushFileBuffers(static_cast<HANDLE>(m_handle)))
        Fail("cannot flush");
    CloseHandle();
}

void SafeFileWriter::ReplaceTarget()
{
    if (!MoveFileExW(m_temporary.c_str(), m_target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail("cannot replace");
}

void SafeFileWriter::RemoveTemporary()
{
    DeleteFileW(m_temporary.c_str());
}

#else

bool SafeFileWriter::Open()
{
    // The new file takes the mode of the one it replaces, or what a plain create would give.
    struct stat existing {};
    const bool exists = ::stat(m_target.c_str(), &existing) == 0;
    // A device, a pipe or a terminal is written as it is: putting a file in its place would
    // replace the device itself.
    if (exists && !S_ISREG(existing.st_mode))
        return OpenInPlace();
    mode_t mode = 0666;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    bool fitTarget = false;
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        m_temporary = TemporaryBeside(m_target, attempt, fitTarget);
        const int fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_fd = fd;
            // The mode is a courtesy; the bytes are what was asked for.
            (void)::fchmod(fd, mode);
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (errno == ENAMETOOLONG && !fitTarget) {
            fitTarget = true;
            continue;
        }
        const int error = errno;
        m_temporary.clear();
        if (FolderRefuses(error))
            break;
        Fail("cannot create a file beside it");
        return false;
    }
    m_temporary.clear();
    return OpenInPlace();
}

bool SafeFileWriter::OpenInPlace()
{
    const int fd = ::open(m_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        Fail("cannot open");
        return false;
    }
    m_fd = fd;
    m_inPlace = true;
    return true;
}

bool SafeFileWriter::Write(const void* data, std::size_t size)
{
    if (m_failed || m_fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(m_fd, p, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            Fail("cannot write");
            return false;
        }
        p += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void SafeFileWriter::CloseHandle()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool SafeFileWriter::IsOpen() const
{
    return m_fd >= 0;
}

void SafeFileWriter::FlushAndClose()
{
    // A full disk may only show at the flush or the close.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        Fail("cannot flush");
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        Fail("cannot close");
}

void SafeFileWriter::ReplaceTarget()
{
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        Fail("cannot replace");
}

void SafeFileWriter::RemoveTemporary()
{
    ::unlink(m_temporary.c_str());
}

#endif

bool SafeFileWriter::Commit()
{
    if (!IsOpen())
        return false;
    if (m_failed)
        CloseHandle();
    else
        FlushAndClose();
    if (!m_failed && !m_inPlace)
        ReplaceTarget();
    if (m_failed) {
        Cancel();
        return false;
    }
    m_temporary.clear();
    return true;
}

void SafeFileWriter::Cancel()
{
    CloseHandle();
    if (!m_temporary.empty()) {
        RemoveTemporary();
        m_temporary.clear();
    }
}

} // namespace core
