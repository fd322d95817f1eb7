/*
 * Answers that Windows can make none of these faults: each check returns a reason to skip, and the
 * limit objects change nothing, so Active() stays false. Only SetEnvironment has an effect.
 */
#include "tests/support/SystemFaults.h"

#include <cstdlib>

namespace testing_support {

const char* PermissionsCannotBind()
{
    return "a read-only Windows folder still takes new files";
}

const char* ReadPermissionCannotBind()
{
    // std::filesystem maps only the write bit onto the read-only attribute.
    return "Windows files have no read permission bit";
}

const char* CAddressSpaceLimit::CannotBeSet()
{
    return "a Windows process cannot limit its own address space";
}

CAddressSpaceLimit::CAddressSpaceLimit(std::uint64_t)
{
}

CAddressSpaceLimit::~CAddressSpaceLimit()
{
}

const char* CFileSizeLimit::CannotBeSet()
{
    return "Windows has no limit on the size of the files a process writes";
}

CFileSizeLimit::CFileSizeLimit(std::uint64_t)
{
}

CFileSizeLimit::~CFileSizeLimit()
{
}

bool CompileLocale(const std::filesystem::path&, const std::string&)
{
    return false;
}

void SetEnvironment(const char* name, const std::optional<std::string>& value)
{
    // _putenv_s removes the variable when the value is empty, so nullopt and an empty string do
    // the same here.
    _putenv_s(name, value ? value->c_str() : "");
}

} // namespace testing_support
