// The focus a dialog gives when it is activated: the first tab stop that is enabled and shown,
// else the dialog itself. The rule lives once in the dialog base; this runs it on Qt's widgets.
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/DialogDriver.h"
#include "ui/Dialog.h"
#include "ui/qt/QtDialog.h"

namespace {

using namespace ui;
using namespace ui::style;

constexpr int kIdFirst = 1001, kIdSecond = 1002, kIdThird = 1003, kIdNoStop = 1004;

// The edit without kTabStop stands ahead of the three tab stops, so a search that ignored the
// style would land on it instead of on kIdFirst.
constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::Label, "Name:", 7, 7, 40, 8, 0},
    {kIdNoStop, Kind::Edit, "", 50, 7, 60, 14, kBorder},
    {kIdFirst, Kind::Edit, "", 50, 25, 60, 14, kBorder | kTabStop},
    {kIdSecond, Kind::PushButton, "Send", 50, 43, 60, 14, kTabStop},
    {kIdThird, Kind::DropList, "", 50, 61, 60, 40, kTabStop},
};
constexpr DialogTemplate kTemplate = {900, "", 150, 100, kControls};

class CSample : public CDialogBase {
public:
    CSample() : CDialogBase(kTemplate) {}
};

// A flag left false keeps its control enabled and shown. The edit without a tab stop has no flag,
// so it stays usable in each case and must still be passed over.
struct FocusCase {
    const char* name;
    bool firstHidden, firstDisabled, secondHidden, thirdDisabled;
    int expected; // kNoId: the dialog itself
};

class FirstFocus : public ::testing::TestWithParam<FocusCase> {};

} // namespace

TEST_P(FirstFocus, GoesToTheFirstTabStopThatIsEnabledAndShown)
{
    const FocusCase& c = GetParam();
    auto host = testing_support::MakePageHost();
    CSample page;
    ASSERT_TRUE(page.Create(host->Handle()));
    host->Show(page);
    page.Window().Show(kIdFirst, !c.firstHidden);
    page.Window().Enable(kIdFirst, !c.firstDisabled);
    page.Window().Show(kIdSecond, !c.secondHidden);
    page.Window().Enable(kIdThird, !c.thirdDisabled);

    page.FocusFirstControl();

    QWidget* expected = c.expected == kNoId ? ui::qt::Widget(page) : ui::qt::Item(page, c.expected);
    ASSERT_NE(expected, nullptr);
    // focusWidget() gives the widget within the page that last took focus, so the check does not
    // depend on the test window being the active one.
    EXPECT_EQ(ui::qt::Widget(page)->focusWidget(), expected);
}

// NoneLeft disables the first tab stop, hides the second and disables the third, so focus falls to
// the page's own widget although kIdNoStop is still usable.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstFocus,
    ::testing::Values(FocusCase{"AllThere", false, false, false, false, kIdFirst},
                      FocusCase{"FirstHidden", true, false, false, false, kIdSecond},
                      FocusCase{"FirstDisabled", false, true, false, false, kIdSecond},
                      FocusCase{"FirstTwoHidden", true, false, true, false, kIdThird},
                      FocusCase{"NoneLeft", false, true, true, true, kNoId}),
    [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });
