/*
 * Works the SPI flash emulator page through its controls and checks what reaches a fake device
 * link and which message boxes appear. A test types a size or lines up file choices and device
 * answers, clicks a button, then compares the recorded calls with the expected text. The size
 * field joins the two halves of the page: loading an image writes its byte count there, and Start
 * reads the field back as its argument. Recorded calls and boxes pile up within a test, so loops
 * clear the ones they compare in each round.
 */
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pages/SPIFEmuForm.h"
#include "tests/support/Files.h"
#include "tests/support/PageFixture.h"

namespace {

using pages::CSPIFEmuForm;

class FlashEmulatorPage : public testing_support::CPageFixture<CSPIFEmuForm> {
protected:
    // Gives a path whether or not the file exists, which is how the missing-file case gets its
    // name.
    std::u16string Path(const std::string& name) const { return m_dir.File(name); }
    std::u16string WriteFile(const std::string& name, const std::string& bytes)
    {
        // The qualifier is needed: inside the class the plain name finds this member, which takes
        // a string and not a path. A failed write is recorded by EXPECT_TRUE, yet the path is
        // still returned and the test goes on.
        EXPECT_TRUE(testing_support::WriteFile(std::filesystem::path(Path(name)), bytes));
        return Path(name);
    }
    std::string StartCommandFor(const char* typed)
    {
        // Dropping earlier calls leaves just those of this round for SentCommand to look at, so
        // the helper can be called repeatedly in one test.
        fake.calls.clear();
        Type(CSPIFEmuForm::kIdImageSize, typed);
        Click(CSPIFEmuForm::kIdEmulatorStart);
        return SentCommand();
    }

    // No test hands this object to the page; it is enough that it exists. Each load click takes
    // the next entry of choices, and requests records what the page asked for.
    testing_support::CScriptedFileChooser files;

private:
    // GoogleTest builds a new fixture object for each test, so several tests can use a name such
    // as firmware.img.
    testing_support::CTempFolder m_dir;
};

} // namespace

TEST_F(FlashEmulatorPage, StartAndStopAtTheInitialSize)
{
    Click(CSPIFEmuForm::kIdEmulatorStart);
    Click(CSPIFEmuForm::kIdEmulatorStop);
    EXPECT_EQ(fake.Commands(),
              (std::vector<std::string>{"spiflash start 0\r\n", "spiflash stop\r\n"}));
    // The recorded size is 1024 although the command has 18 characters, so it is not the length of
    // the command.
    EXPECT_EQ(fake.calls[0].size, 1024);
    EXPECT_TRUE(Boxes().empty()) << "success is silent";
}

