/*
 * Makes its faults with resource limits, which bind the whole process and not just the calling
 * thread. Each limit object saves the old values, lowers the limit and restores it when destroyed,
 * so overlapping objects of one class must end in reverse order. Active() tells a test whether the
 * limit took hold.
 */
#include "tests/support/SystemFaults.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace testing_support {

const char* PermissionsCannotBind()
{
    return geteuid() == 0 ? "permissions do not bind root" : nullptr;
}

const char* ReadPermissionCannotBind()
{
    return PermissionsCannotBind();
}

const char* CAddressSpaceLimit::CannotBeSet()
{
    return nullptr;
}

CAddressSpaceLimit::CAddressSpaceLimit(std::uint64_t headroom)
{
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    m_saved[0] = saved.rlim_cur;
    m_saved[1] = saved.rlim_max;
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    // Only the soft limit changes: a process without privileges may raise it again as far as the
    // hard limit, and the destructor needs that.
    rlimit limit = saved;
    // The first number in statm is the address space in pages: 5000 pages of 4096 bytes plus a
    // headroom of 1000000 give 21480000. If it cannot be read, pages stays 0 and no limit is set.
    limit.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    m_active = pages > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
}

CAddressSpaceLimit::~CAddressSpaceLimit()
{
    const rlimit saved{static_cast<rlim_t>(m_saved[0]), static_cast<rlim_t>(m_saved[1])};
    setrlimit(RLIMIT_AS, &saved);
}

const char* CFileSizeLimit::CannotBeSet()
{
    return nullptr;
}

CFileSizeLimit::CFileSizeLimit(std::uint64_t bytes)
{
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    m_saved[0] = saved.rlim_cur;
    m_saved[1] = saved.rlim_max;
    // A write past the limit raises SIGXFSZ, which would end the process: ignored, the write
    // fails with EFBIG instead.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

CFileSizeLimit::~CFileSizeLimit()
{
    const rlimit saved{static_cast<rlim_t>(m_saved[0]), static_cast<rlim_t>(m_saved[1])};
    // The limit goes back before the signal's handler, or a write in between could still end the
    // process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, m_handler);
}

bool CompileLocale(const std::filesystem::path& folder, const std::string& language)
{
    const std::string target = (folder / (language + ".UTF-8")).string();
    const std::string command =
        "localedef -i " + language + " -f UTF-8 '" + target + "' >/dev/null 2>&1";
    (void)std::system(command.c_str()); // a warning status still leaves a usable locale
    setenv("LOCPATH", folder.string().c_str(), 1);
    return true;
}

void SetEnvironment(const char* name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

} // namespace testing_support
