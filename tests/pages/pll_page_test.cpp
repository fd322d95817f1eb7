/*
 * Checks how the PLL page converts between the kilohertz text in its field and the whole hertz in
 * the "pll getfreq" and "pll setfreq" commands. Answers are queued on the fake adapter before the
 * action that uses them, and the commands it recorded are compared afterwards. Since creating the
 * page already sends a read, one fixture leaves creation to the test and the other, built on it,
 * starts from a page showing 100000.000. The last test repeats the conversions while a scoped
 * object holds the process on a comma-decimal locale.
 */
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/PLLForm.h"
#include "tests/support/Files.h"
#include "tests/support/PageFixture.h"
#include "tests/support/SystemFaults.h"

using pages::CPLLForm;

namespace {

// The page reads the frequency as soon as it is created, so each test scripts that read before
// it creates the page.
class PllStartUp : public testing_support::CPageFixture<CPLLForm> {
protected:
    // Left empty on purpose: the base SetUp would create the page before the test has queued the
    // answer to its first read. A test calls CreatePage once the answer is in place.
    void SetUp() override {}
    void CreatePage() { CPageFixture::SetUp(); }
};

// The page created on an adapter that answers the start-up read with 100 MHz.
class PllPage : public PllStartUp {
protected:
    // A failed assertion here keeps the test body from running. The start-up read is cleared from
    // the record last, so tests see only the commands they cause themselves.
    void SetUp() override
    {
        fake.QueueAnswer("OK,100000000\r\n");
        CreatePage();
        ASSERT_EQ(Text(CPLLForm::kIdFrequency), u"100000.000");
        ASSERT_TRUE(Boxes().empty());
        fake.calls.clear();
    }

    // Returns the one command that Set sent. With none or several it returns a text such as "(0
    // commands)", which matches no expected command and shows the number in the failure. The
    // earlier call record is lost.
    std::string SetFrequency(const char* typed)
    {
        fake.calls.clear();
        Type(CPLLForm::kIdFrequency, typed);
        Click(CPLLForm::kIdSet);
        const std::vector<std::string> sent = fake.Commands();
        return sent.size() == 1 ? sent[0] : "(" + std::to_string(sent.size()) + " commands)";
    }
};

} // namespace

TEST_F(PllStartUp, CreatingThePageReadsTheFrequencyOnce)
{
    fake.QueueAnswer("OK,100000000\r\n");
    CreatePage();
    EXPECT_EQ(fake.Commands(), std::vector<std::string>{"pll getfreq\r\n"});
    EXPECT_EQ(Text(CPLLForm::kIdFrequency), u"100000.000");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PllStartUp, AnAdapterThatDoesNotAnswerShowsOneMessageAndLeavesTheFieldEmpty)
{
    fake.QueueFailure();
    CreatePage();
    EXPECT_EQ(fake.Commands(), std::vector<std::string>{"pll getfreq\r\n"});
    ASSERT_EQ(BoxTexts(), std::vector<std::u16string>{u"MERAKO not responding"});
    EXPECT_EQ(Boxes()[0].title, u"Error");
    EXPECT_EQ(Boxes()[0].icon, ui::Icon::Warning);
    EXPECT_EQ(Boxes()[0].owner, page.get());
    EXPECT_EQ(Text(CPLLForm::kIdFrequency), u"");
}

// An answer that arrives without a value differs from no answer at all: the message names the
// frequency, and the field becomes 0.000 instead of staying empty.
TEST_F(PllStartUp, AnAnswerWithoutDataAtStartShowsItsMessageThenZero)
{
    fake.QueueAnswer("OK\r\n");
    CreatePage();
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"MERAKO cannot get PLL frequency"});
    EXPECT_EQ(Text(CPLLForm::kIdFrequency), u"0.000");
}

