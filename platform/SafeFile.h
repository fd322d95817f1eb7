#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

// Writes a file so that a write that fails part-way leaves the file that was there as it was:
// the bytes go to a temporary file beside the target, which takes the target's place only once
// everything is written and flushed. Where the folder refuses the file beside it but the target
// itself may be written, the target is written in place, as the operator asked; a failure then
// can leave it short, which the caller reports.
class SafeFileWriter {
public:
    explicit SafeFileWriter(std::filesystem::path target);
    ~SafeFileWriter(); // an uncommitted write is abandoned
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool Open();
    bool Write(const void* data, std::size_t size);
    // Flushes and puts the file in place. False when any write, the flush or the rename failed.
    bool Commit();
    // Removes the temporary file; the target stays as it was (unless written in place).
    void Cancel();

    // What went wrong, in the system's words, for a message beside the panel's.
    const std::string& Error() const { return m_error; }
    bool WritesInPlace() const { return m_inPlace; }

private:
    bool OpenInPlace();
    void Fail(const char* what);
    // The system's words for its last error.
    static std::string LastError();
    // A name beside the target that no one else picks; fitTarget cuts it to the target's length.
    static std::filesystem::path TemporaryBeside(const std::filesystem::path& target,
                                                 unsigned attempt, bool fitTarget);
    // What differs between systems (platform/posix, platform/win32); the rest is written once
    // over them, in platform/SafeFile.cpp.
    bool IsOpen() const;
    void CloseHandle();
    void FlushAndClose();
    void ReplaceTarget();
    void RemoveTemporary();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::string m_error;
    // The open file: a descriptor, or a HANDLE; -1 (INVALID_HANDLE_VALUE) for none.
    std::intptr_t m_file = -1;
    bool m_inPlace = false;
    bool m_failed = false;
};

} // namespace platform
