#include "platform/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A folder refuses new files for these; anything else (a full disk, a missing folder) is a
// failure of its own and no reason to touch the target in place.
bool FolderRefuses(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}
} // namespace

std::string SafeFileWriter::LastError()
{
    return std::strerror(errno);
}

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
            m_file = fd;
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
    m_file = fd;
    m_inPlace = true;
    return true;
}

bool SafeFileWriter::Write(const void* data, std::size_t size)
{
    if (m_failed || m_file < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(static_cast<int>(m_file), p, size);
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
    if (m_file >= 0) {
        ::close(static_cast<int>(m_file));
        m_file = -1;
    }
}

bool SafeFileWriter::IsOpen() const
{
    return m_file >= 0;
}

void SafeFileWriter::FlushAndClose()
{
    // A full disk may only show at the flush or the close.
    if (::fsync(static_cast<int>(m_file)) != 0 && errno != EINVAL && errno != EROFS &&
        errno != ENOTSUP)
        Fail("cannot flush");
    const int fd = static_cast<int>(m_file);
    m_file = -1;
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

} // namespace platform
