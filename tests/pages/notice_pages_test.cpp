// The pages of the functions the panel does not operate yet: each shows its notice and nothing
// an operator can act on.
#include <gtest/gtest.h>

#include "pages/NoticeForms.h"
#include "tests/support/PageFixture.h"

// The typed suite needs a template with a single type parameter, and this alias also gives the
// suite its name. Both tests below run once for each page in NoticePages.
template <class Page> using NoticePage = testing_support::CPageFixture<Page>;

using NoticePages =
    ::testing::Types<pages::CI2SForm, pages::CCANForm, pages::CCameraForm, pages::CWFGForm>;
TYPED_TEST_SUITE(NoticePage, NoticePages);

TYPED_TEST(NoticePage, ShowsTheNoticeAndNoControlToActOn)
{
    // The template is checked rather than the screen, so adding any second control to one of these
    // pages fails here. Members need this-> because the base class depends on the type parameter.
    const auto& controls = this->page->Template().controls;
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].kind, ui::Kind::Label);
    EXPECT_STREQ(controls[0].text, "In develop");
    EXPECT_EQ(controls[0].id, ui::kNoId);
    EXPECT_TRUE(this->fake.calls.empty()) << "creating it sends nothing";
    EXPECT_TRUE(this->Boxes().empty());
}

TYPED_TEST(NoticePage, KeysInThePageDoNothing)
{
    // No control has an id to aim at, so the keys go to the page itself.
    for (testing_support::Key key : {testing_support::Key::Enter, testing_support::Key::KeypadEnter,
                                     testing_support::Key::Escape})
        this->driver->PressKey(ui::kNoId, key);
    EXPECT_TRUE(this->driver->Visible()) << "Escape must not close the page";
    EXPECT_TRUE(this->fake.calls.empty());
    EXPECT_TRUE(this->Boxes().empty());
}
