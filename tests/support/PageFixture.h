#pragma once

#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pages/PageForm.h"
#include "tests/fake/FakeDeviceLink.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/Dumps.h"
#include "tests/support/Recorders.h"

namespace testing_support {

// The lines of a data view's text, split at its CR LF line ends.
inline std::vector<std::u16string> LinesOf(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    for (;;) {
        const std::size_t end = text.find(u"\r\n");
        lines.emplace_back(text.substr(0, end));
        if (end == std::u16string_view::npos)
            return lines;
        text.remove_prefix(end + 2);
    }
}

// A test's name made of a page's caption: its letters and digits ("I2S (Audio)": "I2SAudio").
inline std::string CaptionName(const char* caption)
{
    std::string name;
    for (const char* c = caption; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

// A page made elsewhere (from the page table, on any link), created as the tab control creates
// it in a host of the page area's size and driven through the dialog driver; the driver, the
// page and the host go in that order.
class CHostedPage {
public:
    CHostedPage(std::unique_ptr<pages::CPageForm> made, const CMessageRecorder& boxes)
        : host(MakePageHost()), page(std::move(made))
    {
        page->Create(host->Handle());
        driver = MakeDialogDriver(*page, boxes);
        host->Show(*page);
    }
    ~CHostedPage()
    {
        driver.reset();
        page.reset();
    }
    CHostedPage(const CHostedPage&) = delete;
    CHostedPage& operator=(const CHostedPage&) = delete;

    std::unique_ptr<IPageHost> host;
    std::unique_ptr<pages::CPageForm> page;
    std::unique_ptr<IDialogDriver> driver;
};

// A page created as the tab control creates it, in a host of the page area's size, on a fake
// adapter, with message boxes recorded. The page is driven only through the dialog driver, by
// control ID, so the tests know no toolkit.
template <class Page> class CPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_host = MakePageHost();
        page = std::make_unique<Page>(fake);
        page->Create(m_host->Handle());
        driver = MakeDialogDriver(*page, messages);
        m_host->Show(*page);
    }
    void TearDown() override
    {
        driver.reset();
        page.reset();
        m_host.reset();
    }

    // The operator's actions and what the operator reads, by control ID (see IDialogDriver).
    void Type(int id, std::u16string_view text) { driver->SetText(id, text); }
    void Type(int id, const char* utf8) { driver->SetText(id, FromUtf8(utf8)); }
    void Click(int id) { driver->Click(id); }
    void Choose(int id, int index) { driver->Choose(id, index); }
    void TypeOver(int id, std::u16string_view text) { driver->TypeOver(id, text); }
    // The message boxes the page has shown, as the driver reads them.
    const std::vector<CMessageRecorder::Message>& Boxes() const { return driver->Boxes(); }
    std::vector<std::u16string> BoxTexts() const
    {
        std::vector<std::u16string> texts;
        for (const CMessageRecorder::Message& box : Boxes())
            texts.push_back(box.text);
        return texts;
    }
    std::u16string Text(int id) const { return driver->Text(id); }
    std::u16string ItemText(int id, int index) const { return driver->ItemText(id, index); }
    std::u16string ViewText(int id) const { return driver->ViewText(id); }
    // Exactly these messages, each an error box owned by the page.
    void ExpectErrors(const std::vector<std::u16string>& texts, const std::string& context = {})
    {
        EXPECT_EQ(BoxTexts(), texts) << context;
        for (const auto& m : Boxes()) {
            EXPECT_EQ(m.title, u"Error") << context;
            EXPECT_EQ(m.icon, ui::Icon::Warning) << context;
            EXPECT_EQ(m.owner, page.get()) << context;
        }
    }
    // Exactly one message, with this title and icon, owned by the page.
    void ExpectOneMessage(std::string_view text, std::string_view title, ui::Icon icon)
    {
        ASSERT_EQ(BoxTexts(), std::vector<std::u16string>{FromUtf8(text)});
        EXPECT_EQ(Boxes()[0].title, FromUtf8(title));
        EXPECT_EQ(Boxes()[0].icon, icon);
        EXPECT_EQ(Boxes()[0].owner, page.get());
    }
    // The one command sent since the last Reset, or how many there were instead.
    std::string SentCommand() const
    {
        const std::vector<std::string> sent = fake.Commands();
        if (sent.size() == 1)
            return sent[0];
        std::string count = std::to_string(sent.size());
        count.append(" commands, not 1");
        return count;
    }
    // Forgets the calls and messages so far, so that a case sees only its own.
    void Reset()
    {
        fake.calls.clear();
        messages.Clear();
    }

    testing_support::CFakeDeviceLink fake;
    CMessageRecorder messages;
    std::unique_ptr<Page> page;
    std::unique_ptr<IDialogDriver> driver;

private:
    std::unique_ptr<IPageHost> m_host;
};

} // namespace testing_support
