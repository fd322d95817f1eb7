// The keyboard in the data view of each page that has one, as in a multi-line edit box of a
// dialog: Tab and Shift+Tab move the focus, Enter and Escape go to the page and change nothing.
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "pages/I2CForm.h"
#include "pages/SDRAMForm.h"
#include "pages/SPIForm.h"
#include "tests/support/PageFixture.h"
#include "ui/qt/QtDialog.h"
#include "views/qt/HexEdit.h"

namespace {

// The keys that reach a widget, whether sent to it or passed on by a child.
class CKeyRecorder : public QObject {
public:
    std::vector<int> keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return QObject::eventFilter(watched, event);
    }
};

template <class Page> class DataViewKeys : public testing_support::CPageFixture<Page> {
protected:
    views::CHEXEdit* View()
    {
        return ui::qt::Widget(*this->page)->template findChild<views::CHEXEdit*>();
    }
};

using Pages = ::testing::Types<pages::CSDRAMForm, pages::CI2CForm, pages::CSPIForm>;
TYPED_TEST_SUITE(DataViewKeys, Pages);

TYPED_TEST(DataViewKeys, TabMovesTheFocusAndEnterAndEscapeReachThePage)
{
    views::CHEXEdit* view = this->View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const std::vector<uint8_t> bytes(100, 0x41);
    view->ShowHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const QString dump = view->Text();
    view->setFocus();
    view->SetCaret({1, 4});
    QApplication::processEvents();
    ASSERT_TRUE(view->hasFocus());

    CKeyRecorder atPage;
    ui::qt::Widget(*this->page)->installEventFilter(&atPage);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(view, Qt::Key_Escape);
    ui::qt::Widget(*this->page)->removeEventFilter(&atPage);
    EXPECT_EQ(atPage.keys, (std::vector<int>{Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}))
        << "passed on to the page, whose OnOK and OnCancel take them";
    EXPECT_EQ(view->Text(), dump) << "no line break typed";
    EXPECT_TRUE(view->hasFocus());
    EXPECT_TRUE(ui::qt::Widget(*this->page)->isVisible()) << "Escape does not close a page";
    EXPECT_TRUE(this->fake.calls.empty());
    EXPECT_TRUE(this->messages.messages.empty());

    QTest::keyClick(view, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    EXPECT_NE(next, view);
    EXPECT_TRUE(next && ui::qt::Widget(*this->page)->isAncestorOf(next))
        << "the next control of the page";
    EXPECT_EQ(view->Text(), dump) << "no tab typed";
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), view);
}

} // namespace
