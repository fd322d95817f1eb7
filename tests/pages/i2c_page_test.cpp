/*
 * Checks the I2C page: how its fields become device commands, how answers reach the register field
 * or the data view, and which box each failure raises. A register read is two exchanges, an
 * address write and then a read, and the first must succeed before the second goes out; a buffer
 * write follows the same order. Each test lines up replies, clicks, and compares the commands
 * sent. Reset separates the cases of a loop: it drops recorded calls and boxes, but the fields,
 * the checked bus and the default reply carry over.
 */
#include <string>
#include <vector>

#include "pages/I2CForm.h"
#include "tests/support/PageFixture.h"

using pages::CI2CForm;

namespace {

using Commands = std::vector<std::string>;

// The four operations that address a register of a device.
struct RegisterOp {
    // Used just to tell the cases apart in failure output.
    const char* name;
    int button;
};
// Each of these buttons depends on the address size field, so a bad size has to stop them all. Bus
// scan and bus speed take no register address and are left out.
constexpr RegisterOp kRegisterOps[] = {
    {"Read reg", CI2CForm::kIdReadReg},
    {"Write reg", CI2CForm::kIdWriteReg},
    {"Read array", CI2CForm::kIdReadArray},
    {"Write buffer (SDRAM)", CI2CForm::kIdWriteBuffer},
};

using testing_support::DumpOf;

class I2CPage : public testing_support::CPageFixture<CI2CForm> {
protected:
    // The page builds the address bytes from both fields together: size 2 with 0x1234 gives
    // 0x12,0x34.
    void SetRegister(const char* size, const char* address)
    {
        Type(CI2CForm::kIdRegAddressSize, size);
        Type(CI2CForm::kIdRegAddress, address);
    }
    std::u16string Dump() const { return ViewText(CI2CForm::kIdDataView); }
};

} // namespace

TEST_F(I2CPage, StartsOnTheMcuBusAtTheLowestSpeed)
{
    EXPECT_TRUE(driver->Checked(CI2CForm::kIdMcuI2c));
    EXPECT_FALSE(driver->Checked(CI2CForm::kIdFpgaI2c));
    // An ASSERT, so that the entries are not read by index from a shorter list.
    ASSERT_EQ(driver->ItemCount(CI2CForm::kIdBaudrate), 3);
    EXPECT_EQ(ItemText(CI2CForm::kIdBaudrate, 0), u"100kHz");
    EXPECT_EQ(ItemText(CI2CForm::kIdBaudrate, 1), u"400kHz");
    EXPECT_EQ(ItemText(CI2CForm::kIdBaudrate, 2), u"1MHz");
    // The index is also what the speed command carries: choosing entry 2 sends a command that ends
    // in 2.
    EXPECT_EQ(driver->CurrentIndex(CI2CForm::kIdBaudrate), 0);
    EXPECT_NE(page->DataView(CI2CForm::kIdDataView), nullptr);
    EXPECT_TRUE(Dump().empty());
}

