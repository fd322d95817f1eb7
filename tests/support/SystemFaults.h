#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Faults that only the operating system can make on purpose, for tests that try them. Each
// says why it cannot be made on the system at hand (a reason to skip), or nullptr where it can.
namespace testing_support {

// Why file and folder permissions bind nobody here (the superuser), or nullptr.
const char* PermissionsCannotBind();
// Why a file's read permission cannot be taken away here, or nullptr.
const char* ReadPermissionCannotBind();

// While it lives, no allocation of more than about headroom bytes can succeed.
class CAddressSpaceLimit {
public:
    static const char* CannotBeSet();
    explicit CAddressSpaceLimit(std::uint64_t headroom);
    ~CAddressSpaceLimit();
    CAddressSpaceLimit(const CAddressSpaceLimit&) = delete;
    CAddressSpaceLimit& operator=(const CAddressSpaceLimit&) = delete;
    bool Active() const { return m_active; }

private:
    std::uint64_t m_saved[2] = {}; // the soft and the hard limit before
    bool m_active = false;
};

// While it lives, a file cannot grow beyond bytes: a write past that fails (with EFBIG) instead
// of ending the process.
class CFileSizeLimit {
public:
    static const char* CannotBeSet();
    explicit CFileSizeLimit(std::uint64_t bytes);
    ~CFileSizeLimit();
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;
    bool Active() const { return m_active; }

private:
    std::uint64_t m_saved[2] = {};
    void (*m_handler)(int) = nullptr;
    bool m_active = false;
};

// Compiles the C library's locale "<language>.UTF-8" (language as de_DE) from its locale
// sources into folder, and points the C library's locale search there (LOCPATH). False where
// the system compiles no locales (Windows: its own locales are all there are).
bool CompileLocale(const std::filesystem::path& folder, const std::string& language);

// Sets an environment variable, or removes it (nullopt).
void SetEnvironment(const char* name, const std::optional<std::string>& value);

} // namespace testing_support
