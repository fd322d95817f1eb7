/*
 * Tests reading device memory into the hex view, saving it to a file and sending a file back, with
 * a fake device, real files in a temporary folder and a scripted file chooser. Reading and saving
 * start with GetBuffer, and the save dialog follows a good read; restoring asks for a file first
 * and ends in PutBuffer. Two guards lower process limits to force failures in allocation and
 * writing, and they must go out of scope before other work needs the resources. The tests check
 * the recorded calls, the messages and the files left on disk together.
 */
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#include "pages/SDRAMForm.h"
#include "tests/support/PageFixture.h"

// The address-space limit below makes large allocations fail on purpose; under AddressSanitizer
// a failed allocation would end the process instead of returning null.
extern "C" const char* __asan_default_options()
{
    // The sanitizer's runtime calls this by its exact C name at start-up, so the option cannot be
    // set later from within a test.
    return "allocator_may_return_null=1";
}

namespace {

using pages::CSDRAMForm;

// While it lives, no allocation of more than about headroom bytes can succeed.
class CAddressSpaceLimit {
public:
    // RLIMIT_AS counts the whole address space, not just new blocks, so the limit is the present
    // size plus headroom. The first number in statm is that size in pages: 100,000 pages of 4096
    // bytes and 512 MiB of headroom give 409,600,000 + 536,870,912 bytes. Just the soft limit is
    // lowered, so the destructor may raise it again. If statm cannot be read, pages stays 0 and
    // Active() is false.
    explicit CAddressSpaceLimit(rlim_t headroom)
    {
        getrlimit(RLIMIT_AS, &m_saved);
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        rlimit limit = m_saved;
        limit.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
        m_active = pages > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~CAddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_saved); }
    bool Active() const { return m_active; }

private:
    rlimit m_saved{};
    bool m_active = false;
};

// While it lives, a file cannot grow beyond bytes: a write past that fails with EFBIG instead
// of raising SIGXFSZ.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Ignored before the limit is set: by default SIGXFSZ ends the process, and the write
        // would never get to return its error.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~CFileSizeLimit()
    {
        // The limit is lifted before the old handler returns, so no write can meet the limit with
        // the signal live.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    bool Active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_active = false;
};