TEST_F(FlashEmulatorPage, StartSendsTheFieldByTheNumberRuleAsASigned32BitNumber)
{
    // A leading 0x means hex and a leading 0 octal, so 010 is 8, while 08 stops at the digit 8 and
    // gives 0. 2147483648 is 0x80000000 and prints as -2147483648. 99999999999 gives -1, not its
    // low 32 bits, which would be 1215752191.
    const struct {
        const char* typed;
        const char* sent;
    } cases[] = {
        {"0x100", "spiflash start 256\r\n"},
        {"010", "spiflash start 8\r\n"},
        {"08", "spiflash start 0\r\n"},
        {"65536", "spiflash start 65536\r\n"},
        {"2147483647", "spiflash start 2147483647\r\n"},
        {"2147483648", "spiflash start -2147483648\r\n"},
        {"4294967295", "spiflash start -1\r\n"},
        {"0xFFFFFFFF", "spiflash start -1\r\n"},
        {"99999999999", "spiflash start -1\r\n"},
        {"-1", "spiflash start -1\r\n"},
        {"", "spiflash start 0\r\n"},
        {"size", "spiflash start 0\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartCommandFor(c.typed), c.sent) << '"' << c.typed << '"';
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FlashEmulatorPage, LoadShowsTheSizeSendsTheImageAndStartUsesIt)
{
    std::string image(65536, '\0');
    // 13 is odd, so any 256 bytes in a row hold each byte value once, zero included. A transfer
    // that stopped at a zero byte or mixed up neighbours would fail the comparison below.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 13 + 1);
    files.choices = {WriteFile("firmware.img", image)};
    Click(CSPIFEmuForm::kIdLoadFirmware);

    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_FALSE(files.requests[0].save);
    EXPECT_EQ(files.requests[0].owner, page.get());
    EXPECT_EQ(files.requests[0].options.filter, u"All Files (*.*)|*.*||");
    EXPECT_EQ(files.requests[0].options.defaultExtension, u"*");

    EXPECT_EQ(Text(CSPIFEmuForm::kIdImageSize), u"65536");
    ASSERT_EQ(fake.calls.size(), 1u);
    // Read this reference before the next click: that click records another call, and a vector
    // that grows can move its elements.
    const auto& put = fake.calls[0];
    EXPECT_EQ(put.name, "PutBuffer");
    EXPECT_EQ(put.count, 65536u);
    EXPECT_EQ(std::string(put.data.begin(), put.data.end()), image);
    // The zero bytes behind the image are checked by a flag of their own, because count covers the
    // image alone.
    EXPECT_TRUE(put.zeroTail);
    ExpectOneMessage("Buffer stored into the MERAKO", "Info", ui::Icon::None);
    EXPECT_TRUE(fake.Commands().empty()) << "loading does not start the emulator";

    Click(CSPIFEmuForm::kIdEmulatorStart);
    EXPECT_EQ(fake.Commands(), std::vector<std::string>{"spiflash start 65536\r\n"});
}

TEST_F(FlashEmulatorPage, LoadingAnEmptyFileShowsZeroAndStillTransfers)
{
    // A value typed beforehand proves that the 0 comes from the load and was not there already.
    Type(CSPIFEmuForm::kIdImageSize, "123");
    files.choices = {WriteFile("empty.img", {})};
    Click(CSPIFEmuForm::kIdLoadFirmware);
    EXPECT_EQ(Text(CSPIFEmuForm::kIdImageSize), u"0");
    ASSERT_EQ(fake.Count("PutBuffer"), 1);
    EXPECT_EQ(fake.calls[0].count, 0u);
    EXPECT_TRUE(fake.calls[0].zeroTail);
}

TEST_F(FlashEmulatorPage, AFailedTransferStillShowsTheNewSize)
{
    // Zero makes the transfer fail. The field must show 300 all the same, so the page may not wait
    // for the transfer's result before it sets the size.
    fake.putBufferResult = 0;
    files.choices = {WriteFile("firmware.img", std::string(300, 'x'))};
    Click(CSPIFEmuForm::kIdLoadFirmware);
    EXPECT_EQ(Text(CSPIFEmuForm::kIdImageSize), u"300");
    ExpectOneMessage("MERAKO not responding", "Error", ui::Icon::Warning);
}

TEST_F(FlashEmulatorPage, AShortReadStillShowsTheSizeButSendsNothing)
{
    // A sysfs attribute reports a size of a whole page but reads much less.
    const std::filesystem::path path = "/sys/devices/system/cpu/online";
    std::error_code error;
    // The overload with an error code does not throw where the path is missing, so the test can
    // skip there. The error is tested first because the returned size means nothing after a
    // failure.
    const auto size = std::filesystem::file_size(path, error);
    if (error || size <= testing_support::Contents(path).size())
        GTEST_SKIP() << "no file here that reads shorter than its size";
    files.choices = {path.u16string()};
    Click(CSPIFEmuForm::kIdLoadFirmware);
    EXPECT_EQ(testing_support::Utf8(Text(CSPIFEmuForm::kIdImageSize)), std::to_string(size));
    ExpectOneMessage("File size not match with data size", "Error", ui::Icon::Warning);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(FlashEmulatorPage, CancelOrAMissingFileLeavesTheFieldAndSaysNothing)
{
    Type(CSPIFEmuForm::kIdImageSize, "4096");
    // One entry for each click: nullopt is the cancelled dialog, and the second path names a file
    // that was never created.
    files.choices = {std::nullopt, Path("missing.img")};
    Click(CSPIFEmuForm::kIdLoadFirmware);
    Click(CSPIFEmuForm::kIdLoadFirmware);
    EXPECT_EQ(files.requests.size(), 2u);
    EXPECT_EQ(Text(CSPIFEmuForm::kIdImageSize), u"4096");
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FlashEmulatorPage, ImagesTooLongForA32BitCountAreNeverSent)
{
    Type(CSPIFEmuForm::kIdImageSize, "4096");
    // 4294967168 is 2^32 - 128: as a signed 32-bit number it reads -128, and with 128 more bytes
    // it reaches 2^32, one past the largest 32-bit count. Cut to 32 bits, 2^32 + 300 would pass
    // for an image of 300 bytes. The -128 case must stay last, since it changes the field that the
    // others expect to hold 4096.
    const struct {
        uint64_t length;
        const char16_t* field; // after the click
        bool reported;
    } cases[] = {
        // Refused outright: the field keeps the size of the image last loaded.
        {uint64_t{1} << 32, u"4096", true},
        {(uint64_t{1} << 32) + 300, u"4096", true},
        // Fits 32 bits, but not with the 128 zero bytes behind it: the field shows the size,
        // then the load stops as it does when no block can be had.
        {4'294'967'168, u"-128", false},
    };
    for (const auto& c : cases) {
        messages.Clear();
        const std::u16string file = WriteFile("large.img", "");
        std::error_code error;
        std::filesystem::resize_file(std::filesystem::path(file), c.length, error); // sparse
        // Stop here if the file system cannot make a file of this length; the checks below would
        // judge some other size.
        ASSERT_FALSE(error) << error.message();
        files.choices = {file};
        Click(CSPIFEmuForm::kIdLoadFirmware);
        EXPECT_EQ(Text(CSPIFEmuForm::kIdImageSize), c.field) << c.length;
        if (c.reported)
            ExpectOneMessage("File size not match with data size", "Error", ui::Icon::Warning);
        else
            EXPECT_TRUE(Boxes().empty()) << c.length;
    }
    // The loop does not clear the calls, so this one check covers its three cases.
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(FlashEmulatorPage, AnswersWithoutOKAreReportedByStartAndStop)
{
    const struct {
        int button;
        const char* failure;
    } buttons[] = {
        {CSPIFEmuForm::kIdEmulatorStart, "MERAKO cannot start SPI Flash emulator"},
        {CSPIFEmuForm::kIdEmulatorStop, "MERAKO cannot stop SPI Flash emulator"},
    };
    // OK is looked for anywhere in the answer and in capitals: xxOKyy passes, while ok and O K do
    // not.
    const struct {
        const char* answer;
        bool ok;
    } answers[] = {
        {"OK\r\n", true},  {"xxOKyy", true}, {"ERR,busy\r\n", false},
        {"ok\r\n", false}, {"O K", false},   {"", false},
    };
    for (const auto& b : buttons) {
        for (const auto& a : answers) {
            messages.Clear();
            fake.QueueAnswer(a.answer);
            Click(b.button);
            if (a.ok)
                EXPECT_TRUE(Boxes().empty()) << a.answer;
            else
                ExpectOneMessage(b.failure, "Error", ui::Icon::Warning);
        }
    }
}

TEST_F(FlashEmulatorPage, AFailedExchangeSaysOnlyNotResponding)
{
    for (int button : {CSPIFEmuForm::kIdEmulatorStart, CSPIFEmuForm::kIdEmulatorStop}) {
        messages.Clear();
        // The exchange itself fails here, so there is no answer to judge, and the box about a
        // refused start or stop must not follow.
        fake.QueueFailure(0);
        Click(button);
        ExpectOneMessage("MERAKO not responding", "Error", ui::Icon::Warning);
    }
}
