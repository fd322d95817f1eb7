/*
 * Checks the dialog templates first as plain data and then as the Qt widgets built from them. The
 * data checks cover identifiers and the link between the page table and the templates. The others
 * build each template as a bare CBuiltDialog inside a temporary host widget, then read the focus
 * chain, the caption widths and the control rectangles back from Qt. Nothing is shared between the
 * tests, and each dialog is built afresh, so a failure message names the template it came from.
 */
#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

#include "app/PageTable.h"
#include "app/ShellTemplates.h"
#include "tests/fake/FakeDeviceLink.h"
#include "ui/Dialog.h"
#include "ui/qt/DialogUnits.h"
#include "ui/qt/GroupFrame.h"
#include "ui/qt/QtDialog.h"

namespace {

// A caption as it is drawn: the "&" that marks a mnemonic letter takes no room.
QString Drawn(QString text)
{
    // An "&" is removed unless another one follows it, so "&File" becomes "File" and "Save &&
    // quit" becomes "Save & quit". Removing both of a pair would measure the caption narrower than
    // it is drawn.
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// A dialog with nothing beyond its template: the inherited constructor accepts whichever
// DialogTemplate a test passes, so layouts can be built without any page logic.
class CBuiltDialog : public ui::CDialogBase {
public:
    using ui::CDialogBase::CDialogBase;
};

} // namespace

TEST(Templates, ControlIdsAreUniqueWithinEachTemplate)
{
    std::set<int> templateIds;
    for (const ui::DialogTemplate* t : app::AllTemplates()) {
        const int id = t->id;
        EXPECT_TRUE(templateIds.insert(id).second) << "template " << id << " listed twice";
        // The set starts empty for each template, so two templates may use the same control
        // identifier; template identifiers themselves must differ across the whole list.
        std::set<int> seen;
        for (const ui::ControlTemplate& control : t->controls) {
            // kNoId marks controls that nothing looks up, and several in one template may carry
            // it.
            if (control.id == ui::kNoId)
                continue;
            EXPECT_TRUE(seen.insert(control.id).second)
                << "template " << id << " repeats control " << control.id;
        }
    }
}

// A page's entry in the page table is all the shell knows of it: the template it names is the one
// the page is built from, and its screenshot button is a push button of that template.
TEST(Templates, EveryPageEntryNamesThePagesOwnTemplateAndButton)
{
    testing_support::CFakeDeviceLink fake;
    for (const app::CPageEntry& entry : app::PageTable()) {
        SCOPED_TRACE(entry.caption);
        const auto page = entry.make(fake);
        // Addresses are compared, so a page built from an equal copy of the template would fail
        // too.
        EXPECT_EQ(&page->Template(), entry.dialogTemplate);
        if (entry.screenshotButton == ui::kNoId)
            continue;
        const auto& controls = entry.dialogTemplate->controls;
        EXPECT_TRUE(std::any_of(controls.begin(), controls.end(),
                                [&](const ui::ControlTemplate& c) {
                                    // Both conditions must hold for the same control; a label or
                                    // field that carries the identifier is not enough.
                                    return c.id == entry.screenshotButton &&
                                           c.kind == ui::Kind::PushButton;
                                }))
            << "no button " << entry.screenshotButton;
    }
}

// Collects the identified tab stops in template order, then walks Qt's focus chain from each one
// and expects to arrive at the one listed next.
TEST(Templates, TabOrderIsTemplateOrder)
{
    for (const ui::DialogTemplate* t : app::AllTemplates()) {
        const int id = t->id;
        // The host is declared before the dialog and so destroyed after it; the dialog must not
        // outlive the widget it was created in.
        QWidget host;
        CBuiltDialog dialog(*t);
        dialog.Create(ui::qt::ToHandle(&host));
        std::vector<QWidget*> expected;
        for (const ui::ControlTemplate& control : t->controls)
            if ((control.style & ui::style::kTabStop) && control.id != ui::kNoId)
                expected.push_back(ui::qt::Item(dialog, control.id));
        // Writing the bound as i + 1 keeps it valid for a template without tab stops, where size()
        // - 1 would wrap round to a huge unsigned number.
        for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
            // The next tab stop after a control, skipping the widgets inside it and those Tab
            // passes by.
            QWidget* next = expected[i]->nextInFocusChain();
            // The walk ends at the expected control or at the first outside widget that accepts
            // Tab. Stopping at the latter is what exposes a wrong order, since a stray tab stop in
            // between is then compared and fails.
            while (next && next != expected[i + 1] &&
                   (expected[i]->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus)))
                next = next->nextInFocusChain();
            EXPECT_EQ(next, expected[i + 1]) << "template " << id << " after control " << i;
        }
    }
}

