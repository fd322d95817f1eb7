// The dialog driver on Qt Widgets: typing into the line edit, a mouse click on the button, the
// list's activation signal and QTest's keys, as an operator's actions arrive.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/DialogDriver.h"
#include "ui/qt/DialogUnits.h"
#include "ui/qt/QtDialog.h"
#include "views/qt/HexEdit.h"

namespace testing_support {

namespace {

// Acts on the Qt widgets themselves, and reads most states through the dialog's Window(). An
// action whose control is missing records a fatal failure and returns from that method only, so a
// test can go on to further failures.
class CQtDialogDriver final : public IDialogDriver {
public:
    CQtDialogDriver(ui::CDialogBase& dialog, const CMessageRecorder& boxes)
        : IDialogDriver(dialog, boxes)
    {
    }

    void SetText(int id, std::u16string_view text) override
    {
        auto* edit = ui::qt::Item<QLineEdit>(m_dialog, id);
        ASSERT_NE(edit, nullptr) << "no edit field " << id;
        // Selection, deletion and insertion are the field's own editing steps, so its validator
        // and length limit apply as they do to typing.
        edit->selectAll();
        edit->del();
        edit->insert(ui::qt::ToQString(text));
    }
    void Click(int id) override
    {
        auto* button = ui::qt::Item<QAbstractButton>(m_dialog, id);
        ASSERT_NE(button, nullptr) << "no button " << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void Choose(int id, int index) override
    {
        auto* list = List(id);
        ASSERT_NE(list, nullptr) << "no list " << id;
        list->setCurrentIndex(index);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so a handler on
        // that signal needs it emitted here.
        emit list->activated(index);
    }
    void PressKey(int id, Key key) override
    {
        // kNoId stands for the dialog itself, for a key pressed with no particular control in
        // mind.
        QWidget* target = id == ui::kNoId ? ui::qt::Widget(m_dialog) : ui::qt::Item(m_dialog, id);
        ASSERT_NE(target, nullptr) << "no control " << id;
        // The focus moves first, as it would for an operator. A key that the control ignores is
        // passed by Qt to its parent, which is how Enter or Escape in a field can reach the
        // dialog.
        target->setFocus();
        switch (key) {
        case Key::Enter:
            QTest::keyClick(target, Qt::Key_Return);
            break;
        case Key::KeypadEnter:
            // Qt has separate codes for the two Enter keys, so a handler that knows only
            // Key_Return would miss this one.
            QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Key::Escape:
            QTest::keyClick(target, Qt::Key_Escape);
            break;
        }
    }
    void TypeOver(int id, std::u16string_view text) override
    {
        auto* view = ui::qt::Item<views::CHEXEdit>(m_dialog, id);
        ASSERT_NE(view, nullptr) << "no data view " << id;
        view->SelectAll();
        view->InsertText(ui::qt::ToQString(text));
    }

    std::u16string Text(int id) const override { return m_dialog.Window().Text(id); }
    bool Checked(int id) const override { return m_dialog.Window().Checked(id); }
    bool Enabled(int id) const override
    {
        // EXPECT_TRUE rather than ASSERT_TRUE, which cannot be used in a method that returns a
        // value.
        EXPECT_TRUE(m_dialog.Window().HasControl(id)) << "no control " << id;
        return m_dialog.Window().Enabled(id);
    }
    int ItemCount(int id) const override
    {
        const auto* list = List(id);
        EXPECT_NE(list, nullptr) << "no list " << id;
        return list ? list->count() : 0;
    }
    std::u16string ItemText(int id, int index) const override
    {
        const auto* list = List(id);
        EXPECT_NE(list, nullptr) << "no list " << id;
        return list ? ui::qt::FromQString(list->itemText(index)) : std::u16string();
    }
    int32_t ItemData(int id, int index) const override
    {
        return m_dialog.Window().ItemData(id, index);
    }
    int CurrentIndex(int id) const override { return m_dialog.Window().CurrentIndex(id); }
    // isVisible is true only when the parents are shown too, so a page in a host counts as visible
    // only after the host's window is shown.
    bool Visible() const override { return ui::qt::Widget(m_dialog)->isVisible(); }

private:
    QComboBox* List(int id) const { return ui::qt::Item<QComboBox>(m_dialog, id); }
};

// A plain top-level window that serves as the page's parent. The page is created on Handle() first
// and then passed to Show.
class CQtPageHost final : public IPageHost {
public:
    CQtPageHost()
    {
        const ui::CDialogUnits units(ui::DialogFont());
        // The page area is given in dialog units, which depend on the dialog font, so the pixel
        // size is worked out at run time.
        m_window.resize(units.ToPixels(QSize(kPageAreaWidth, kPageAreaHeight)));
    }
    ui::WindowHandle Handle() const override
    {
        // Handle() is const, but the handle is made from a pointer to a changeable widget.
        return ui::qt::ToHandle(const_cast<QWidget*>(&m_window));
    }
    void Show(ui::CDialogBase& page) override
    {
        // The page fills the host from its top left corner; it is shown before the window, so both
        // appear together.
        ui::qt::Widget(page)->setGeometry(m_window.rect());
        ui::qt::Widget(page)->show();
        m_window.show();
    }

private:
    // A QWidget deletes its children when it goes, so a page must be destroyed before its host, as
    // CHostedPage and CPageFixture do.
    QWidget m_window;
};

} // namespace

std::unique_ptr<IDialogDriver> MakeDialogDriver(ui::CDialogBase& dialog,
                                                const CMessageRecorder& boxes)
{
    return std::make_unique<CQtDialogDriver>(dialog, boxes);
}

std::unique_ptr<IPageHost> MakePageHost()
{
    return std::make_unique<CQtPageHost>();
}

void UseCommaDecimalToolkitLocale(bool commaDecimal)
{
    // The default holds for the whole process and for QLocale objects made by default from now on:
    // 1.5 is then written 1,5. A test that sets true must call again with false, or later tests
    // keep the comma.
    QLocale::setDefault(commaDecimal ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
}

} // namespace testing_support