TEST_F(PllPage, SetSendsTheTypedKilohertzAsHertz)
{
    // The typed number is multiplied by 1000 and sent as whole hertz, so 0.0004 kHz, or 0.4 Hz,
    // becomes 0. For 5000000 the product is 5,000,000,000, and taking away 4,294,967,296 leaves
    // 705,032,704. For 1e16 it is 1e19, above the signed 64-bit maximum of about 9.22e18.
    const struct {
        const char* typed;
        std::string sent;
    } cases[] = {
        {"100000", "pll setfreq 100000000\r\n"},
        {"0.5", "pll setfreq 500\r\n"},
        {"-5", "pll setfreq -5000\r\n"},
        {"0.0004", "pll setfreq 0\r\n"},
        {"1e3", "pll setfreq 1000000\r\n"},
        {"0x10", "pll setfreq 16000\r\n"},
        {"inf", "pll setfreq 0\r\n"},
        {"nan", "pll setfreq 0\r\n"},
        {"", "pll setfreq 0\r\n"},
        {"abc", "pll setfreq 0\r\n"},
        {" 12345.678 kHz", "pll setfreq 12345678\r\n"},
        // More than seven significant digits go out exactly.
        {"123456.789", "pll setfreq 123456789\r\n"},
        {"528080.433", "pll setfreq 528080433\r\n"},
        // Beyond 32 bits: the low 32 bits as a signed number; beyond 64 bits: 0.
        {"2147483.648", "pll setfreq -2147483648\r\n"},
        {"5000000", "pll setfreq 705032704\r\n"},
        {"1e16", "pll setfreq 0\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetFrequency(c.typed), c.sent) << '"' << c.typed << '"';
    EXPECT_TRUE(Boxes().empty());
}

// Set reports only a failed transfer. An answer beginning with ERR passes without a message, and
// the field keeps the operator's text, "5" and not "5.000".
TEST_F(PllPage, SetIgnoresTheAnswerAndLeavesTheField)
{
    fake.QueueAnswer("ERR,out of range\r\n");
    EXPECT_EQ(SetFrequency("5"), "pll setfreq 5000\r\n");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Text(CPLLForm::kIdFrequency), u"5") << "the field is not read back";

    fake.QueueFailure();
    EXPECT_EQ(SetFrequency("7"), "pll setfreq 7000\r\n");
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"MERAKO not responding"});
    EXPECT_EQ(Text(CPLLForm::kIdFrequency), u"7");
}

// The value is read as unsigned hertz, in decimal or with a 0x prefix, and shown divided by 1000
// with three decimals: 12345 gives 12.345. The largest 32-bit value stays positive here, whereas
// Set sends such values as signed numbers.
TEST_F(PllPage, GetShowsTheFirstValueInKilohertz)
{
    const struct {
        std::string answer;
        const char16_t* shown;
    } cases[] = {
        {"OK,100000000\r\n", u"100000.000"},
        {"OK,12345\r\n", u"12.345"},
        {"OK,0x5F5E100\r\n", u"100000.000"},
        {"OK,100000000,5\r\n", u"100000.000"},
        {"OK,abc\r\n", u"0.000"},
        // Every digit of a large value survives.
        {"OK,123456789\r\n", u"123456.789"},
        {"OK,810000001\r\n", u"810000.001"},
        {"OK,4294967295\r\n", u"4294967.295"},
    };
    for (const auto& c : cases) {
        fake.calls.clear();
        // The placeholder makes sure that the expected text was written by this Get and is not
        // left from the previous case, as several cases show the same frequency.
        Type(CPLLForm::kIdFrequency, "typed");
        fake.QueueAnswer(c.answer);
        Click(CPLLForm::kIdGet);
        EXPECT_EQ(fake.Commands(), std::vector<std::string>{"pll getfreq\r\n"});
        EXPECT_EQ(Text(CPLLForm::kIdFrequency), c.shown) << c.answer;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PllPage, GetWithoutDataShowsItsMessageThenZero)
{
    // The prefix is compared with regard to case, so "ok,100000000" counts as an answer without
    // data even though a number follows.
    for (const std::string answer : {"OK\r\n", "ERR,busy\r\n", "ok,100000000\r\n"}) {
        messages.Clear();
        Type(CPLLForm::kIdFrequency, "typed");
        fake.QueueAnswer(answer);
        Click(CPLLForm::kIdGet);
        ASSERT_EQ(BoxTexts(), std::vector<std::u16string>{u"MERAKO cannot get PLL frequency"})
            << answer;
        EXPECT_EQ(Boxes()[0].title, u"Error");
        EXPECT_EQ(Boxes()[0].icon, ui::Icon::Warning);
        EXPECT_EQ(Boxes()[0].owner, page.get());
        EXPECT_EQ(Text(CPLLForm::kIdFrequency), u"0.000");
    }
}

// When the transfer fails there is no value to show, so the typed text stays; only an answer
// without data resets the field to 0.000.
TEST_F(PllPage, FailedGetLeavesTheField)
{
    Type(CPLLForm::kIdFrequency, "typed");
    fake.QueueFailure();
    Click(CPLLForm::kIdGet);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"MERAKO not responding"});
    EXPECT_EQ(Text(CPLLForm::kIdFrequency), u"typed");
}

