// The library contract through the nine C functions, whatever backend
// MERAKO_DEVICE selects. CTest runs this file three times: in-process, over TCP and over a
// pseudo-terminal (tests/CMakeLists.txt, MERAKO_TEST_BACKEND).
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "merakolib/include/merakolib.h"
#include "sim/SimulatedAdapter.h"

namespace {

constexpr uint32_t kMemory = sim::CSimulatedAdapter::kMemorySize;
constexpr int32_t kAnswerSize = 1024;
// The wire protocol's command limit, which the library keeps for every backend.
constexpr std::size_t kMaxCommand = 65536;

// Sends one command and returns the answer up to its first zero. The buffer starts zeroed, so a
// call that leaves it alone yields an empty string; callers that must tell failure from an empty
// answer pass result.
std::string Send(const std::string& command, int32_t* result = nullptr)
{
    std::vector<char> answer(kAnswerSize, '\0');
    const int32_t r = MERAKO_SendCommand(command.c_str(), answer.data(), kAnswerSize);
    if (result)
        *result = r;
    return answer.data();
}

// Repeatable pseudo-random bytes: the same seed gives the same data, and each test takes its own
// seed so that bytes left by another do not pass for its own. The unsigned arithmetic wraps at 32
// bits on purpose, and the top byte is used because the low bits of such a generator repeat after
// short periods.
std::vector<unsigned char> Pattern(std::size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(x >> 24);
    }
    return bytes;
}

// Every call but open and close, on a closed library: each must give 0 and leave the
// caller's buffers alone.
void ExpectEveryCallFails()
{
    std::vector<char> answer(kAnswerSize, 'x');
    EXPECT_EQ(MERAKO_SendCommand("hello\r\n", answer.data(), kAnswerSize), 0);
    EXPECT_EQ(answer, std::vector<char>(kAnswerSize, 'x'));
    // Longer than the 16 bytes asked for, so a write beyond the count would show as well.
    std::vector<unsigned char> buffer(256, 0xA5);
    EXPECT_EQ(MERAKO_GetBuffer(buffer.data(), 16), 0);
    EXPECT_EQ(buffer, std::vector<unsigned char>(256, 0xA5));
    EXPECT_EQ(MERAKO_PutBuffer(buffer.data(), 16), 0);
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_Off(), 0);
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_3V3(), 0);
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_2V5(), 0);
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_1V8(), 0);
}

TEST(LibraryLifecycle, EveryCallBeforeOpenGivesZero)
{
    // Brings the library to the closed state whatever ran before; its result depends on that and
    // is not checked. The close at the end, on a library known to be closed, must give 0.
    MERAKO_CloseDevice();
    ExpectEveryCallFails();
    EXPECT_EQ(MERAKO_CloseDevice(), 0);
}

TEST(LibraryLifecycle, EveryCallAfterCloseGivesZero)
{
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    MERAKO_CloseDevice();
    ExpectEveryCallFails();
}

TEST(LibraryLifecycle, ReopenAfterCloseWorks)
{
    // Several rounds, so that something left behind by one close would disturb a later open.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(MERAKO_OpenDevice(), 1) << "round " << round;
        int32_t result = 0;
        EXPECT_NE(Send("hello\r\n", &result).find("OK"), std::string::npos);
        EXPECT_EQ(result, 1);
        MERAKO_CloseDevice();
    }
}

class LibraryContract : public testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so no test runs on a closed
    // library; TearDown still runs.
    void SetUp() override { ASSERT_EQ(MERAKO_OpenDevice(), 1); }
    void TearDown() override { MERAKO_CloseDevice(); }
};

TEST_F(LibraryContract, CommandIsAnsweredWithZeroTerminatedText)
{
    // Filled with 'x', so a zero found in it was written by the library.
    std::vector<char> answer(kAnswerSize, 'x');
    ASSERT_EQ(MERAKO_SendCommand("hello\r\n", answer.data(), kAnswerSize), 1);
    const auto zero = std::find(answer.begin(), answer.end(), '\0');
    ASSERT_NE(zero, answer.end());
    const std::string text(answer.begin(), zero);
    EXPECT_NE(text.find("OK"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\r\n")) << text;
}

TEST_F(LibraryContract, AnswerIsCutToSizeAndAlwaysZeroTerminated)
{
    const std::string full = Send("hello\r\n");
    // The size 5 below keeps four characters; a longer answer makes sure that this is a real cut.
    ASSERT_GT(full.size(), 4u);
    const std::size_t length = full.size();
    // Size 1 has room for the zero alone, length loses the last character, length + 1 fits exactly
    // and length + 2 leaves a byte over.
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                   length, length + 1, length + 2}) {
        SCOPED_TRACE("size " + std::to_string(size));
        constexpr std::size_t kGuard = 16;
        std::vector<char> answer(size + kGuard, '~');
        ASSERT_EQ(MERAKO_SendCommand("hello\r\n", answer.data(), static_cast<int32_t>(size)), 1);
        // One byte of size goes to the zero: size 5 keeps four characters and puts the zero at
        // index 4.
        const std::size_t kept = std::min(length, size - 1);
        EXPECT_EQ(std::string(answer.data(), kept), full.substr(0, kept));
        EXPECT_EQ(answer[kept], '\0');
        // Nothing written past size.
        for (std::size_t i = size; i < answer.size(); ++i)
            ASSERT_EQ(answer[i], '~') << "byte " << i << " written past size";
    }
}

