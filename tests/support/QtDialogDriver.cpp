// The dialog driver on Qt Widgets: typing into the line edit, a mouse click on the button, the
// list's activation signal, as an operator's actions arrive.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/DialogDriver.h"
#include "ui/qt/QtDialog.h"

namespace testing_support {

namespace {

// Finds each control by its ID. An action on a missing control records a fatal failure and returns
// before touching it; ASSERT_NE leaves only that method, so the test itself runs on.
class CQtDialogDriver final : public IDialogDriver {
public:
    explicit CQtDialogDriver(ui::CDialogBase& dialog) : m_dialog(dialog) {}

    void SetText(int id, std::u16string_view text) override
    {
        auto* edit = ui::qt::Item<QLineEdit>(m_dialog, id);
        ASSERT_NE(edit, nullptr) << "no edit field " << id;
        // Edits through the field's own selection and insertion, which apply its validator and
        // length limit as typing does.
        edit->selectAll();
        edit->del();
        edit->insert(ui::qt::ToQString(text));
    }
    void Click(int id) override
    {
        auto* button = ui::qt::Item<QAbstractButton>(m_dialog, id);
        ASSERT_NE(button, nullptr) << "no button " << id;
        // A press and a release in the middle of the button; a disabled button ignores them.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void Choose(int id, int index) override
    {
        auto* list = List(id);
        ASSERT_NE(list, nullptr) << "no list " << id;
        // Changing the index does not emit activated, which Qt keeps for a choice made by the
        // user, so it is emitted by hand, even when index was already the current one.
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    std::u16string Text(int id) const override { return m_dialog.GetDlgItemText(id); }
    bool Checked(int id) const override { return m_dialog.IsDlgButtonChecked(id); }
    bool Enabled(int id) const override
    {
        EXPECT_TRUE(m_dialog.HasDlgItem(id)) << "no control " << id;
        return m_dialog.IsDlgItemEnabled(id);
    }
    int ItemCount(int id) const override
    {
        const auto* list = List(id);
        // ASSERT_NE needs a method that returns void, so the queries record the failure with
        // EXPECT_NE and return 0 or an empty text.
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
        return m_dialog.GetComboItemData(id, index);
    }
    int CurrentIndex(int id) const override { return m_dialog.GetComboCurSel(id); }

private:
    QComboBox* List(int id) const { return ui::qt::Item<QComboBox>(m_dialog, id); }

    // Only a reference: the dialog must outlive the driver.
    ui::CDialogBase& m_dialog;
};

} // namespace

std::unique_ptr<IDialogDriver> MakeDialogDriver(ui::CDialogBase& dialog)
{
    return std::make_unique<CQtDialogDriver>(dialog);
}

} // namespace testing_support
