/*
 * Writes new content to a temporary beside the target, to be moved over it at the end, so the old
 * content stays whole until then. Devices, and places that refuse a new file, are written
 * directly, with m_inPlace set. m_file carries the HANDLE as an integer from open to close, and
 * the close must come before the move, because the handle is opened without sharing.
 */
#include "platform/SafeFile.h"

#include <system_error>
#include <windows.h>

// The file through its HANDLE: wide names reach every name the operator can choose.
namespace platform {

namespace {

HANDLE Handle(std::intptr_t file)
{
    return reinterpret_cast<HANDLE>(file);
}

std::intptr_t FromHandle(HANDLE handle)
{
    return reinterpret_cast<std::intptr_t>(handle);
}

} // namespace

std::string SafeFileWriter::LastError()
{
    return std::system_category().message(static_cast<int>(GetLastError()));
}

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
            m_file = FromHandle(h);
            return true;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS)
            continue;
        // A name that is too long gets another try with fitTarget set; a second such failure is
        // reported.
        if (error == ERROR_FILENAME_EXCED_RANGE && !fitTarget) {
            fitTarget = true;
            continue;
        }
        m_temporary.clear();
        // A folder that takes no new file may still hold a writable target, so these errors lead
        // to the in-place write, as do sixteen taken names.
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
    // CREATE_ALWAYS empties an existing file at once: from here on its old content is gone, even
    // if a write fails.
    HANDLE h = CreateFileW(m_target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Fail("cannot open");
        return false;
    }
    m_file = FromHandle(h);
    m_inPlace = true;
    return true;
}

bool SafeFileWriter::Write(const void* data, std::size_t size)
{
    if (m_failed || !IsOpen())
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // WriteFile counts in a DWORD, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three writes.
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(Handle(m_file), p, chunk, &written, nullptr) || written == 0) {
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
    if (IsOpen()) {
        ::CloseHandle(Handle(m_file));
        // The integer form of INVALID_HANDLE_VALUE, which IsOpen tests, so a second close does
        // nothing.
        m_file = -1;
    }
}

bool SafeFileWriter::IsOpen() const
{
    return Handle(m_file) != INVALID_HANDLE_VALUE;
}

void SafeFileWriter::FlushAndClose()
{
    if (!FlushFileBuffers(Handle(m_file)))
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

} // namespace platform
