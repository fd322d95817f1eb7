/*
 * Gives a test a folder of its own on disk and reads and writes whole files. The constructor
 * claims a new directory and keeps its path, from which the destructor later deletes the tree.
 * Both file helpers work in binary, so line ends pass through unchanged on Windows too.
 */
#include "tests/support/Files.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace testing_support {

CTempFolder::CTempFolder()
{
    // A random name: several test processes make their folders at the same time.
    std::random_device entropy;
    std::mt19937_64 random(
        entropy() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            std::filesystem::temp_directory_path() / ("merako-test-" + std::to_string(random()));
        std::error_code error;
        // True only when this call made the directory: a name already taken gives false and the
        // next random one is tried, so no two processes share a folder.
        if (std::filesystem::create_directory(candidate, error)) {
            m_path = candidate;
            return;
        }
    }
    throw std::filesystem::filesystem_error("no temporary folder",
                                            std::make_error_code(std::errc::file_exists));
}

CTempFolder::~CTempFolder()
{
    // Errors land here instead of being thrown out of a destructor. A folder gets its rights back
    // before the walk steps into it.
    std::error_code error;
    // A test may have taken its own rights away from a file or a folder inside: give them back.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(m_path, error);
}

std::string Contents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a disk error that shows up only then still turns the result
    // false.
    file.close();
    return static_cast<bool>(file);
}

} // namespace testing_support
