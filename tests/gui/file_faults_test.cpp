// Files that go wrong under the Memory and SPI Flash Emulator pages: a folder chosen, a file
// that vanishes between the dialog and the read, one that cannot be read, a folder that is not
// there to save into. Each stops without sending or damaging anything.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "pages/SDRAMForm.h"
#include "pages/SPIFEmuForm.h"
#include "tests/support/PageFixture.h"

namespace {

// A chooser that lets a test act between the dialog closing and the page opening the file.
class CChooserThen final : public ui::IFileChooser {
public:
    CChooserThen(QString path, std::function<void()> then)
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
        return m_path.toStdU16String();
    }
    QString m_path;
    std::function<void()> m_then;
    ui::IFileChooser* m_previous;
};

struct Fault {
    const char* name;
    // Prepares the fault in the folder; returns the path the operator chooses and what runs
    // between the dialog and the read.
    std::function<std::pair<QString, std::function<void()>>(const QDir&)> make;
    bool needsNonRoot = false;
};

std::vector<Fault> OpenFaults()
{
    return {
        {"a folder",
         [](const QDir& dir) {
             dir.mkpath("chosen-folder");
             return std::make_pair(dir.filePath("chosen-folder"), std::function<void()>());
         }},
        {"a file that vanishes after the dialog",
         [](const QDir& dir) {
             const QString path = dir.filePath("vanishing.bin");
             QFile file(path);
             (void)file.open(QIODevice::WriteOnly);
             file.write("0123456789");
             file.close();
             return std::make_pair(path, std::function<void()>([path] { QFile::remove(path); }));
         }},
        {"a file without read permission",
         [](const QDir& dir) {
             const QString path = dir.filePath("locked.bin");
             QFile file(path);
             (void)file.open(QIODevice::WriteOnly);
             file.write("0123456789");
             file.close();
             QFile::setPermissions(path, QFileDevice::WriteOwner);
             return std::make_pair(path, std::function<void()>());
         },
         true},
    };
}

using MemoryFaults = testing_support::CPageFixture<pages::CSDRAMForm>;
using FlashFaults = testing_support::CPageFixture<pages::CSPIFEmuForm>;

} // namespace

TEST_F(MemoryFaults, RestoreFromAFileThatCannotBeOpenedSendsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Fault& fault : OpenFaults()) {
        if (fault.needsNonRoot && geteuid() == 0) {
            std::printf("note: '%s' not tried: permissions do not bind root\n", fault.name);
            continue;
        }
        SCOPED_TRACE(fault.name);
        auto [path, then] = fault.make(QDir(folder.path()));
        CChooserThen chooser(path, then);
        fake.calls.clear();
        messages.Clear();
        Click(pages::CSDRAMForm::kIdRestoreFromFile);
        EXPECT_EQ(chooser.shown, 1);
        EXPECT_EQ(fake.Count("PutBuffer"), 0);
        EXPECT_TRUE(messages.messages.empty());
    }
}

TEST_F(FlashFaults, LoadFromAFileThatCannotBeOpenedLeavesTheSizeAndSendsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Fault& fault : OpenFaults()) {
        if (fault.needsNonRoot && geteuid() == 0) {
            std::printf("note: '%s' not tried: permissions do not bind root\n", fault.name);
            continue;
        }
        SCOPED_TRACE(fault.name);
        page->SetDlgItemText(pages::CSPIFEmuForm::kIdImageSize, u"1234");
        auto [path, then] = fault.make(QDir(folder.path()));
        CChooserThen chooser(path, then);
        fake.calls.clear();
        messages.Clear();
        Click(pages::CSPIFEmuForm::kIdLoadFirmware);
        EXPECT_EQ(fake.Count("PutBuffer"), 0);
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_EQ(Text(pages::CSPIFEmuForm::kIdImageSize), "1234");
    }
}

TEST_F(MemoryFaults, DumpIntoAPlaceThatCannotBeWrittenKeepsWhatWasThere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir dir(folder.path());
    dir.mkpath("a-folder");
    fake.memory.assign(64, 0x5A);
    page->SetDlgItemText(pages::CSDRAMForm::kIdSize, u"64");

    // A path in a folder that is not there: nothing is created.
    {
        CChooserThen chooser(dir.filePath("missing/dump.bin"), {});
        Click(pages::CSDRAMForm::kIdDumpIntoFile);
        EXPECT_FALSE(QFile::exists(dir.filePath("missing/dump.bin")));
    }
    // A folder chosen as the file: the folder stays a folder with what it held.
    QFile inside(dir.filePath("a-folder/keep.txt"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("keep");
    inside.close();
    {
        CChooserThen chooser(dir.filePath("a-folder"), {});
        Click(pages::CSDRAMForm::kIdDumpIntoFile);
        EXPECT_TRUE(QFileInfo(dir.filePath("a-folder")).isDir());
        QFile kept(dir.filePath("a-folder/keep.txt"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "keep");
    }
    // Neither is reported as stored.
    for (const auto& m : messages.messages)
        EXPECT_NE(m.text, "Buffer stored into the file");
}
