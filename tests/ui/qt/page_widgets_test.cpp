// The pages' controls as Qt makes them: what Qt's accessibility reports of them, and how a
// line edit shows a long text. The page tests proper run on every toolkit (tests/pages/); these
// checks are about the Qt widgets themselves.
#include <QAccessible>
#include <QLineEdit>
#include <QRadioButton>
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/PageTable.h"
#include "pages/GeneralForm.h"
#include "pages/I2CForm.h"
#include "tests/support/PageFixture.h"
#include "ui/qt/QtDialog.h"

namespace {

using pages::CGeneralForm;
using pages::CI2CForm;
using Commands = std::vector<std::string>;
using QtGeneralPage = testing_support::CPageFixture<CGeneralForm>;
using QtI2CPage = testing_support::CPageFixture<CI2CForm>;

// A page of the panel's page table, created as the tab control creates it.
class QtPage : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        fake.QueueAnswer("OK,100000000\r\n");
        m_host = testing_support::MakePageHost();
        page = app::PageTable()[GetParam()].make(fake);
        page->Create(m_host->Handle());
        m_host->Show(*page);
    }

    testing_support::CFakeDeviceLink fake;
    testing_support::CMessageRecorder messages;
    std::unique_ptr<testing_support::IPageHost> m_host;
    std::unique_ptr<pages::CPageForm> page;
};

std::string Caption(const ::testing::TestParamInfo<int>& info)
{
    return testing_support::CaptionName(app::PageTable()[info.param].caption);
}

} // namespace

// The page tests' own list of the pages is the panel's page table.
// A screen reader announces each field and list by the label a sighted operator reads beside it;
// buttons and radios by their own captions.
TEST_P(QtPage, EveryFieldAndListIsNamedForAssistiveTechnology)
{
    for (const ui::ControlTemplate& control : page->Template().controls) {
        if (control.id == ui::kNoId)
            continue;
        QWidget* widget = ui::qt::Item(*page, control.id);
        ASSERT_NE(widget, nullptr) << control.id;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr) << control.id;
        const QString announced = accessible->text(QAccessible::Name);
        const QString name = QString::fromStdU16String(page->Window().AccessibleName(control.id));
        switch (control.kind) {
        case ui::Kind::Edit:
        case ui::Kind::DropList:
            EXPECT_FALSE(name.isEmpty()) << "control " << control.id << " is unnamed";
            EXPECT_EQ(announced, name) << "control " << control.id;
            EXPECT_FALSE(name.contains('&')) << name.toStdString();
            break;
        case ui::Kind::PushButton:
        case ui::Kind::RadioButton:
            EXPECT_EQ(announced, QString::fromUtf8(control.text).remove('&'))
                << "control " << control.id << " keeps its caption";
            break;
        default:
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PageTable, QtPage,
                         ::testing::Range(0, static_cast<int>(app::PageTable().size())), Caption);

TEST_F(QtGeneralPage, ALongAnswerIsShownFromItsFirstCharacter)
{
    auto* response = ui::qt::Item<QLineEdit>(*page, CGeneralForm::kIdResponse);
    const std::string longAnswer = "OK," + std::string(400, 'x') + "\r\n";
    fake.QueueAnswer(longAnswer);
    Click(CGeneralForm::kIdSend);
    ASSERT_EQ(Text(CGeneralForm::kIdResponse).size(), longAnswer.size());
    EXPECT_EQ(response->cursorPosition(), 0);
    (void)response->grab(); // lays the field out as it is painted
    EXPECT_LT(response->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
              response->width() / 4)
        << "the start of the answer, with its OK, is in sight";
}

TEST_F(QtI2CPage, AnAccessiblePressOfARadioButtonActsAsOneClick)
{
    fake.defaultReply.answer = "OK\r\n";
    auto* fpga = ui::qt::Item<QRadioButton>(*page, CI2CForm::kIdFpgaI2c);
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(fpga);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->actionInterface(), nullptr);
    EXPECT_EQ(item->role(), QAccessible::RadioButton);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("FPGA I2C"));
    EXPECT_FALSE(item->state().checked);
    const QStringList actions = item->actionInterface()->actionNames();
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::toggleAction()));
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::pressAction()));

    // Whichever action a screen reader uses, it is one click: checked, and the speed sent once.
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(fpga->isChecked());
    EXPECT_TRUE(item->state().checked);
    EXPECT_EQ(fake.Commands(), (Commands{"i2c configure 2,0\r\n"}));
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(fpga->isChecked()) << "a press of the checked button keeps it checked";
    EXPECT_EQ(fake.Commands(), (Commands{"i2c configure 2,0\r\n", "i2c configure 2,0\r\n"}));

    auto* mcu = ui::qt::Item<QRadioButton>(*page, CI2CForm::kIdMcuI2c);
    QAccessible::queryAccessibleInterface(mcu)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(mcu->isChecked());
    EXPECT_FALSE(fpga->isChecked());
    EXPECT_EQ(fake.Commands().size(), 3u);
    EXPECT_EQ(fake.Commands().back(), "i2c configure 1,0\r\n");
    EXPECT_TRUE(messages.messages.empty());
}