// Get followed by Set must not alter the frequency. A single-precision float moves in steps of 32
// at this size and would turn 528080433 into 528080448.
TEST_F(PllPage, AFrequencyReadIsSentBackExactly)
{
    fake.QueueAnswer("OK,528080433\r\n");
    Click(CPLLForm::kIdGet);
    Click(CPLLForm::kIdSet);
    EXPECT_EQ(fake.Commands(),
              (std::vector<std::string>{"pll getfreq\r\n", "pll setfreq 528080433\r\n"}));
}

namespace {

bool CLocaleWritesComma()
{
    // A locale that only claims a comma is not enough: strtod must really stop at the point.
    return std::strcmp(std::localeconv()->decimal_point, ",") == 0 &&
           std::strtod("0.5", nullptr) == 0.0;
}

// Puts the C library and the toolkit's default locale on German number formats for its
// lifetime, as on an operator's machine set up for German. The C locale comes from the installed
// ones, or else is compiled into a temporary folder from the locale sources of the C library.
class CCommaDecimalLocale {
public:
    // The name is copied into a string before anything else, because later setlocale calls may
    // overwrite the text that the returned pointer refers to.
    CCommaDecimalLocale() : m_savedC(std::setlocale(LC_ALL, nullptr))
    {
        if (const char* path = std::getenv("LOCPATH"))
            m_savedLocPath = path;
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "German_Germany.1252"}) {
            // A locale that loads but does not use a comma is passed over; the next successful
            // setlocale or Restore replaces it.
            if (std::setlocale(LC_ALL, name) && CLocaleWritesComma()) {
                m_active = true;
                break;
            }
        }
        if (!m_active)
            m_active = CompileGermanLocale();
        // The toolkit is switched only together with the C library. If no locale could be had,
        // whatever the attempts changed is undone at once, and Active returns false.
        if (m_active)
            testing_support::UseCommaDecimalToolkitLocale(true);
        else
            Restore();
    }
    ~CCommaDecimalLocale() { Restore(); }

    bool Active() const { return m_active; }

private:
    bool CompileGermanLocale()
    {
        m_dir = std::make_unique<testing_support::CTempFolder>();
        return testing_support::CompileLocale(m_dir->Path(), "de_DE") &&
               std::setlocale(LC_ALL, "de_DE.UTF-8") && CLocaleWritesComma();
    }

    // LOCPATH goes back first because the C library may search it when setlocale loads the saved
    // locale. A second run, as after a failed constructor attempt, sets the same values again.
    void Restore()
    {
        testing_support::SetEnvironment("LOCPATH", m_savedLocPath);
        std::setlocale(LC_ALL, m_savedC.c_str());
        testing_support::UseCommaDecimalToolkitLocale(false);
    }

    std::string m_savedC;
    // Stays empty if the variable was not set, which is not the same as being set to an empty
    // text.
    std::optional<std::string> m_savedLocPath;
    bool m_active = false;
    // The folder goes away after the destructor body, so Restore has already left the compiled
    // locale by then.
    std::unique_ptr<testing_support::CTempFolder> m_dir;
};

} // namespace

TEST_F(PllPage, NumbersAreTheSameUnderACommaDecimalLocale)
{
    // The fixture has already created the page, so the switch affects only the conversions made
    // from here on. Skipping also runs the destructor and restores the locale.
    CCommaDecimalLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no comma-decimal C locale: none installed (de_DE.UTF-8) and localedef "
                        "could not compile one (Debian package 'locales')";

    EXPECT_EQ(SetFrequency("0.5"), "pll setfreq 500\r\n");
    EXPECT_EQ(SetFrequency("123456.789"), "pll setfreq 123456789\r\n");
    // Reading stops at the comma, leaving 1 kHz, or 1000 Hz, even though the locale would take
    // "1,5" as one and a half.
    EXPECT_EQ(SetFrequency("1,5"), "pll setfreq 1000\r\n") << "a comma ends the number";
    // Hexadecimal 1.8 is 1.5, and p1 doubles it to 3 kHz, so the point has to be understood in
    // this notation as well.
    EXPECT_EQ(SetFrequency("0x1.8p1"), "pll setfreq 3000\r\n");

    fake.QueueAnswer("OK,12345\r\n");
    Click(CPLLForm::kIdGet);
    EXPECT_EQ(Text(CPLLForm::kIdFrequency), u"12.345");
    EXPECT_TRUE(Boxes().empty());
}