TEST_F(I2CPage, ReadRegWithInitialValuesWritesTheAddressThenReadsOneByte)
{
    // Two answers, because the address write and the read are separate exchanges and take one
    // each.
    fake.QueueAnswer("OK\r\n");
    fake.QueueAnswer("OK,0x5a\r\n");
    Click(CI2CForm::kIdReadReg);

    // With untouched fields the page uses bus 1, device 0x5d and a one-byte register address of 0.
    // The last 1 in the read command is the number of bytes asked for.
    EXPECT_EQ(fake.Commands(), (Commands{"i2c write 1,0x5d,0x0\r\n", "i2c read 1,0x5d,1\r\n"}));
    for (const auto& call : fake.calls)
        EXPECT_EQ(call.size, 1024);
    EXPECT_EQ(Text(CI2CForm::kIdRegValue), u"0x5A");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(I2CPage, RegisterAddressGoesOutMostSignificantByteFirstForSizes0To4)
{
    // The low-order bytes of 0x123 that each size sends.
    const char* const kAddressBytes[] = {"", ",0x23", ",0x1,0x23", ",0x0,0x1,0x23",
                                         ",0x0,0x0,0x1,0x23"};
    fake.defaultReply.answer = "OK,0x11\r\n"; // passes both the write and the read tests
    // 3 differs from the single byte that Read reg asks for, so the two kinds of read cannot be
    // confused. It is typed once, as Reset keeps the fields.
    Type(CI2CForm::kIdByteCount, "3");

    for (int size = 0; size <= 4; ++size) {
        // Each entry brings its own leading comma, so size 0 adds nothing and leaves no empty
        // argument behind. Size 1 drops the upper byte of 0x123 and sends 0x23; size 4 puts two
        // zero bytes in front.
        const std::string address = kAddressBytes[size];
        const std::string write = "i2c write 1,0x5d" + address + "\r\n";
        // Reads skip the address write when there is no address to write.
        Commands readReg = {"i2c read 1,0x5d,1\r\n"};
        Commands readArray = {"i2c read 1,0x5d,3\r\n"};
        if (size > 0) {
            readReg.insert(readReg.begin(), write);
            readArray.insert(readArray.begin(), write);
        }
        // At size 0 the two writes differ from the reads. Write reg sends the value straight after
        // the device address, and Write buffer still sends its address write, now without register
        // bytes, because that write selects the device the buffer goes to.
        const struct {
            int button;
            Commands expected;
        } cases[] = {
            {CI2CForm::kIdReadReg, readReg},
            {CI2CForm::kIdReadArray, readArray},
            {CI2CForm::kIdWriteReg, {"i2c write 1,0x5d" + address + ",0x7e\r\n"}},
            {CI2CForm::kIdWriteBuffer, {write, "i2c writebuffer 1,3,1\r\n"}},
        };
        for (const auto& c : cases) {
            Reset();
            // The temporary string lives until the end of this statement, so the pointer stays
            // valid throughout the call.
            SetRegister(std::to_string(size).c_str(), "0x123");
            Type(CI2CForm::kIdRegValue, "0x7E"); // Read reg overwrites it
            Click(c.button);
            EXPECT_EQ(fake.Commands(), c.expected) << "size " << size << ", button " << c.button;
            EXPECT_TRUE(Boxes().empty());
        }
    }
}

TEST_F(I2CPage, AddressSizeAbove4IsRefusedBeforeAnythingElse)
{
    // 256 would also fail the byte-count check of Read array: the size check comes first.
    Type(CI2CForm::kIdByteCount, "256");
    // 0x100000004 would become 4, an allowed size, if its low 32 bits were simply kept. -1 makes
    // sure that negative sizes are refused too, not just those above 4.
    for (const char* size : {"5", "-1", "0x100000004"}) {
        for (const RegisterOp& op : kRegisterOps) {
            Reset();
            SetRegister(size, "0x123");
            Click(op.button);
            EXPECT_TRUE(fake.calls.empty()) << op.name << " with size " << size;
            // Exactly one message is expected, so Read array must not go on to complain about the
            // byte count as well.
            ExpectErrors({u"4 byte max reg address allowed"}, std::string(op.name) + " " + size);
        }
    }
}

TEST_F(I2CPage, ReadArrayTakes0To255BytesAndWriteBufferAnyCount)
{
    fake.defaultReply.answer = "OK,1\r\n";
    // Size 0 removes the address write, so a Read array that is let through sends a single
    // command.
    SetRegister("0", "0");
    // 0 and 255 are the accepted ends of the range, 256 and -1 their nearest refused neighbours. A
    // count of 0 is still sent to the device.
    const struct {
        const char* count;
        const char* sent; // nullptr: refused
    } readCases[] = {
        {"255", "i2c read 1,0x5d,255\r\n"},
        {"0", "i2c read 1,0x5d,0\r\n"},
        {"0xFF", "i2c read 1,0x5d,255\r\n"},
        {"256", nullptr},
        {"-1", nullptr},
    };
    for (const auto& c : readCases) {
        Reset();
        Type(CI2CForm::kIdByteCount, c.count);
        Click(CI2CForm::kIdReadArray);
        if (c.sent) {
            EXPECT_EQ(fake.Commands(), Commands{c.sent}) << c.count;
            EXPECT_TRUE(Boxes().empty()) << c.count;
        } else {
            EXPECT_TRUE(fake.calls.empty()) << c.count;
            ExpectErrors({u"Not more then 255 bytes array allowed"}, c.count);
        }
    }

    // The limit of Read array does not apply here. The count goes out as a signed 32-bit number,
    // so 0x80000000 prints as -2147483648.
    const struct {
        const char* count;
        const char* sent;
    } bufferCases[] = {
        {"256", "i2c writebuffer 1,256,1\r\n"},
        {"-1", "i2c writebuffer 1,-1,1\r\n"},
        {"0x80000000", "i2c writebuffer 1,-2147483648,1\r\n"},
    };
    for (const auto& c : bufferCases) {
        Reset();
        Type(CI2CForm::kIdByteCount, c.count);
        Click(CI2CForm::kIdWriteBuffer);
        EXPECT_EQ(fake.Commands(), (Commands{"i2c write 1,0x5d\r\n", c.sent})) << c.count;
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(I2CPage, ReadRegShowsOnlyASingleValueAsItsLowByte)
{
    // There are three outcomes. One value after OK, is shown as its low byte, so 0x1FF gives 0xFF
    // and a decimal 10 gives 0xA. Two values leave the field as it was, without a message. An
    // answer without OK and a comma is refused. The text before OK does not matter, as the case
    // with 7 shows.
    const struct {
        const char* answer;
        const char16_t* field; // the register value field afterwards
        bool refused;          // "MERAKO cannot find I2C device"
    } cases[] = {
        {"OK,0x5a\r\n", u"0x5A", false},
        {"OK,0\r\n", u"0x0", false},
        {"OK,0x1FF\r\n", u"0xFF", false},
        {"OK,10\r\n", u"0xA", false},
        {"ERR,x then OK,7\r\n", u"0x7", false},
        {"OK,1,2\r\n", u"0x33", false},
        {"OK,0x12,\r\n", u"0x33", false}, // a trailing comma is a second value
        {"OK\r\n", u"0x33", true},
        {"ok,5\r\n", u"0x33", true},
        {"ERR,nack\r\n", u"0x33", true},
    };
    for (const auto& c : cases) {
        Reset();
        // Typed again for each case, because an accepted answer before it has overwritten the
        // field.
        Type(CI2CForm::kIdRegValue, "0x33");
        fake.QueueAnswer("OK\r\n");
        fake.QueueAnswer(c.answer);
        Click(CI2CForm::kIdReadReg);
        EXPECT_EQ(fake.Commands().size(), 2u) << c.answer;
        EXPECT_EQ(Text(CI2CForm::kIdRegValue), c.field) << c.answer;
        ExpectErrors(c.refused ? std::vector<std::u16string>{u"MERAKO cannot find I2C device"}
                               : std::vector<std::u16string>{},
                     c.answer);
    }
}

TEST_F(I2CPage, AnAddressWriteWithoutOKEndsTheReads)
{
    for (int button : {CI2CForm::kIdReadReg, CI2CForm::kIdReadArray}) {
        Reset();
        // Text placed in the view beforehand shows whether a failed read clears or replaces it.
        TypeOver(CI2CForm::kIdDataView, u"earlier");
        Type(CI2CForm::kIdRegValue, "0x33");
        // One answer is enough: the operation must end after it, and a spare one would be left for
        // the next button.
        fake.QueueAnswer("ERR,nack\r\n");
        Click(button);
        EXPECT_EQ(fake.Commands(), Commands{"i2c write 1,0x5d,0x0\r\n"}) << "no read follows";
        ExpectErrors({u"MERAKO cannot find I2C device"});
        EXPECT_EQ(Text(CI2CForm::kIdRegValue), u"0x33");
        EXPECT_EQ(Dump(), u"earlier");
    }
}

TEST_F(I2CPage, ReadArrayShowsTheBytesThatCameAsLowBytes)
{
    Type(CI2CForm::kIdByteCount, "8");
    // The number of bytes shown follows the answer, not the 8 asked for. In the second case 65 is
    // 0x41, 0x142 keeps 0x42, 010 is octal 8, the empty place between two commas counts as 0, and
    // 255 is 0xFF. A lone comma after OK therefore gives one zero byte.
    const struct {
        const char* answer;
        std::vector<uint8_t> shown;
    } cases[] = {
        {"OK,0x10,0x20,0x30\r\n", {0x10, 0x20, 0x30}}, // fewer than asked: shown as they came
        {"OK,65,0x142,010,,255\r\n", {0x41, 0x42, 0x08, 0x00, 0xFF}},
        {"OK,\r\n", {0x00}},
        {"OK,1,2,3,4,5,6,7,8,9,10\r\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, // more than asked
    };
    for (const auto& c : cases) {
        Reset();
        fake.QueueAnswer("OK\r\n");
        fake.QueueAnswer(c.answer);
        Click(CI2CForm::kIdReadArray);
        EXPECT_EQ(fake.Commands(), (Commands{"i2c write 1,0x5d,0x0\r\n", "i2c read 1,0x5d,8\r\n"}));
        EXPECT_TRUE(Boxes().empty()) << c.answer;
        EXPECT_EQ(Dump(), DumpOf(c.shown)) << c.answer;
    }
    // The view still holds the last case. Comparing it with literal text pins down the layout
    // itself, which DumpOf alone would not.
    EXPECT_TRUE(Dump().starts_with(u"00000000 : 01 02 03 04 05 06 07 08"))
        << testing_support::Utf8(Dump());
}

TEST_F(I2CPage, AFailedReadOrScanKeepsTheDataView)
{
    // For Read array the refusal comes at the second exchange, after a good address write. A plain
    // OK is not enough here, since without a comma it carries no values, and each operation has
    // its own message.
    const struct {
        int button;
        const char* answer;
        const char16_t* message;
    } cases[] = {
        {CI2CForm::kIdReadArray, "OK\r\n", u"MERAKO cannot read from I2C device"},
        {CI2CForm::kIdReadArray, "ok,1,2\r\n", u"MERAKO cannot read from I2C device"},
        {CI2CForm::kIdBusScan, "OK\r\n", u"MERAKO cannot find I2C devices"},
        {CI2CForm::kIdBusScan, "ERR,bus\r\n", u"MERAKO cannot find I2C devices"},
    };
    for (const auto& c : cases) {
        Reset();
        TypeOver(CI2CForm::kIdDataView, u"earlier");
        if (c.button == CI2CForm::kIdReadArray)
            fake.QueueAnswer("OK\r\n"); // its address write
        fake.QueueAnswer(c.answer);
        Click(c.button);
        ExpectErrors({c.message}, c.answer);
        EXPECT_EQ(Dump(), u"earlier") << c.answer;
    }
}

TEST_F(I2CPage, BusScanShowsTheDevicesOfTheCheckedBus)
{
    // Addresses may come in decimal or hex: 72 is shown as 48, 80 as 50.
    fake.QueueAnswer("OK,72,80,0x5D\r\n");
    Click(CI2CForm::kIdBusScan);
    EXPECT_EQ(fake.Commands(), Commands{"i2c scan 1\r\n"});
    EXPECT_EQ(Dump(), DumpOf({0x48, 0x50, 0x5D}));
    EXPECT_TRUE(Boxes().empty());

    Click(CI2CForm::kIdFpgaI2c);
    // The click on the bus button sent a speed command of its own, which has to go before the scan
    // is compared.
    Reset();
    fake.QueueAnswer("OK,0x51,0x68\r\n");
    Click(CI2CForm::kIdBusScan);
    EXPECT_EQ(fake.Commands(), Commands{"i2c scan 2\r\n"});
    EXPECT_EQ(Dump(), DumpOf({0x51, 0x68}));
}

TEST_F(I2CPage, WriteRegNeedsOKAnywhereInTheAnswer)
{
    // Unlike the reads, a write needs no comma or value after OK, and the letters around it are
    // ignored.
    const struct {
        const char* answer;
        bool refused;
    } cases[] = {
        {"OK\r\n", false}, {"xxOKyy", false}, {"ok\r\n", true}, {"ERR,nack\r\n", true}, {"", true},
    };
    for (const auto& c : cases) {
        Reset();
        fake.QueueAnswer(c.answer);
        Click(CI2CForm::kIdWriteReg);
        // The first 0x0 is the register address byte, the second is the value to write.
        EXPECT_EQ(fake.Commands(), Commands{"i2c write 1,0x5d,0x0,0x0\r\n"});
        ExpectErrors(c.refused ? std::vector<std::u16string>{u"MERAKO cannot write into I2C device"}
                               : std::vector<std::u16string>{},
                     c.answer);
    }
}

// The adapter writes the buffer into the device its bus addressed last: after an address write
// that was refused or lost, that is some other device, so the buffer write must not go out.
TEST_F(I2CPage, WriteBufferStopsWhenTheAddressWriteFails)
{
    const std::u16string kCannotWrite = u"MERAKO cannot write into I2C device";
    const std::u16string kNotResponding = u"MERAKO not responding";
    const Commands kBoth{"i2c write 1,0x5d,0x12,0x34\r\n", "i2c writebuffer 1,64,1\r\n"};
    const Commands kAddressOnly{"i2c write 1,0x5d,0x12,0x34\r\n"};
    const struct {
        const char* name;
        // A reply pairs the result of the exchange with its answer. Among these cases 1 means that
        // an answer came, which must then contain OK; 0, -1 and 2 all mean that the exchange
        // failed, whatever the text.
        testing_support::CFakeDeviceLink::Reply address;
        testing_support::CFakeDeviceLink::Reply buffer;
        Commands sent;
        // At most one message appears, even when both replies are bad, because the operation ends
        // at the first.
        std::vector<std::u16string> messages;
    } cases[] = {
        {"both OK", {1, "OK\r\n"}, {1, "OK\r\n"}, kBoth, {}},
        {"address refused", {1, "ERR,nack\r\n"}, {1, "OK\r\n"}, kAddressOnly, {kCannotWrite}},
        {"buffer refused", {1, "OK\r\n"}, {1, "ERR,nack\r\n"}, kBoth, {kCannotWrite}},
        {"both refused", {1, "ERR\r\n"}, {1, "ERR\r\n"}, kAddressOnly, {kCannotWrite}},
        {"link down", {0, ""}, {0, ""}, kAddressOnly, {kNotResponding}},
        {"address lost", {-1, ""}, {1, "OK\r\n"}, kAddressOnly, {kNotResponding}},
        {"buffer lost", {1, "OK\r\n"}, {2, ""}, kBoth, {kNotResponding}},
    };
    SetRegister("2", "0x1234");
    Type(CI2CForm::kIdByteCount, "64");
    for (const auto& c : cases) {
        Reset();
        // The address reply goes in first, since replies are handed out in the order they were
        // queued.
        fake.QueueReply(c.address);
        // A reply left in the queue would answer the next case: queue the buffer write's only
        // where it goes out. Were it sent anyway, the fake's default reply would answer it.
        if (c.sent.size() == 2)
            fake.QueueReply(c.buffer);
        Click(CI2CForm::kIdWriteBuffer);
        EXPECT_EQ(fake.Commands(), c.sent) << c.name;
        ExpectErrors(c.messages, c.name);
    }
}

TEST_F(I2CPage, AFailedExchangeEndsTheOperationWithOneMessage)
{
    const struct {
        const char* name;
        int button;
        // Counted from 0, so the commands sent are always one more than this: a failure at index 1
        // leaves two.
        int failAt; // index of the exchange that fails
        std::size_t sent;
    } cases[] = {
        {"Read reg, address write", CI2CForm::kIdReadReg, 0, 1},
        {"Read reg, read", CI2CForm::kIdReadReg, 1, 2},
        {"Read array, address write", CI2CForm::kIdReadArray, 0, 1},
        {"Read array, read", CI2CForm::kIdReadArray, 1, 2},
        {"Write reg", CI2CForm::kIdWriteReg, 0, 1},
        {"Bus scan", CI2CForm::kIdBusScan, 0, 1},
        {"bus speed", CI2CForm::kIdMcuI2c, 0, 1},
    };
    // A reply that would be accepted: if the page carried on after the failure, 0x42 could reach
    // the register field or the view, and the checks below would notice.
    fake.defaultReply.answer = "OK,0x42\r\n";
    for (const auto& c : cases) {
        Reset();
        TypeOver(CI2CForm::kIdDataView, u"earlier");
        Type(CI2CForm::kIdRegValue, "0x33");
        // The exchanges before the failing one succeed, so that the failure lands on the intended
        // step.
        for (int i = 0; i < c.failAt; ++i)
            fake.QueueAnswer("OK\r\n");
        fake.QueueFailure(0);
        Click(c.button);
        EXPECT_EQ(fake.Commands().size(), c.sent) << c.name;
        ExpectErrors({u"MERAKO not responding"}, c.name);
        EXPECT_EQ(Text(CI2CForm::kIdRegValue), u"0x33") << c.name;
        EXPECT_EQ(Dump(), u"earlier") << c.name;
    }
}

TEST_F(I2CPage, BusSpeedGoesToTheCheckedBusOnListChangeAndEitherRadioClick)
{
    fake.defaultReply.answer = "ERR,whatever\r\n"; // the answer is not examined
    Click(CI2CForm::kIdFpgaI2c);
    EXPECT_TRUE(driver->Checked(CI2CForm::kIdFpgaI2c));
    EXPECT_FALSE(driver->Checked(CI2CForm::kIdMcuI2c));
    Choose(CI2CForm::kIdBaudrate, 2);
    Click(CI2CForm::kIdMcuI2c);
    EXPECT_FALSE(driver->Checked(CI2CForm::kIdFpgaI2c));
    Click(CI2CForm::kIdMcuI2c); // already checked: sent again
    Choose(CI2CForm::kIdBaudrate, 1);
    // The first number is the bus, 2 for FPGA and 1 for MCU, and the second is the index in the
    // speed list. Going back to the MCU bus sends 1,2 and not 1,0: both buses share the one list,
    // and its current entry goes to whichever bus is checked.
    EXPECT_EQ(fake.Commands(),
              (Commands{"i2c configure 2,0\r\n", "i2c configure 2,2\r\n", "i2c configure 1,2\r\n",
                        "i2c configure 1,2\r\n", "i2c configure 1,1\r\n"}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(I2CPage, OperationsUseTheBusOfTheCheckedButton)
{
    // This sends a speed command as well; the Reset at the start of each round keeps it out of the
    // comparison.
    Click(CI2CForm::kIdFpgaI2c);
    fake.defaultReply.answer = "OK,1\r\n";
    // The count of 2 in the last two cases is what the byte count field holds at first, as nothing
    // is typed there.
    const struct {
        int button;
        Commands expected;
    } cases[] = {
        {CI2CForm::kIdReadReg, {"i2c write 2,0x5d,0x0\r\n", "i2c read 2,0x5d,1\r\n"}},
        {CI2CForm::kIdWriteReg, {"i2c write 2,0x5d,0x0,0x0\r\n"}},
        {CI2CForm::kIdReadArray, {"i2c write 2,0x5d,0x0\r\n", "i2c read 2,0x5d,2\r\n"}},
        {CI2CForm::kIdWriteBuffer, {"i2c write 2,0x5d,0x0\r\n", "i2c writebuffer 2,2,1\r\n"}},
    };
    for (const auto& c : cases) {
        Reset();
        // Read reg leaves the 1 from the default reply in this field, and Write reg would then
        // send 0x1 instead of 0x0.
        Type(CI2CForm::kIdRegValue, "0x00"); // Read reg overwrites it
        Click(c.button);
        EXPECT_EQ(fake.Commands(), c.expected) << c.button;
    }
}

TEST_F(I2CPage, SlaveAddressKeepsItsLow16BitsAndTheValueItsLowByte)
{
    // 0x12345 loses its top digit and goes out as 0x2345, without a message. In the same way 0x1FF
    // is sent as 0xff, and -1 further down becomes 0xffff.
    Type(CI2CForm::kIdSlaveAddress, "0x12345");
    Type(CI2CForm::kIdRegValue, "0x1FF");
    Click(CI2CForm::kIdWriteReg);
    EXPECT_EQ(fake.Commands(), Commands{"i2c write 1,0x2345,0x0,0xff\r\n"});

    Reset();
    Type(CI2CForm::kIdSlaveAddress, "-1");
    fake.QueueAnswer("OK\r\n");
    fake.QueueAnswer("OK,1\r\n");
    Click(CI2CForm::kIdReadReg);
    EXPECT_EQ(fake.Commands(), (Commands{"i2c write 1,0xffff,0x0\r\n", "i2c read 1,0xffff,1\r\n"}));
}

TEST_F(I2CPage, FieldsReadHexOnlyWith0xAndALeadingZeroAsOctal)
{
    // Reading stops at the first character that does not fit: 5D is decimal 5, 12abc is 12, and
    // x12 has no digits and gives 0. Leading spaces, a plus sign and a capital X are accepted. The
    // first row sends nothing because size 010 is 8, above the limit of 4. The empty row has size
    // 0, so its address write is left out.
    const struct {
        const char* slave;
        const char* size;
        const char* address;
        const char* count;
        Commands expected;
    } cases[] = {
        {"010", "010", "0", "2", {}}, // size 8: refused
        {"010", "01", "010", "010", {"i2c write 1,0x8,0x8\r\n", "i2c read 1,0x8,8\r\n"}},
        {"08", "1", "08", "08", {"i2c write 1,0x0,0x0\r\n", "i2c read 1,0x0,0\r\n"}},
        {"", "", "", "", {"i2c read 1,0x0,0\r\n"}},
        {"5D", "1", "x12", "12abc", {"i2c write 1,0x5,0x0\r\n", "i2c read 1,0x5,12\r\n"}},
        {" 0X5d", "+1", "0x1ff", "2", {"i2c write 1,0x5d,0xff\r\n", "i2c read 1,0x5d,2\r\n"}},
    };
    // One value is enough for Read array whatever count was asked for, so this reply suits each
    // row.
    fake.defaultReply.answer = "OK,1\r\n";
    for (const auto& c : cases) {
        Reset();
        Type(CI2CForm::kIdSlaveAddress, c.slave);
        SetRegister(c.size, c.address);
        Type(CI2CForm::kIdByteCount, c.count);
        Click(CI2CForm::kIdReadArray);
        EXPECT_EQ(fake.Commands(), c.expected) << c.slave << " " << c.size << " " << c.address;
    }
}
