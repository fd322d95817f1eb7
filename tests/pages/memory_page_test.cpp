/*
 * Drives the memory page by typing sizes and clicking its three buttons, with a fake adapter
 * supplying and receiving the bytes and scripted answers standing in for the file dialogs. Data
 * leaves the adapter through GetBuffer, towards the view or a file, and goes back from a file
 * through PutBuffer. A test prepares the fake, the dialog answers and its temporary folder first,
 * then clicks, then compares the recorded calls, dialog requests, message boxes, view text and
 * folder contents. Several tests put a dump on screen beforehand, so that a failed action can be
 * seen to leave it alone.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "pages/SDRAMForm.h"
#include "tests/support/Files.h"
#include "tests/support/PageFixture.h"
#include "tests/support/SystemFaults.h"

// The address-space limit below makes large allocations fail on purpose; under AddressSanitizer
// a failed allocation would end the process instead of returning null.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace {

using pages::CSDRAMForm;

using testing_support::CAddressSpaceLimit;
using testing_support::CFileSizeLimit;

// The test framework builds a new object for each test, so the page, the fake's memory, the dialog
// script and the temporary folder never carry over from one test to the next.
class MemoryPage : public testing_support::CPageFixture<CSDRAMForm> {
protected:
    void SetUp() override
    {
        CPageFixture::SetUp();
        // The product i * 7 repeats every 256 bytes once cut to a byte, so i / 256 is added to
        // make the blocks differ: byte 0 is 0x00 and byte 256 is 0x01. A read from the wrong block
        // would therefore show.
        for (int i = 0; i < 4096; ++i)
            fake.memory.push_back(static_cast<uint8_t>(i * 7 + i / 256));
    }

    std::u16string Path(const std::string& name) const { return m_dir.File(name); }
    const std::filesystem::path& Folder() const { return m_dir.Path(); }
    // Lists whatever the folder holds, so a temporary file left beside the target shows up too.
    // The names are sorted because directory_iterator gives no fixed order, and the tests compare
    // whole vectors.
    std::vector<std::string> DirEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Contents(const std::u16string& path)
    {
        return testing_support::Contents(std::filesystem::path(path));
    }
    // A failed assertion here returns from this helper only; the calling test is marked as failed
    // but runs on.
    static void Write(const std::u16string& path, const std::string& bytes)
    {
        ASSERT_TRUE(testing_support::WriteFile(std::filesystem::path(path), bytes));
    }
    // Gives the first count bytes of the fake's memory as the expected file content. The count
    // must not exceed fake.memory.size(), which is 4096 unless the test resizes it.
    std::string Memory(int count) const
    {
        return std::string(reinterpret_cast<const char*>(fake.memory.data()),
                           static_cast<std::size_t>(count));
    }
    static std::string Bytes(const std::vector<uint8_t>& data)
    {
        return std::string(data.begin(), data.end());
    }
    // This name hides the base class's ViewText, so the call has to be qualified; without that it
    // would not find the overload that takes a control id.
    std::u16string ViewText() const { return CPageFixture::ViewText(CSDRAMForm::kIdHexView); }
    std::vector<std::u16string> ViewLines() const { return testing_support::LinesOf(ViewText()); }
    // Returns one entry for each call of that name, in call order. Comparing with {1000} thus
    // checks two things at once: that there was a single call, and that it asked for 1000 bytes.
    std::vector<uint32_t> Counts(const std::string& call) const
    {
        std::vector<uint32_t> counts;
        for (const auto& c : fake.calls)
            if (c.name == call)
                counts.push_back(c.count);
        return counts;
    }

    // Each dialog takes the next entry of choices, where nullopt stands for a cancelled dialog,
    // and every request is kept in requests for checking.
    testing_support::CScriptedFileChooser files;

private:
    testing_support::CTempFolder m_dir;
};

} // namespace

TEST_F(MemoryPage, DumpsTheInitial1024BytesInto128Lines)
{
    Click(CSDRAMForm::kIdReadMem);
    EXPECT_EQ(Counts("GetBuffer"), std::vector<uint32_t>{1024});
    const std::vector<std::u16string> lines = ViewLines();
    ASSERT_EQ(lines.size(), 129u) << "128 full lines and the empty line behind the last";
    EXPECT_EQ(lines[0], u"00000000 : 00 07 0E 15 1C 23 2A 31\t.....#*1");
    EXPECT_TRUE(lines[127].starts_with(u"000003F8 : "));
    EXPECT_EQ(lines[128], u"");
    EXPECT_TRUE(Boxes().empty());
}

// Leading blanks and a plus sign are accepted and reading stops at the first character that is no
// decimal digit, so "0x20" gives 0 and "010" gives 10, not octal 8. A size of 0 still reaches
// GetBuffer. Twelve bytes fill one line of 8 and a second of 4, hence 2 lines.
TEST_F(MemoryPage, SizeTextIsReadAsADecimalByteCount)
{
    const struct {
        const char* typed;
        uint32_t count;
        int lines; // of the dump shown; 0: the earlier dump stays
    } cases[] = {
        {"12abc", 12, 2}, {"", 0, 0},     {"abc", 0, 0},
        {"  +7x", 7, 1},  {"0x20", 0, 0}, {"010", 10, 2},
    };
    for (const auto& c : cases) {
        // A dump of 24 bytes is 3 full lines and the empty one, a line count that none of the
        // cases expects, so a view that was not refreshed cannot pass for a new dump.
        Type(CSDRAMForm::kIdSize, "24");
        Click(CSDRAMForm::kIdReadMem);
        const std::u16string earlier = ViewText();
        fake.calls.clear();

        Type(CSDRAMForm::kIdSize, c.typed);
        Click(CSDRAMForm::kIdReadMem);
        EXPECT_EQ(Counts("GetBuffer"), std::vector<uint32_t>{c.count}) << c.typed;
        if (c.lines == 0)
            EXPECT_EQ(ViewText(), earlier) << c.typed << ": a read of no bytes leaves the dump";
        else
            EXPECT_EQ(ViewLines().size(), static_cast<std::size_t>(c.lines)) << c.typed;
        EXPECT_TRUE(Boxes().empty()) << c.typed;
    }
}

// The block is allocated before the adapter is asked, so these sizes must cause no GetBuffer call,
// no dialog and no message, for reading and saving alike.
TEST_F(MemoryPage, SizesThatCannotBeAllocatedStopWithoutAWord)
{
    if (const char* why = CAddressSpaceLimit::CannotBeSet())
        GTEST_SKIP() << why;
    // The first dump is made before the limit is set, since it needs memory of its own and gives
    // the view something to keep.
    Click(CSDRAMForm::kIdReadMem);
    const std::u16string earlier = ViewText();
    fake.calls.clear();

    const CAddressSpaceLimit limit(std::uint64_t{512} << 20);
    ASSERT_TRUE(limit.Active());
    // "-1" is 4 GiB - 1 bytes, the others clamp to 2 GiB - 1 and 2 GiB.
    for (const char* typed : {"-1", "99999999999", "-2147483648"}) {
        Type(CSDRAMForm::kIdSize, typed);
        Click(CSDRAMForm::kIdReadMem);
        Click(CSDRAMForm::kIdDumpIntoFile); // no save dialog may open
    }
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(files.requests.empty());
    EXPECT_EQ(ViewText(), earlier);
}

// The bytes are read into a block of the page's, and the view takes a copy of its own: when
// only the block can be had, the copy's failure goes the page's way for a failed action.
TEST_F(MemoryPage, AViewCopyThatCannotBeHadIsReportedAndTheDumpKept)
{
    if (const char* why = CAddressSpaceLimit::CannotBeSet())
        GTEST_SKIP() << why;
    Click(CSDRAMForm::kIdReadMem);
    const std::u16string earlier = ViewText();
    Type(CSDRAMForm::kIdSize, "150000000");
    {
        // One block of 150,000,000 bytes fits under the limit of 262,144,000, but a second of the
        // same size would bring the total to 300,000,000. The inner scope lifts the limit again
        // before the checks, which allocate too.
        const CAddressSpaceLimit limit(std::uint64_t{250} << 20);
        ASSERT_TRUE(limit.Active());
        Click(CSDRAMForm::kIdReadMem);
    }
    EXPECT_EQ(Counts("GetBuffer").back(), 150'000'000u) << "the page's own block was had";
    ASSERT_EQ(BoxTexts(), std::vector<std::u16string>{u"Out of memory."});
    EXPECT_EQ(Boxes()[0].icon, ui::Icon::Warning);
    EXPECT_EQ(ViewText(), earlier);
}

TEST_F(MemoryPage, ReadFailureSaysNotRespondingAndKeepsTheDump)
{
    Click(CSDRAMForm::kIdReadMem);
    const std::u16string earlier = ViewText();
    // Results of 2 and -1 count as failures just as 0 does, so testing the result for nonzero
    // would not be enough.
    for (int result : {0, 2, -1}) {
        messages.Clear();
        fake.getBufferResult = result;
        Click(CSDRAMForm::kIdReadMem);
        ExpectOneMessage("MERAKO not responding", "Error", ui::Icon::Warning);
        EXPECT_EQ(ViewText(), earlier) << result;
    }
}

// Here the transfer itself succeeds and only the view refuses the data. That is why the GetBuffer
// call is recorded with the full size, although the earlier dump stays and a message appears.
TEST_F(MemoryPage, ADumpBeyondTheViewsLimitIsReportedAndTheViewKept)
{
    Click(CSDRAMForm::kIdReadMem);
    const std::u16string earlier = ViewText();
    Type(CSDRAMForm::kIdSize, "178956971");
    Click(CSDRAMForm::kIdReadMem);
    EXPECT_EQ(Counts("GetBuffer").back(), 178'956'971u);
    ASSERT_EQ(BoxTexts(), std::vector<std::u16string>{u"Invalid argument."});
    EXPECT_EQ(Boxes()[0].icon, ui::Icon::Warning);
    EXPECT_EQ(ViewText(), earlier);
}

// Saving makes its own read with the typed size, so no dump has to be on screen first, and it
// leaves the view empty.
TEST_F(MemoryPage, DumpIntoFileSavesExactlyTheBytesRead)
{
    Type(CSDRAMForm::kIdSize, "1000");
    files.choices = {Path("dump.bin")};
    Click(CSDRAMForm::kIdDumpIntoFile);

    EXPECT_EQ(Counts("GetBuffer"), std::vector<uint32_t>{1000});
    ASSERT_EQ(files.requests.size(), 1u);
    const auto& request = files.requests[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.owner, page.get());
    EXPECT_EQ(request.options.filter, u"Binary files (*.bin)|*.bin|All Files (*.*)|*.*||");
    EXPECT_EQ(request.options.defaultExtension, u"bin");
    EXPECT_TRUE(request.options.promptOverwrite);

    EXPECT_EQ(Contents(Path("dump.bin")), Memory(1000)) << "no header, no trailer";
    ExpectOneMessage("Buffer stored into the file", "Info", ui::Icon::None);
    EXPECT_EQ(ViewText(), u"") << "saving does not show the dump";
}

// The earlier file is 5000 bytes long, so writing over its start without shortening it would leave
// 4984 old bytes behind the 16 new ones. The folder listing also shows that no helper file
// remains.
TEST_F(MemoryPage, SavingOverALongerFileLeavesOnlyTheNewBytes)
{
    Write(Path("dump.bin"), std::string(5000, '\xEE'));
    Type(CSDRAMForm::kIdSize, "16");
    files.choices = {Path("dump.bin")};
    Click(CSDRAMForm::kIdDumpIntoFile);
    EXPECT_EQ(Contents(Path("dump.bin")), Memory(16));
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"dump.bin"});
}

// Unlike the view, which ignores a read of no bytes, saving carries on with a count of 0: the file
// is created empty and success is reported.
TEST_F(MemoryPage, AnEmptySizeSavesAnEmptyFile)
{
    Type(CSDRAMForm::kIdSize, "");
    files.choices = {Path("empty.bin")};
    Click(CSDRAMForm::kIdDumpIntoFile);
    EXPECT_EQ(Counts("GetBuffer"), std::vector<uint32_t>{0});
    EXPECT_EQ(Contents(Path("empty.bin")), "");
    ExpectOneMessage("Buffer stored into the file", "Info", ui::Icon::None);
}

// The adapter is read before the dialog opens, so the operator is not asked for a file name when
// there is nothing to store.
TEST_F(MemoryPage, ReadFailureNeverOpensTheSaveDialog)
{
    fake.getBufferResult = 0;
    Click(CSDRAMForm::kIdDumpIntoFile); // the chooser fails the test if it is asked
    EXPECT_TRUE(files.requests.empty());
    ExpectOneMessage("MERAKO not responding", "Error", ui::Icon::Warning);
    EXPECT_TRUE(DirEntries().empty());
}

TEST_F(MemoryPage, CancelOrAFileThatCannotBeOpenedStopsWithoutAWord)
{
    // The first click gets the cancelled dialog and the second a path in a folder that does not
    // exist. Both requests are counted, which proves that the second click got as far as the
    // dialog.
    files.choices = {std::nullopt, Path("no-such-folder/dump.bin")};
    Click(CSDRAMForm::kIdDumpIntoFile);
    Click(CSDRAMForm::kIdDumpIntoFile);
    EXPECT_EQ(files.requests.size(), 2u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(DirEntries().empty());
}

TEST_F(MemoryPage, AWriteThatFailsPartWayLeavesTheEarlierFileAsItWas)
{
    if (const char* why = CFileSizeLimit::CannotBeSet())
        GTEST_SKIP() << why;
    const std::string earlier(100, 'E');
    Write(Path("dump.bin"), earlier);
    // The fake holds 4096 bytes by default, so its memory is enlarged to cover the whole
    // 65536-byte read.
    fake.memory.resize(65536, 0x5A);
    Type(CSDRAMForm::kIdSize, "65536");
    files.choices = {Path("dump.bin")};
    {
        // The limit lets 16384 of the 65536 bytes through, so the failure comes after writing has
        // begun. The 100 earlier bytes can only survive if the target is not touched until the new
        // data is complete.
        const CFileSizeLimit limit(16384);
        ASSERT_TRUE(limit.Active());
        Click(CSDRAMForm::kIdDumpIntoFile);
    }
    ExpectOneMessage("File size not match with data size", "Error", ui::Icon::Warning);
    EXPECT_EQ(Contents(Path("dump.bin")), earlier);
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"dump.bin"})
        << "no partial file is left behind";
}

TEST_F(MemoryPage, AWritableFileInAFolderThatRefusesNewFilesIsWrittenInPlace)
{
    // This returns instead of skipping, so a run where permissions have no effect counts as passed
    // and leaves just the printed note.
    if (const char* why = testing_support::PermissionsCannotBind()) {
        std::printf("note: not tried: %s\n", why);
        return;
    }
    Write(Path("dump.bin"), std::string(100, 'E'));
    // The folder takes no new file, so nothing can be written beside the target.
    namespace fs = std::filesystem;
    std::error_code error;
    // Without write permission on the folder no entry can be created in it, but the existing file
    // can still be opened for writing. The page has to fall back to that, and must also cut the
    // 100 old bytes down to 16.
    fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec, error);
    ASSERT_FALSE(error) << error.message();
    Type(CSDRAMForm::kIdSize, "16");
    files.choices = {Path("dump.bin")};
    Click(CSDRAMForm::kIdDumpIntoFile);
    // The permissions come back before the checks, so that the temporary folder can be emptied and
    // removed even if one of them fails.
    fs::permissions(Folder(), fs::perms::owner_all, error);

    ExpectOneMessage("Buffer stored into the file", "Info", ui::Icon::None);
    EXPECT_EQ(Contents(Path("dump.bin")), Memory(16));
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"dump.bin"});
}

TEST_F(MemoryPage, RestoreSendsTheWholeFileFollowedByZeroBytes)
{
    std::string bytes(3000, '\0');
    // The values run from 0x80 to 0xF0, so none is zero and data cannot be confused with the zero
    // bytes that follow it. The period of 113 does not divide power-of-two block sizes, so a lost
    // or repeated block would shift the pattern.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0x80 | (i % 113));
    Write(Path("image.bin"), bytes);
    Click(CSDRAMForm::kIdReadMem);
    const std::u16string dump = ViewText();
    // The size field must not limit a restore: 64 is typed, yet all 3000 bytes of the file are
    // sent and the field keeps its text.
    Type(CSDRAMForm::kIdSize, "64");

    files.choices = {Path("image.bin")};
    Click(CSDRAMForm::kIdRestoreFromFile);

    ASSERT_EQ(files.requests.size(), 1u);
    const auto& request = files.requests[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.owner, page.get());
    EXPECT_EQ(request.options.filter, u"All Files (*.*)|*.*||");
    EXPECT_EQ(request.options.defaultExtension, u"*");
    EXPECT_FALSE(request.options.promptOverwrite);

    ASSERT_EQ(fake.Count("PutBuffer"), 1);
    const auto& put = fake.calls.back();
    EXPECT_EQ(put.count, 3000u);
    EXPECT_EQ(Bytes(put.data), bytes);
    // The zero bytes lie behind the data in the block and are not part of the count, which stays
    // at 3000.
    EXPECT_TRUE(put.zeroTail);
    ExpectOneMessage("Buffer stored into the MERAKO", "Info", ui::Icon::None);
    EXPECT_EQ(Text(CSDRAMForm::kIdSize), u"64");
    EXPECT_EQ(ViewText(), dump);
}

// An empty file is not treated as a cancelled action: PutBuffer is called with a count of 0, its
// block still has the zero bytes, and success is reported.
TEST_F(MemoryPage, RestoringAnEmptyFileStillCallsPutBufferWithZero)
{
    Write(Path("empty.bin"), {});
    files.choices = {Path("empty.bin")};
    Click(CSDRAMForm::kIdRestoreFromFile);
    EXPECT_EQ(Counts("PutBuffer"), std::vector<uint32_t>{0});
    EXPECT_TRUE(fake.calls.back().zeroTail);
    ExpectOneMessage("Buffer stored into the MERAKO", "Info", ui::Icon::None);
}

TEST_F(MemoryPage, AFailedTransferSaysNotResponding)
{
    Write(Path("image.bin"), "abc");
    for (int result : {0, 2, -1}) {
        // Messages are cleared on each pass because ExpectOneMessage would otherwise also meet the
        // box from the pass before.
        messages.Clear();
        fake.putBufferResult = result;
        files.choices = {Path("image.bin")};
        Click(CSDRAMForm::kIdRestoreFromFile);
        ExpectOneMessage("MERAKO not responding", "Error", ui::Icon::Warning);
    }
}

TEST_F(MemoryPage, RestoreCancelledOrFromAMissingFileDoesNothing)
{
    files.choices = {std::nullopt, Path("missing.bin")};
    Click(CSDRAMForm::kIdRestoreFromFile);
    Click(CSDRAMForm::kIdRestoreFromFile);
    EXPECT_EQ(files.requests.size(), 2u);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MemoryPage, FilesTooLongForA32BitCountAreNeverSent)
{
    // Sparse files: their length costs no disk space and nothing of them is read.
    const struct {
        uint64_t length;
        bool reported; // false: stopped without a word, as for a block that cannot be had
    } cases[] = {
        {uint64_t{1} << 32, true}, {(uint64_t{1} << 32) + 1, true}, {(uint64_t{1} << 33) + 5, true},
        {4'294'967'295, false},    {4'294'967'168, false},
    };
    for (const auto& c : cases) {
        messages.Clear();
        // Writing the file empty first makes each pass stretch it from nothing, so no length
        // depends on the one before.
        Write(Path("large.bin"), "");
        std::error_code error;
        std::filesystem::resize_file(std::filesystem::path(Path("large.bin")), c.length, error);
        ASSERT_FALSE(error) << error.message();
        files.choices = {Path("large.bin")};
        Click(CSDRAMForm::kIdRestoreFromFile);
        if (c.reported)
            ExpectOneMessage("File size not match with data size", "Error", ui::Icon::Warning);
        else
            EXPECT_TRUE(Boxes().empty()) << c.length;
    }
    EXPECT_EQ(fake.Count("PutBuffer"), 0);
}

TEST_F(MemoryPage, AFileShorterThanItsSizeIsReportedAndNotSent)
{
    // A sysfs attribute reports a size of a whole page but reads much less.
    const std::filesystem::path path = "/sys/devices/system/cpu/online";
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // The test only means something where the reported size is larger than what can really be
    // read, so this is measured first and the test is skipped elsewhere.
    if (error || size <= Contents(path.u16string()).size())
        GTEST_SKIP() << "no file here that reads shorter than its size";
    files.choices = {path.u16string()};
    Click(CSDRAMForm::kIdRestoreFromFile);
    ExpectOneMessage("File size not match with data size", "Error", ui::Icon::Warning);
    EXPECT_EQ(fake.Count("PutBuffer"), 0);
}

TEST_F(MemoryPage, ADumpSavedAndRestoredSendsBackTheSameBytes)
{
    Type(CSDRAMForm::kIdSize, "777");
    files.choices = {Path("round.bin")};
    Click(CSDRAMForm::kIdDumpIntoFile);
    const std::string saved = Memory(777);
    // Wiping the fake's memory after taking the expected copy makes sure that the bytes sent back
    // can only come from the file.
    std::fill(fake.memory.begin(), fake.memory.end(), uint8_t{0});

    files.choices = {Path("round.bin")};
    Click(CSDRAMForm::kIdRestoreFromFile);
    ASSERT_EQ(fake.Count("PutBuffer"), 1);
    const auto& put = fake.calls.back();
    EXPECT_EQ(Bytes(put.data), saved);
}