// Adds a temporary folder, a scripted chooser and known device memory to the page fixture. The
// helpers read files and records back in a form that keeps "missing" apart from "empty" and "not
// called" apart from "called with zero".
class MemoryPage : public testing_support::CPageFixture<CSDRAMForm> {
protected:
    void SetUp() override
    {
        CPageFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The i / 256 term shifts the pattern by one in each 256-byte block, so a read from the
        // wrong block is noticed: byte 0 is 0x00, byte 256 is (1792 + 1) mod 256 = 0x01. Bytes 0
        // to 7 are 00 07 0E 15 1C 23 2A 31.
        for (int i = 0; i < 4096; ++i)
            fake.memory.push_back(static_cast<uint8_t>(i * 7 + i / 256));
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Folder() const { return m_dir.path(); }
    QStringList DirEntries() const
    {
        // Hidden files are listed too, so that a leftover temporary file with a leading dot is
        // seen.
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    }
    static QByteArray Contents(const QString& path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened from passing as an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Returns a copy, which stays as it is when the fake's memory changes later. count must not
    // exceed the size of that memory.
    QByteArray Memory(int count) const
    {
        return QByteArray(reinterpret_cast<const char*>(fake.memory.data()), count);
    }
    QString ViewText() const { return View(CSDRAMForm::kIdHexView).Text(); }
    void ExpectOneMessage(const QString& text, const QString& title, ui::Icon icon)
    {
        // Stops here unless there is exactly one message, as the lines below index the first. A
        // failed ASSERT leaves this helper, not the calling test.
        ASSERT_EQ(messages.Texts(), std::vector<QString>{text});
        EXPECT_EQ(messages.messages[0].title, title);
        EXPECT_EQ(messages.messages[0].icon, icon);
        EXPECT_EQ(messages.messages[0].owner, page.get());
    }
    // Gives the counts in call order. An empty list means that the call was never made, {0} that
    // it was made for no bytes.
    std::vector<uint32_t> Counts(const std::string& call) const
    {
        std::vector<uint32_t> counts;
        for (const auto& c : fake.calls)
            if (c.name == call)
                counts.push_back(c.count);
        return counts;
    }

    // Hands out choices in order, one per dialog, with nullopt standing for Cancel, and records
    // the requests. A dialog without a prepared choice fails the test.
    testing_support::CScriptedFileChooser files;

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(MemoryPage, DumpsTheInitial1024BytesInto128Lines)
{
    Click(CSDRAMForm::kIdReadMem);
    EXPECT_EQ(Counts("GetBuffer"), std::vector<uint32_t>{1024});
    const views::CHEXEdit& view = View(CSDRAMForm::kIdHexView);
    ASSERT_EQ(view.LineCount(), 129) << "128 full lines and the empty line behind the last";
    EXPECT_EQ(view.LineText(0), "00000000 : 00 07 0E 15 1C 23 2A 31\t.....#*1");
    EXPECT_TRUE(view.LineText(127).startsWith("000003F8 : "));
    EXPECT_EQ(view.LineText(128), "");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MemoryPage, SizeTextIsReadAsADecimalByteCount)
{
    // Leading blanks and a plus sign are skipped and reading stops at the first non-digit: "0x20"
    // gives 0, and "010" gives 10, not octal 8. Text without a number still leads to a GetBuffer
    // call, with count 0.
    const struct {
        const char* typed;
        uint32_t count;
        int lines; // of the dump shown; 0: the earlier dump stays
    } cases[] = {
        {"12abc", 12, 2}, {"", 0, 0},     {"abc", 0, 0},
        {"  +7x", 7, 1},  {"0x20", 0, 0}, {"010", 10, 2},
    };
    for (const auto& c : cases) {
        // 24 bytes make three full lines and an empty one. No case expects 4 lines, so a dump left
        // standing cannot pass for a new one.
        Type(CSDRAMForm::kIdSize, "24");
        Click(CSDRAMForm::kIdReadMem);
        const QString earlier = ViewText();
        fake.calls.clear();

        Type(CSDRAMForm::kIdSize, c.typed);
        Click(CSDRAMForm::kIdReadMem);
        EXPECT_EQ(Counts("GetBuffer"), std::vector<uint32_t>{c.count}) << c.typed;
        if (c.lines == 0)
            EXPECT_EQ(ViewText(), earlier) << c.typed << ": a read of no bytes leaves the dump";
        else
            EXPECT_EQ(View(CSDRAMForm::kIdHexView).LineCount(), c.lines) << c.typed;
        EXPECT_TRUE(messages.messages.empty()) << c.typed;
    }
}

TEST_F(MemoryPage, SizesThatCannotBeAllocatedStopWithoutAWord)
{
    Click(CSDRAMForm::kIdReadMem);
    const QString earlier = ViewText();
    fake.calls.clear();

    // The smallest size tried, 2 GiB - 1, is well over the 512 MiB left, so the page's block
    // cannot be had and GetBuffer is not reached.
    const CAddressSpaceLimit limit(rlim_t{512} << 20);
    ASSERT_TRUE(limit.Active());
    // "-1" is 4 GiB - 1 bytes, the others clamp to 2 GiB - 1 and 2 GiB.
    for (const char* typed : {"-1", "99999999999", "-2147483648"}) {
        Type(CSDRAMForm::kIdSize, typed);
        Click(CSDRAMForm::kIdReadMem);
        Click(CSDRAMForm::kIdDumpIntoFile); // no save dialog may open
    }
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(files.requests.empty());
    EXPECT_EQ(ViewText(), earlier);
}

// The bytes are read into a block of the page's, and the view takes a copy of its own: when
// only the block can be had, the copy's failure goes the page's way for a failed action.
TEST_F(MemoryPage, AViewCopyThatCannotBeHadIsReportedAndTheDumpKept)
{
    Click(CSDRAMForm::kIdReadMem);
    const QString earlier = ViewText();
    Type(CSDRAMForm::kIdSize, "150000000");
    {
        // 250 MiB is 262,144,000 bytes: room for one block of 150,000,000 but not for two, which
        // take 300,000,000. The scope ends the limit before the checks, which allocate memory
        // themselves.
        const CAddressSpaceLimit limit(rlim_t{250} << 20);
        ASSERT_TRUE(limit.Active());
        Click(CSDRAMForm::kIdReadMem);
    }
    EXPECT_EQ(Counts("GetBuffer").back(), 150'000'000u) << "the page's own block was had";
    ASSERT_EQ(messages.Texts(), std::vector<QString>{"Out of memory."});
    EXPECT_EQ(messages.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(ViewText(), earlier);
}

TEST_F(MemoryPage, ReadFailureSaysNotRespondingAndKeepsTheDump)
{
    Click(CSDRAMForm::kIdReadMem);
    const QString earlier = ViewText();
    // Anything but the success value counts as failure, so a non-zero result such as 2 or -1 must
    // not pass as a good read.
    for (int result : {0, 2, -1}) {
        messages.Clear();
        fake.getBufferResult = result;
        Click(CSDRAMForm::kIdReadMem);
        ExpectOneMessage("MERAKO not responding", "Error", ui::Icon::Warning);
        EXPECT_EQ(ViewText(), earlier) << result;
    }
}

TEST_F(MemoryPage, ADumpBeyondTheViewsLimitIsReportedAndTheViewKept)
{
    Click(CSDRAMForm::kIdReadMem);
    const QString earlier = ViewText();
    // The view throws std::invalid_argument for a count over its limit. The page has read the
    // bytes by then, so GetBuffer is on record, and the exception ends as a message.
    Type(CSDRAMForm::kIdSize, "178956971");
    Click(CSDRAMForm::kIdReadMem);
    EXPECT_EQ(Counts("GetBuffer").back(), 178'956'971u);
    ASSERT_EQ(messages.Texts(), std::vector<QString>{"Invalid argument."});
    EXPECT_EQ(messages.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(ViewText(), earlier);
}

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
    EXPECT_EQ(request.options.filter, "Binary files (*.bin)|*.bin|All Files (*.*)|*.*||");
    EXPECT_EQ(request.options.defaultExtension, "bin");
    EXPECT_TRUE(request.options.promptOverwrite);

    EXPECT_EQ(Contents(Path("dump.bin")), Memory(1000)) << "no header, no trailer";
    ExpectOneMessage("Buffer stored into the file", "Info", ui::Icon::None);
    EXPECT_EQ(ViewText(), "") << "saving does not show the dump";
}

TEST_F(MemoryPage, SavingOverALongerFileLeavesOnlyTheNewBytes)
{
    Write(Path("dump.bin"), QByteArray(5000, '\xEE'));
    Type(CSDRAMForm::kIdSize, "16");
    files.choices = {Path("dump.bin")};
    Click(CSDRAMForm::kIdDumpIntoFile);
    EXPECT_EQ(Contents(Path("dump.bin")), Memory(16));
    EXPECT_EQ(DirEntries(), QStringList{"dump.bin"});
}

TEST_F(MemoryPage, AnEmptySizeSavesAnEmptyFile)
{
    // An empty field means count 0, which is not an error: the dialog still opens and a file of no
    // bytes is created.
    Type(CSDRAMForm::kIdSize, "");
    files.choices = {Path("empty.bin")};
    Click(CSDRAMForm::kIdDumpIntoFile);
    EXPECT_EQ(Counts("GetBuffer"), std::vector<uint32_t>{0});
    EXPECT_EQ(Contents(Path("empty.bin")), QByteArray());
    ExpectOneMessage("Buffer stored into the file", "Info", ui::Icon::None);
}

TEST_F(MemoryPage, ReadFailureNeverOpensTheSaveDialog)
{
    fake.getBufferResult = 0;
    Click(CSDRAMForm::kIdDumpIntoFile); // the chooser fails the test if it is asked
    EXPECT_TRUE(files.requests.empty());
    ExpectOneMessage("MERAKO not responding", "Error", ui::Icon::Warning);
    EXPECT_TRUE(DirEntries().isEmpty());
}

TEST_F(MemoryPage, CancelOrAFileThatCannotBeOpenedStopsWithoutAWord)
{
    files.choices = {std::nullopt, Path("no-such-folder/dump.bin")};
    Click(CSDRAMForm::kIdDumpIntoFile);
    Click(CSDRAMForm::kIdDumpIntoFile);
    EXPECT_EQ(files.requests.size(), 2u);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(DirEntries().isEmpty());
}

TEST_F(MemoryPage, AWriteThatFailsPartWayLeavesTheEarlierFileAsItWas)
{
    const QByteArray earlier(100, 'E');
    Write(Path("dump.bin"), earlier);
    fake.memory.resize(65536, 0x5A);
    Type(CSDRAMForm::kIdSize, "65536");
    files.choices = {Path("dump.bin")};
    {
        // The limit of 16,384 bytes lets the 65,536 byte write start but not finish. The earlier
        // 100 bytes can survive this just when the target is not truncated before the new data is
        // complete.
        const CFileSizeLimit limit(16384);
        ASSERT_TRUE(limit.Active());
        Click(CSDRAMForm::kIdDumpIntoFile);
    }
    ExpectOneMessage("File size not match with data size", "Error", ui::Icon::Warning);
    EXPECT_EQ(Contents(Path("dump.bin")), earlier);
    EXPECT_EQ(DirEntries(), QStringList{"dump.bin"}) << "no partial file is left behind";
}

TEST_F(MemoryPage, AWritableFileInAFolderThatRefusesNewFilesIsWrittenInPlace)
{
    if (geteuid() == 0) {
        std::printf("note: not tried: permissions do not bind root\n");
        return;
    }
    Write(Path("dump.bin"), QByteArray(100, 'E'));
    // The folder takes no new file, so nothing can be written beside the target.
    ASSERT_TRUE(QFile::setPermissions(Folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    Type(CSDRAMForm::kIdSize, "16");
    files.choices = {Path("dump.bin")};
    Click(CSDRAMForm::kIdDumpIntoFile);
    // Write permission comes back before the checks, so that the temporary folder can be emptied
    // at the end whatever they find.
    QFile::setPermissions(Folder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    ExpectOneMessage("Buffer stored into the file", "Info", ui::Icon::None);
    EXPECT_EQ(Contents(Path("dump.bin")), Memory(16));
    EXPECT_EQ(DirEntries(), QStringList{"dump.bin"});
}

TEST_F(MemoryPage, RestoreSendsTheWholeFileFollowedByZeroBytes)
{
    // i % 113 runs from 0 to 112, so the bytes lie between 0x80 and 0xF0. None is zero, which
    // keeps the data distinct from the zero bytes behind it, and the high bit shows up any
    // mishandling of signed characters.
    QByteArray bytes(3000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0x80 | (i % 113));
    Write(Path("image.bin"), bytes);
    Click(CSDRAMForm::kIdReadMem);
    const QString dump = ViewText();
    Type(CSDRAMForm::kIdSize, "64");

    files.choices = {Path("image.bin")};
    Click(CSDRAMForm::kIdRestoreFromFile);

    ASSERT_EQ(files.requests.size(), 1u);
    const auto& request = files.requests[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.owner, page.get());
    EXPECT_EQ(request.options.filter, "All Files (*.*)|*.*||");
    EXPECT_EQ(request.options.defaultExtension, "*");
    EXPECT_FALSE(request.options.promptOverwrite);

    ASSERT_EQ(fake.Count("PutBuffer"), 1);
    const auto& put = fake.calls.back();
    // The count covers the file's bytes alone; the zeros behind them are not part of it. The 64 in
    // the size field has no say in a restore and is not updated by it.
    EXPECT_EQ(put.count, 3000u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(put.data.data()), put.data.size()), bytes);
    EXPECT_TRUE(put.zeroTail);
    ExpectOneMessage("Buffer stored into the MERAKO", "Info", ui::Icon::None);
    EXPECT_EQ(Text(CSDRAMForm::kIdSize), "64");
    EXPECT_EQ(ViewText(), dump);
}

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
        messages.Clear();
        fake.putBufferResult = result;
        // Set again in each round, since a dialog uses up its choice.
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
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MemoryPage, FilesTooLongForA32BitCountAreNeverSent)
{
    // Sparse files: their length costs no disk space and nothing of them is read.
    const struct {
        // Cut to 32 bits, the first three lengths would become 0, 1 and 5 and pass for tiny files,
        // so the length has to be checked before it is narrowed. The last two, 2^32 - 1 and 2^32 -
        // 128, do fit a 32-bit count, but the block also needs room for zero bytes behind the
        // data: one byte more would already wrap the first to 0.
        qint64 length;
        bool reported; // false: stopped without a word, as for a block that cannot be had
    } cases[] = {
        {qint64{1} << 32, true}, {(qint64{1} << 32) + 1, true}, {(qint64{1} << 33) + 5, true},
        {4'294'967'295, false},  {4'294'967'168, false},
    };
    for (const auto& c : cases) {
        messages.Clear();
        QFile file(Path("large.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.length));
        file.close();
        files.choices = {Path("large.bin")};
        Click(CSDRAMForm::kIdRestoreFromFile);
        if (c.reported)
            ExpectOneMessage("File size not match with data size", "Error", ui::Icon::Warning);
        else
            EXPECT_TRUE(messages.messages.empty()) << c.length;
    }
    EXPECT_EQ(fake.Count("PutBuffer"), 0);
}

TEST_F(MemoryPage, AFileShorterThanItsSizeIsReportedAndNotSent)
{
    // A sysfs attribute reports a size of a whole page but reads much less.
    const QString path = "/sys/devices/system/cpu/online";
    QFile probe(path);
    // The case needs a file that really reads shorter than its stated size; elsewhere the test
    // would prove nothing and is skipped.
    if (!probe.open(QIODevice::ReadOnly) || probe.size() <= probe.readAll().size())
        GTEST_SKIP() << "no file here that reads shorter than its size";
    files.choices = {path};
    Click(CSDRAMForm::kIdRestoreFromFile);
    ExpectOneMessage("File size not match with data size", "Error", ui::Icon::Warning);
    EXPECT_EQ(fake.Count("PutBuffer"), 0);
}

TEST_F(MemoryPage, ADumpSavedAndRestoredSendsBackTheSameBytes)
{
    Type(CSDRAMForm::kIdSize, "777");
    files.choices = {Path("round.bin")};
    Click(CSDRAMForm::kIdDumpIntoFile);
    const QByteArray saved = Memory(777);
    // With the device memory wiped after the copy was taken, the bytes sent below can come from
    // nowhere but the file.
    std::fill(fake.memory.begin(), fake.memory.end(), uint8_t{0});

    files.choices = {Path("round.bin")};
    Click(CSDRAMForm::kIdRestoreFromFile);
    ASSERT_EQ(fake.Count("PutBuffer"), 1);
    const auto& put = fake.calls.back();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(put.data.data()), put.data.size()), saved);
}
