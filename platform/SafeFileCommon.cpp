#include "platform/SafeFile.h"

#include <cstdint>
#include <random>
#include <system_error>

// What every system shares: the temporary name, and the order of flush, replace and clean-up.
namespace platform {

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

} // namespace

// A name beside the target that no one else picks: the target's name, a dot and random letters.
// Cut short (fitTarget), it is no longer than the target's own name, which the folder took: a
// legal name near the system's limit leaves no room for the letters behind it.
std::filesystem::path SafeFileWriter::TemporaryBeside(const std::filesystem::path& target,
                                                      unsigned attempt, bool fitTarget)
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
    if (!m_failed)
        m_error = std::string(what) + ": " + LastError();
    m_failed = true;
}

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

} // namespace platform
