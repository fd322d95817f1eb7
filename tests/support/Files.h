#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A fresh folder of its own under the system's temporary folder, removed with all it holds.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // A name inside the folder, as a file chooser gives it.
    std::u16string File(const std::string& name) const { return (m_path / name).u16string(); }

private:
    std::filesystem::path m_path;
};

// A file's whole contents, or "<missing>" when it cannot be read.
std::string Contents(const std::filesystem::path& path);
// Writes bytes as the whole file; false when that failed.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace testing_support
