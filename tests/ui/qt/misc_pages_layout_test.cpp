#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "pages/EIO.h"
#include "pages/MDIOForm.h"
#include "pages/PLLForm.h"
#include "tests/support/PageFixture.h"
#include "ui/qt/GroupFrame.h"
#include "ui/qt/QtDialog.h"

namespace {

// The lines a word-wrapped label breaks its text into at its own width.
int LinesAtWidth(const QLabel* label)
{
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->width());
        ++lines;
    }
    layout.endLayout();
    return lines;
}

std::string Name(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return "label \"" + label->text().toStdString() + '"';
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return "button \"" + button->text().toStdString() + '"';
    return std::string(w->metaObject()->className()) + " " +
           w->property("merako_id").toString().toStdString();
}

} // namespace

// What the operator sees of the I/O, MDIO and PLL pages: every caption whole and no control
// over another, in the dialog font as this machine renders it.
template <class Page> using PageLayout = testing_support::CPageFixture<Page>;

using Pages = ::testing::Types<pages::CEIO, pages::CMDIOForm, pages::CPLLForm>;
TYPED_TEST_SUITE(PageLayout, Pages);

TYPED_TEST(PageLayout, EveryCaptionIsWhole)
{
    for (QLabel* label : ui::qt::Widget(*this->page)->template findChildren<QLabel*>()) {
        if (label->wordWrap()) {
            // A label one line high still shows its one line, whatever the font's leading.
            const int linesShown =
                std::max(1, label->height() / label->fontMetrics().lineSpacing());
            EXPECT_LE(LinesAtWidth(label), linesShown) << Name(label);
        } else {
            EXPECT_GE(label->width(), label->sizeHint().width()) << Name(label);
        }
    }
    for (QPushButton* button : ui::qt::Widget(*this->page)->template findChildren<QPushButton*>())
        EXPECT_GE(button->width(), button->sizeHint().width()) << Name(button);
    for (ui::CGroupFrame* group :
         ui::qt::Widget(*this->page)->template findChildren<ui::CGroupFrame*>())
        EXPECT_GE(group->width(), group->fontMetrics().horizontalAdvance(group->Title()) + 8)
            << group->Title().toStdString();
    for (QComboBox* list : ui::qt::Widget(*this->page)->template findChildren<QComboBox*>()) {
        // The closed list shows the chosen item in the field beside the arrow.
        QStyleOptionComboBox option;
        option.initFrom(list);
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_LE(list->fontMetrics().horizontalAdvance(list->itemText(i)), field.width())
                << list->itemText(i).toStdString();
    }
}

TYPED_TEST(PageLayout, NothingLiesOverAnotherControl)
{
    // Group boxes frame the others; everything else keeps to its own place on the page.
    std::vector<QWidget*> widgets;
    for (QObject* child : ui::qt::Widget(*this->page)->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->isVisible() && !qobject_cast<ui::CGroupFrame*>(w))
            widgets.push_back(w);
    }
    ASSERT_GT(widgets.size(), 3u);
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        EXPECT_TRUE(ui::qt::Widget(*this->page)->rect().contains(widgets[i]->geometry()))
            << Name(widgets[i]);
        for (std::size_t j = i + 1; j < widgets.size(); ++j)
            EXPECT_FALSE(widgets[i]->geometry().intersects(widgets[j]->geometry()))
                << Name(widgets[i]) << " and " << Name(widgets[j]);
    }
}
