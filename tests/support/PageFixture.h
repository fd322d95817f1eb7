#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "pages/PageForm.h"
#include "tests/fake/FakeDeviceLink.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/Recorders.h"
#include "ui/qt/QtDialog.h"
#include "views/HexEdit.h"

namespace testing_support {

// The text a data view shows for these bytes, as an independent view renders them.
inline QString DumpOf(const std::vector<uint8_t>& bytes)
{
    views::CHEXEdit reference;
    reference.ShowHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return reference.Text();
}

// Replaces whatever a data view shows with text, as the operator would by selecting all and
// typing over it.
inline void TypeOver(views::CHEXEdit& view, const QString& text)
{
    view.SelectAll();
    view.InsertText(text);
}

// A page created as the tab control creates it, on a fake adapter, with message boxes recorded.
// Widgets are driven as an operator drives them: typing, clicking, choosing list items.
template <class Page> class CPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(800, 400);
        page = std::make_unique<Page>(fake);
        page->Create(ui::qt::ToHandle(m_host.get()));
        driver = MakeDialogDriver(*page);
        Window()->setGeometry(0, 0, 800, 400);
        Window()->show();
        m_host->show();
    }
    void TearDown() override
    {
        driver.reset();
        page.reset();
        m_host.reset();
    }

    // The operator's actions and what the operator reads, by control ID (see IDialogDriver).
    void Type(int id, const QString& text) { driver->SetText(id, text.toStdU16String()); }
    void Click(int id) { driver->Click(id); }
    void Choose(int id, int index) { driver->Choose(id, index); }
    QString Text(int id) const { return QString::fromStdU16String(driver->Text(id)); }
    QString ItemText(int id, int index) const
    {
        return QString::fromStdU16String(driver->ItemText(id, index));
    }
    // The page's window, and a control's widget by ID.
    QDialog* Window() const { return ui::qt::Widget(*page); }
    template <class W = QWidget> W* Widget(int id) const { return ui::qt::Item<W>(*page, id); }
    // The data view of a control, as the widget the operator works in.
    views::CHEXEdit& View(int id) const
    {
        auto* view = ui::qt::Item<views::CHEXEdit>(*page, id);
        EXPECT_NE(view, nullptr) << "no data view " << id;
        return *view;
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
    std::unique_ptr<QWidget> m_host;
};

} // namespace testing_support