TEST_F(LibraryContract, BadArgumentsGiveZeroAndTheNextCallWorks)
{
    char answer[kAnswerSize];
    EXPECT_EQ(MERAKO_SendCommand(nullptr, answer, kAnswerSize), 0);
    EXPECT_EQ(MERAKO_SendCommand("hello\r\n", nullptr, kAnswerSize), 0);
    EXPECT_EQ(MERAKO_SendCommand("hello\r\n", answer, 0), 0);
    EXPECT_EQ(MERAKO_SendCommand("hello\r\n", answer, -1), 0);
    EXPECT_EQ(MERAKO_GetBuffer(nullptr, 16), 0);
    EXPECT_EQ(MERAKO_PutBuffer(nullptr, 16), 0);
    int32_t result = 0;
    EXPECT_NE(Send("hello\r\n", &result).find("OK"), std::string::npos);
    EXPECT_EQ(result, 1);
}

TEST_F(LibraryContract, CommandsUpToTheLimitAreAnsweredLongerOnesRefused)
{
    int32_t result = 0;
    // No CR LF and no known command, yet the call gives 1: the result tells that an answer came,
    // not that the device accepted the command.
    const std::string garbage(4096, '\x9c');
    Send(garbage, &result);
    EXPECT_EQ(result, 1);
    // The limit counts the text without its closing zero: 65,536 characters pass and 65,537 are
    // refused.
    const std::string longest(kMaxCommand, 'x');
    Send(longest, &result);
    EXPECT_EQ(result, 1);
    Send(longest + "x", &result);
    EXPECT_EQ(result, 0);
    EXPECT_NE(Send("hello\r\n", &result).find("OK"), std::string::npos);
    EXPECT_EQ(result, 1);
}

TEST_F(LibraryContract, WholeMemoryRoundTrip)
{
    // The caller puts 128 zero bytes behind the data.
    std::vector<unsigned char> data = Pattern(kMemory, 1);
    data.resize(kMemory + 128, 0);
    ASSERT_EQ(MERAKO_PutBuffer(data.data(), kMemory), 1);
    std::vector<unsigned char> back(kMemory, 0);
    ASSERT_EQ(MERAKO_GetBuffer(back.data(), kMemory), 1);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin()));
}

TEST_F(LibraryContract, TransfersConcernTheStartOfTheMemory)
{
    // The transfer calls take a count but no offset, so a read of 10 bytes must give the first 10
    // of the 1,000 written.
    std::vector<unsigned char> data = Pattern(1000, 2);
    data.resize(1000 + 128, 0);
    ASSERT_EQ(MERAKO_PutBuffer(data.data(), 1000), 1);
    std::vector<unsigned char> back(10, 0);
    ASSERT_EQ(MERAKO_GetBuffer(back.data(), 10), 1);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin()));
    // A shorter write changes only its own bytes.
    std::vector<unsigned char> small(4 + 128, 0);
    small[0] = small[1] = small[2] = small[3] = 0xEE;
    ASSERT_EQ(MERAKO_PutBuffer(small.data(), 4), 1);
    back.assign(1000, 0);
    ASSERT_EQ(MERAKO_GetBuffer(back.data(), 1000), 1);
    // Byte 3 is the last one of the short write; from byte 4 on the earlier pattern must still be
    // there.
    EXPECT_EQ(back[3], 0xEE);
    EXPECT_TRUE(std::equal(back.begin() + 4, back.end(), data.begin() + 4));
}

TEST_F(LibraryContract, EmptyTransfersSucceed)
{
    // A count of 0 succeeds with a valid pointer and must not touch the byte.
    unsigned char byte = 0x42;
    EXPECT_EQ(MERAKO_PutBuffer(&byte, 0), 1);
    EXPECT_EQ(MERAKO_GetBuffer(&byte, 0), 1);
    EXPECT_EQ(byte, 0x42);
}

TEST_F(LibraryContract, TransfersPastTheEndGiveZeroAndChangeNothing)
{
    std::vector<unsigned char> before = Pattern(4096, 3);
    before.resize(4096 + 128, 0);
    ASSERT_EQ(MERAKO_PutBuffer(before.data(), 4096), 1);

    // Big enough for the refused count and the 128 bytes behind it, so a library that did transfer
    // would fail the check below rather than run off the buffer.
    std::vector<unsigned char> big(static_cast<std::size_t>(kMemory) + 1 + 128, 0x77);
    EXPECT_EQ(MERAKO_PutBuffer(big.data(), kMemory + 1), 0);
    EXPECT_EQ(MERAKO_GetBuffer(big.data(), kMemory + 1), 0);
    EXPECT_TRUE(std::all_of(big.begin(), big.end(), [](unsigned char b) { return b == 0x77; }))
        << "a failed read wrote into the caller's buffer";
    unsigned char one = 0;
    // The largest 32-bit count, with a single byte behind the pointer: it must be refused before
    // memory is touched. A limit check that first added 128 in 32 bits would wrap to 127 and let
    // it through.
    EXPECT_EQ(MERAKO_GetBuffer(&one, 0xFFFFFFFFu), 0);
    EXPECT_EQ(MERAKO_PutBuffer(&one, 0xFFFFFFFFu), 0);

    // The memory is as it was, and the device still works.
    std::vector<unsigned char> after(4096, 0);
    ASSERT_EQ(MERAKO_GetBuffer(after.data(), 4096), 1);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin()));
}

TEST_F(LibraryContract, EveryVoltageCanBeChosen)
{
    // Off comes last, so the test ends with the supply switched off.
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_3V3(), 1);
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_2V5(), 1);
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_1V8(), 1);
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_Off(), 1);
}

TEST_F(LibraryContract, OpenAgainWhileOpenStartsOver)
{
    // SetUp has opened the device already. The second open needs no close in between, and the one
    // close in TearDown ends both.
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    int32_t result = 0;
    EXPECT_NE(Send("hello\r\n", &result).find("OK"), std::string::npos);
    EXPECT_EQ(result, 1);
}

} // namespace
