// Files that go wrong under the Memory and SPI Flash Emulator pages: a folder chosen, a file
// that vanishes between the dialog and the read, one that cannot be read, a folder that is not
// there to save into. Each stops without sending or damaging anything.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "pages/SDRAMForm.h"
#include "pages/SPIFEmuForm.h"
#include "tests/support/Files.h"
#include "tests/support/PageFixture.h"
#include "tests/support/SystemFaults.h"

namespace {

namespace fs = std::filesystem;

// A chooser that lets a test act between the dialog closing and the page opening the file.
class CChooserThen final : public ui::IFileChooser {
public:
    CChooserThen(fs::path path, std::function<void()> then)
        : m_path(std::move(path)), m_then(std::move(then))
    {
        m_previous = ui::SetFileChooser(this);
    }
    ~CChooserThen() override { ui::SetFileChooser(m_previous); }
    std::optional<std::u16string> ChooseSave(ui::Owner, const ui::FileDialogOptions&) override
    {
        return Choose();
    }
    std::optional<std::u16string> ChooseOpen(ui::Owner, const ui::FileDialogOptions&) override
    {
        return Choose();
    }
    int shown = 0;

private:
    std::optional<std::u16string> Choose()
    {
        ++shown;
        if (m_then)
            m_then();
        return m_path.u16string();
    }
    fs::path m_path;
    std::function<void()> m_then;
    ui::IFileChooser* m_previous;
};

struct Fault {
    const char* name;
    // Prepares the fault in the folder; returns the path the operator chooses and what runs
    // between the dialog and the read.
    std::function<std::pair<fs::path, std::function<void()>>(const fs::path&)> make;
    bool needsReadPermission = false;
};

std::vector<Fault> OpenFaults()
{
    return {
        {"a folder",
         [](const fs::path& dir) {
             fs::create_directories(dir / "chosen-folder");
             return std::make_pair(dir / "chosen-folder", std::function<void()>());
         }},
        {"a file that vanishes after the dialog",
         [](const fs::path& dir) {
             const fs::path path = dir / "vanishing.bin";
             (void)testing_support::WriteFile(path, "0123456789");
             return std::make_pair(path, std::function<void()>([path] {
                                       std::error_code error;
                                       fs::remove(path, error);
                                   }));
         }},
        {"a file without read permission",
         [](const fs::path& dir) {
             const fs::path path = dir / "locked.bin";
             (void)testing_support::WriteFile(path, "0123456789");
             fs::permissions(path, fs::perms::owner_write);
             return std::make_pair(path, std::function<void()>());
         },
         true},
    };
}

// False, with a note, for a fault this system cannot make.
bool Tried(const Fault& fault)
{
    if (fault.needsReadPermission && testing_support::ReadPermissionCannotBind()) {
        std::printf("note: '%s' not tried: %s\n", fault.name,
                    testing_support::ReadPermissionCannotBind());
        return false;
    }
    return true;
}

using MemoryFaults = testing_support::CPageFixture<pages::CSDRAMForm>;
using FlashFaults = testing_support::CPageFixture<pages::CSPIFEmuForm>;

} // namespace

TEST_F(MemoryFaults, RestoreFromAFileThatCannotBeOpenedSendsNothing)
{
    testing_support::CTempFolder folder;
    for (const Fault& fault : OpenFaults()) {
        if (!Tried(fault))
            continue;
        SCOPED_TRACE(fault.name);
        auto [path, then] = fault.make(folder.Path());
        CChooserThen chooser(path, then);
        Reset();
        Click(pages::CSDRAMForm::kIdRestoreFromFile);
        EXPECT_EQ(chooser.shown, 1);
        EXPECT_EQ(fake.Count("PutBuffer"), 0);
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(FlashFaults, LoadFromAFileThatCannotBeOpenedLeavesTheSizeAndSendsNothing)
{
    testing_support::CTempFolder folder;
    for (const Fault& fault : OpenFaults()) {
        if (!Tried(fault))
            continue;
        SCOPED_TRACE(fault.name);
        page->Window().SetText(pages::CSPIFEmuForm::kIdImageSize, u"1234");
        auto [path, then] = fault.make(folder.Path());
        CChooserThen chooser(path, then);
        Reset();
        Click(pages::CSPIFEmuForm::kIdLoadFirmware);
        EXPECT_EQ(fake.Count("PutBuffer"), 0);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(Text(pages::CSPIFEmuForm::kIdImageSize), u"1234");
    }
}

TEST_F(MemoryFaults, DumpIntoAPlaceThatCannotBeWrittenKeepsWhatWasThere)
{
    testing_support::CTempFolder folder;
    const fs::path& dir = folder.Path();
    fs::create_directories(dir / "a-folder");
    fake.memory.assign(64, 0x5A);
    page->Window().SetText(pages::CSDRAMForm::kIdSize, u"64");

    // A path in a folder that is not there: nothing is created.
    {
        CChooserThen chooser(dir / "missing" / "dump.bin", {});
        Click(pages::CSDRAMForm::kIdDumpIntoFile);
        EXPECT_FALSE(fs::exists(dir / "missing" / "dump.bin"));
    }
    // A folder chosen as the file: the folder stays a folder with what it held.
    ASSERT_TRUE(testing_support::WriteFile(dir / "a-folder" / "keep.txt", "keep"));
    {
        CChooserThen chooser(dir / "a-folder", {});
        Click(pages::CSDRAMForm::kIdDumpIntoFile);
        EXPECT_TRUE(fs::is_directory(dir / "a-folder"));
        EXPECT_EQ(testing_support::Contents(dir / "a-folder" / "keep.txt"), "keep");
    }
    // Neither is reported as stored.
    for (const auto& m : Boxes())
        EXPECT_NE(m.text, u"Buffer stored into the file");
}
