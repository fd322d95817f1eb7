// The operating-system layer through its neutral headers: the same expectations hold on every
// system, so this file runs unchanged on POSIX and under Windows.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

#include "platform/Files.h"
#include "platform/LargePages.h"
#include "platform/SafeFile.h"
#include "platform/SystemText.h"

namespace {

namespace fs = std::filesystem;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A fresh folder for one test, removed with what it holds.
class Folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock's count gives each test a folder name of its own.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_path = fs::temp_directory_path() / ("merako-platform-" + std::to_string(stamp));
        // create_directory returns false for a folder that already exists, so a test stops rather
        // than start among another's files; the tests below count the entries.
        ASSERT_TRUE(fs::create_directory(m_path));
    }
    void TearDown() override
    {
        // With an error code, a file that cannot be removed does not throw out of the teardown.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

    static std::string Contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // The marker keeps a file that cannot be opened apart from an empty one, which gives "".
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
    }
    static void Write(const fs::path& path, const std::string& bytes)
    {
        // The temporary stream is closed at the end of the statement, so the bytes can be read
        // back at once. Binary mode keeps "\n" a single byte on every system.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path m_path;
};

TEST(LargePages, BlocksOfEverySizeHoldEveryByteTheyWereAskedFor)
{
    // Below and above the size that goes on large pages, and one not a multiple of a page.
    for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{8} << 20,
                                   (std::size_t{12} << 20) + 12345}) {
        platform::LargeBlock block = platform::AllocateBytes(size);
        ASSERT_NE(block, nullptr) << size;
        // A step just under 4096 touches each 4 KiB page and changes the byte from step to step:
        // offsets 0, 4093 and 8186 get 0x00, 0xFD and 0xFA.
        for (std::size_t i = 0; i < size; i += 4093)
            block[i] = static_cast<std::uint8_t>(i);
        block[size - 1] = 0xA5;
        // Leaves out the last byte, which now holds 0xA5; for a size of 1 that is the only byte,
        // and the loop does not run.
        for (std::size_t i = 0; i + 1 < size; i += 4093)
            ASSERT_EQ(block[i], static_cast<std::uint8_t>(i)) << size << " at " << i;
        EXPECT_EQ(block[size - 1], 0xA5) << size;
    }
}

TEST(LargePages, AdviceLeavesTheMemoryAsItWas)
{
    std::string text(std::size_t{9} << 20, 'x');
    platform::AdviseLargePages(text.data(), text.size());
    platform::AdviseLargePages(text.data() + 1, 10); // less than a large page: nothing to ask
    EXPECT_EQ(text.find_first_not_of('x'), std::string::npos);
}

TEST_F(Folder, ANameBeyondAsciiIsReachedFromItsUtf8Text)
{
    // "josé.bin" as the command line gives it: UTF-8, whatever the system's code page.
    const std::string utf8 = "jos\xC3\xA9.bin";
    // Made from a u8 literal, without PathFromUtf8, so that a wrong conversion there cannot find
    // the file.
    Write(m_path / fs::path(u8"jos\u00E9.bin"), "bytes");
    const fs::path path = m_path / platform::PathFromUtf8(utf8);
    File file(platform::OpenFile(path, "rb"), &std::fclose);
    ASSERT_TRUE(file);
    char read[8] = {};
    // The buffer has room for 8, so a count of 5 also shows that the file ends there.
    EXPECT_EQ(std::fread(read, 1, sizeof read, file.get()), 5u);
    EXPECT_EQ(std::string(read, 5), "bytes");
    // Asked after the read, the size is still that of the whole file, not of what is left to read.
    const platform::StreamKind kind = platform::KindOf(file.get());
    EXPECT_TRUE(kind.known);
    EXPECT_TRUE(kind.regular);
    EXPECT_FALSE(kind.directory);
    EXPECT_EQ(kind.size, 5u);
}

TEST_F(Folder, ALogIsAppendedToAndAFolderIsNoLog)
{
    const fs::path log = m_path / "trace.log";
    Write(log, "earlier\n");
    {
        // The inner block closes the file, which flushes the line before Contents reads it.
        File file(platform::OpenLogFile(log.string()), &std::fclose);
        ASSERT_TRUE(file);
        std::fputs("later\n", file.get());
    }
    // Written as text: the line ends the system's own.
    EXPECT_EQ(Contents(log),
              std::string("earlier\nlater") + (platform::kCrLfLineEnds ? "\r\n" : "\n"));
    EXPECT_EQ(platform::OpenLogFile(m_path.string()), nullptr);
}

TEST_F(Folder, ASafeWriteReplacesTheFileWholeAndLeavesNothingBeside)
{
    const fs::path target = m_path / fs::path(u8"d\u00FCmp.bin");
    Write(target, "the earlier contents");
    platform::SafeFileWriter writer(target);
    ASSERT_TRUE(writer.Open()) << writer.Error();
    // The target must be untouched until the commit, which writing in place could not give.
    EXPECT_FALSE(writer.WritesInPlace());
    ASSERT_TRUE(writer.Write("new ", 4));
    ASSERT_TRUE(writer.Write("bytes", 5));
    EXPECT_EQ(Contents(target), "the earlier contents") << "replaced only at the commit";
    ASSERT_TRUE(writer.Commit()) << writer.Error();
    EXPECT_EQ(Contents(target), "new bytes");
    // Counted while the writer still exists: the commit itself leaves no second file, without
    // waiting for the destructor.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_path), fs::directory_iterator()), 1);
}

TEST_F(Folder, ACancelledSafeWriteLeavesTheFileAsItWas)
{
    const fs::path target = m_path / "dump.bin";
    Write(target, "kept");
    {
        platform::SafeFileWriter writer(target);
        ASSERT_TRUE(writer.Open()) << writer.Error();
        ASSERT_TRUE(writer.Write("lost", 4));
    } // abandoned without a commit
    EXPECT_EQ(Contents(target), "kept");
    // The destructor has run by now, and the target is the folder's one entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_path), fs::directory_iterator()), 1);
}

TEST_F(Folder, ASafeWriteIntoAMissingFolderFailsInTheSystemsWords)
{
    platform::SafeFileWriter writer(m_path / "missing" / "dump.bin");
    EXPECT_FALSE(writer.Open());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(writer.Error().rfind("cannot create a file beside it: ", 0), 0u) << writer.Error();
    // Longer than the prefix alone, so a reason does follow it; its wording differs between
    // systems and is not compared.
    EXPECT_GT(writer.Error().size(), std::string("cannot create a file beside it: ").size());
}

} // namespace