TEST(Templates, EveryCaptionFitsItsControlAtTheDialogFont)
{
    const QFont font = ui::DialogFont();
    const QFontMetrics metrics(font);
    // Liberation Sans has the widths the layouts were made with; another face may clip.
    EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans") << "fonts-liberation is not installed";

    for (const ui::DialogTemplate* t : app::AllTemplates()) {
        const int id = t->id;
        QWidget host;
        CBuiltDialog dialog(*t);
        dialog.Create(ui::qt::ToHandle(&host));
        for (QLabel* label : ui::qt::Widget(dialog)->findChildren<QLabel*>()) {
            const QString text = label->text();
            if (text.isEmpty())
                continue;
            if (label->wordWrap()) {
                // The width is the label's own, while 10000 leaves the height practically
                // unlimited, so the result is the height the wrapped text really needs.
                const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 10000),
                                                          Qt::TextWordWrap | Qt::AlignLeft, text);
                EXPECT_LE(needed.height(), label->height() + 1)
                    << "template " << id << ": \"" << text.toStdString() << '"';
            } else {
                EXPECT_LE(metrics.horizontalAdvance(text), label->width())
                    << "template " << id << ": \"" << text.toStdString() << '"';
            }
        }
        // Button text is measured without its mnemonic mark, and the style's button margin is
        // added because the caption cannot use the full width.
        for (QPushButton* button : ui::qt::Widget(dialog)->findChildren<QPushButton*>())
            EXPECT_LE(metrics.horizontalAdvance(Drawn(button->text())) +
                          ui::qt::Widget(dialog)->style()->pixelMetric(QStyle::PM_ButtonMargin),
                      button->width())
                << "template " << id << ": \"" << button->text().toStdString() << '"';
        // The size hint of a radio button includes its round indicator, which the text width alone
        // would leave out.
        for (QRadioButton* radio : ui::qt::Widget(dialog)->findChildren<QRadioButton*>())
            EXPECT_LE(radio->sizeHint().width(), radio->width())
                << "template " << id << ": \"" << radio->text().toStdString() << '"';
        for (ui::CGroupFrame* group : ui::qt::Widget(dialog)->findChildren<ui::CGroupFrame*>())
            EXPECT_LE(metrics.horizontalAdvance(group->Title()) + 2 * metrics.averageCharWidth(),
                      group->width())
                << "template " << id << ": \"" << group->Title().toStdString() << '"';
    }
}

TEST(Templates, NoControlLiesOverAnother)
{
    for (const ui::DialogTemplate* t : app::AllTemplates()) {
        const int id = t->id;
        QWidget host;
        CBuiltDialog dialog(*t);
        dialog.Create(ui::qt::ToHandle(&host));
        // Template sizes are in dialog units, so they are converted with the dialog font before
        // the controls are checked against the dialog's edges.
        ui::qt::Widget(dialog)->resize(
            ui::CDialogUnits(ui::DialogFont())
                .ToPixels(QSize(dialog.Template().width, dialog.Template().height)));
        // Group frames surround the others; everything else keeps to its own place.
        std::vector<QWidget*> widgets;
        // children() lists direct children, so the inner widgets of a compound control are not
        // compared with the control that holds them. It also means that the rectangles share the
        // dialog's coordinates.
        for (QObject* child : ui::qt::Widget(dialog)->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // The tab control is left out along with the frames, so a control placed over its area
            // is not reported.
            if (w && !qobject_cast<ui::CGroupFrame*>(w) &&
                w->property("merako_id").toInt() != app::main_dialog::kIdTabControl)
                widgets.push_back(w);
        }
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            EXPECT_TRUE(ui::qt::Widget(dialog)->rect().contains(widgets[i]->geometry()))
                << "template " << id;
            // Starting at i + 1 compares each pair once and no widget with itself. Rectangles that
            // merely touch pass: one covering x 0 to 9 does not intersect one starting at 10.
            for (std::size_t j = i + 1; j < widgets.size(); ++j)
                EXPECT_FALSE(widgets[i]->geometry().intersects(widgets[j]->geometry()))
                    << "template " << id << ": " << widgets[i]->metaObject()->className() << " "
                    << widgets[i]->property("merako_id").toInt() << " and "
                    << widgets[j]->metaObject()->className() << " "
                    << widgets[j]->property("merako_id").toInt();
        }
    }
}
