/*
 * Runs the whole panel program against a fake device link and checks what an operator would see
 * and do: tabs, focus, keys, the About box and the shutdown order. Most tests hand a body to
 * AppShell's Run, which starts the program and executes the body inside the main window's modal
 * loop. Once the window has closed, Run returns and the test looks at the calls the fake link
 * counted. Each start of the program uses up one queued answer for the PLL page, so a test that
 * starts it repeatedly must queue more. A modal box opened from a body blocks that body, so the
 * code that inspects the box is put on a timer first.
 */
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

#include "app/MERAKOAppApp.h"
#include "app/qt/MainWindowPort.h"
#include "pages/GeneralForm.h"
#include "tests/fake/FakeDeviceLink.h"
#include "tests/support/Recorders.h"
#include "ui/qt/QtDialog.h"

using app::CMERAKOAppApp;
using app::CMERAKOAppDlg;

namespace {

// The pages the shell shows: as many as its page table holds.
const int kPages = static_cast<int>(app::PageTable().size());

// Each test gets a new fake link and message recorder. The program is made inside Run or by the
// test itself, so link results, queued answers and device can still be changed before it starts.
class AppShell : public ::testing::Test {
protected:
    // Covers one start of the program; a test that calls Run in a loop queues an answer for each
    // further pass.
    void SetUp() override
    {
        // The PLL page reads the frequency while it is created.
        fake.QueueAnswer("OK,100000000\r\n");
    }

    // Runs the program; body runs inside the main window's modal run, which ends afterwards
    // through the close box unless body ended it.
    int Run(std::function<void(CMERAKOAppDlg&)> body)
    {
        CMERAKOAppApp program(fake);
        // Replaces the device the constructor took from MERAKO_DEVICE, so the environment doesn't
        // decide the window title.
        program.device = device;
        program.onMainWindow = [this, body](CMERAKOAppDlg& dialog) {
            // Lets hooks outside the body reach the window, as the CloseDevice hook does. Use it
            // only while InitInstance is running.
            mainWindow = &dialog;
            // A zero timer fires only once an event loop turns, which here is the window's modal
            // loop, so body sees the window already shown. The port is the timer's context: if it
            // is destroyed first, the callback is dropped.
            QTimer::singleShot(0, &dialog.Port(), [&dialog, body] {
                body(dialog);
                // A body may have closed the window itself, as the Escape test does; then there is
                // nothing left to close.
                if (ui::qt::Widget(dialog)->isVisible())
                    ui::qt::Widget(dialog)->close();
            });
        };
        return program.InitInstance();
    }

    testing_support::CFakeDeviceLink fake;
    testing_support::CMessageRecorder messages;
    CMERAKOAppDlg* mainWindow = nullptr;
    // The MERAKO_DEVICE the panel believes it runs on: a real link unless a test says.
    std::string device = "tcp:127.0.0.1:5025";
};

} // namespace

TEST_F(AppShell, WithoutAnAdapterOnlyTheMessageIsShown)
{
    // Makes OpenDevice report failure, so InitInstance returns 1 before any main window exists.
    // The message therefore has no owner, and CloseDevice isn't called for a device that was never
    // opened.
    fake.openResult = 0;
    bool mainWindowMade = false;
    CMERAKOAppApp program(fake);
    program.onMainWindow = [&](CMERAKOAppDlg&) { mainWindowMade = true; };

    EXPECT_EQ(program.InitInstance(), 1);

    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, u"MERAKO device not found");
    EXPECT_EQ(messages.messages[0].title, u"Error");
    EXPECT_EQ(messages.messages[0].icon, ui::Icon::Warning);
    EXPECT_EQ(messages.messages[0].owner, nullptr);
    EXPECT_FALSE(mainWindowMade);
    EXPECT_EQ(fake.Count("OpenDevice"), 1);
    EXPECT_EQ(fake.Count("CloseDevice"), 0);
}

TEST_F(AppShell, StartsWithATabPerPageAndTheGeneralPageOnly)
{
    const int status = Run([&](CMERAKOAppDlg& dialog) {
        EXPECT_EQ(ui::qt::Widget(dialog)->windowTitle(), "MERAKO - Application");
        EXPECT_TRUE(ui::qt::Widget(dialog)->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(ui::qt::Widget(dialog)->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(ui::qt::Widget(dialog)->windowFlags() & Qt::WindowMaximizeButtonHint);
        // Equal minimum and maximum sizes are how Qt fixes a window's size.
        EXPECT_EQ(ui::qt::Widget(dialog)->minimumSize(), ui::qt::Widget(dialog)->maximumSize())
            << "the window keeps its size";

        app::CMainWindowPort& port = dialog.Port();
        QTabBar* bar = port.TabBar();
        ASSERT_EQ(bar->count(), kPages);
        ASSERT_EQ(dialog.PageCount(), kPages);
        for (int i = 0; i < kPages; ++i)
            EXPECT_EQ(bar->tabText(i), app::PageTable()[i].caption) << i;
        EXPECT_EQ(bar->currentIndex(), 0);
        // The window's focusWidget is the child that holds or would get the focus, so this doesn't
        // depend on the desktop having activated the window.
        EXPECT_TRUE(
            ui::qt::Widget(*dialog.Page(0))->isAncestorOf(ui::qt::Widget(dialog)->focusWidget()))
            << "the first field of the page has the focus";
        EXPECT_NE(dynamic_cast<pages::CGeneralForm*>(dialog.Page(0)), nullptr);

        // Every tab is in view: none is cut off behind the window's edge.
        EXPECT_LE(bar->tabRect(kPages - 1).right(), port.TabStrip().width());

        const QRect first = ui::qt::Widget(*dialog.Page(0))->geometry();
        EXPECT_GT(first.top(), port.TabStrip().ItemRect(0).bottom())
            << "pages lie under the tab strip";
        // Every page exists from the start and fills the same rectangle; switching only changes
        // which one is visible. That is why page 0 can keep its fields in the next test.
        for (int i = 0; i < kPages; ++i) {
            EXPECT_EQ(ui::qt::Widget(*dialog.Page(i))->isVisible(), i == 0) << i;
            EXPECT_EQ(ui::qt::Widget(*dialog.Page(i))->geometry(), first)
                << "page " << i << " has its own rectangle";
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fake.Count("OpenDevice"), 1);
    EXPECT_EQ(fake.Count("CloseDevice"), 1);
}

TEST_F(AppShell, ThePageFollowsTheSelectedTabAndKeepsItsFields)
{
    Run([&](CMERAKOAppDlg& dialog) {
        app::CMainWindowPort& port = dialog.Port();
        QTabBar* bar = port.TabBar();
        auto* command = ui::qt::Item<QLineEdit>(*dialog.Page(0), pages::CGeneralForm::kIdCommand);
        // Typed into page 0 and read back through the same pointer after visiting pages 3 and 4.
        // Both the text and the pointer hold only if hiding a page keeps its controls alive.
        command->setText("status");

        // By mouse.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
        EXPECT_EQ(dialog.CurrentPage(), 3);
        // By keyboard on the focused tab strip.
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Right);
        EXPECT_EQ(dialog.CurrentPage(), 4);
        for (int i = 0; i < kPages; ++i)
            EXPECT_EQ(ui::qt::Widget(*dialog.Page(i))->isVisible(), i == 4) << i;
        // A click on the tab already shown changes nothing.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
        EXPECT_EQ(dialog.CurrentPage(), 4);

        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        EXPECT_TRUE(ui::qt::Widget(*dialog.Page(0))->isVisible());
        EXPECT_EQ(command->text(), "status");
        EXPECT_TRUE(
            ui::qt::Widget(*dialog.Page(0))->isAncestorOf(ui::qt::Widget(dialog)->focusWidget()))
            << "the focus moves into the page";
    });
}

TEST_F(AppShell, TheWheelOverTheTabStripNeverSwitchesPages)
{
    Run([&](CMERAKOAppDlg& dialog) {
        app::CMainWindowPort& port = dialog.Port();
        QTabBar* bar = port.TabBar();
        // Tab 5 has neighbours on both sides, so a wheel step in either direction would have
        // somewhere to go.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(5).center());
        ASSERT_EQ(dialog.CurrentPage(), 5);
        const QPointF at = bar->tabRect(5).center();
        // An angle delta of 120 is one notch of a usual wheel, 240 two. Both directions are tried,
        // since a bar that reacted to one only would otherwise slip through.
        for (int delta : {120, -120, 240, -240}) {
            QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // sendEvent returns after the bar has handled the event, so the checks that follow
            // need no waiting.
            QApplication::sendEvent(bar, &wheel);
            EXPECT_EQ(bar->currentIndex(), 5) << delta;
            EXPECT_EQ(dialog.CurrentPage(), 5) << delta;
        }
        EXPECT_TRUE(ui::qt::Widget(*dialog.Page(5))->isVisible());
    });
}

TEST_F(AppShell, EnterNeverClosesAndEscapeInsideAPageDoesNothing)
{
    bool stillOpen = false;
    int sentBefore = -1;
    Run([&](CMERAKOAppDlg& dialog) {
        // Starting the program may already have sent commands, so the check compares against this
        // count, not zero. The initial -1 makes it fail if the body never ran.
        sentBefore = fake.Count("SendCommand");
        QTest::keyClick(ui::qt::Widget(dialog), Qt::Key_Return);
        auto* command = ui::qt::Item<QLineEdit>(*dialog.Page(0), pages::CGeneralForm::kIdCommand);
        command->setFocus();
        QTest::keyClick(command, Qt::Key_Escape);
        QTest::keyClick(command, Qt::Key_Return);
        // Taken before the last Escape, which does close the window. Run's own visibility check
        // then skips its close, and CloseDevice is still counted once.
        stillOpen = ui::qt::Widget(dialog)->isVisible();
        // Escape on the main window itself ends the program.
        ui::qt::Widget(dialog)->setFocus();
        QTest::keyClick(ui::qt::Widget(dialog), Qt::Key_Escape);
        EXPECT_FALSE(ui::qt::Widget(dialog)->isVisible());
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(fake.Count("SendCommand"), sentBefore) << "Enter sent nothing";
    EXPECT_EQ(fake.Count("CloseDevice"), 1);
}

namespace {

// Where the keyboard goes: the focused control, or the window itself when none has the focus.
QWidget* KeyTarget(CMERAKOAppDlg& dialog)
{
    // QTest sends a key straight to the widget it is given. Real keys go to the focused control
    // first, so tests that follow the focus must ask here again before each key.
    QWidget* window = ui::qt::Widget(dialog);
    return window->focusWidget() ? window->focusWidget() : window;
}

bool FocusIsIn(CMERAKOAppDlg& dialog, int page)
{
    // No focus at all counts as not being in the page, so callers need no null check.
    QWidget* focus = ui::qt::Widget(dialog)->focusWidget();
    return focus && ui::qt::Widget(*dialog.Page(page))->isAncestorOf(focus);
}

} // namespace

TEST_F(AppShell, EscapeAfterAClickOnAPagesBackgroundDoesNothing)
{
    // A failed ASSERT inside the body leaves only that lambda, and the test goes on after Run. The
    // flag is set as the body's last act but one, so it shows that all three pages were passed.
    bool stillOpen = false;
    Run([&](CMERAKOAppDlg& dialog) {
        app::CMainWindowPort& port = dialog.Port();
        QTabBar* bar = port.TabBar();
        // Each page reached by a click on its tab, which moves the focus into it.
        for (int page : {2, 7, 0}) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
            ASSERT_EQ(dialog.CurrentPage(), page);
            QWidget* form = ui::qt::Widget(*dialog.Page(page));
            // A point of the page that no control covers.
            QPoint background(-1, -1);
            // Walks a 5-pixel grid from the bottom row up until childAt finds no control. Both
            // loops also test background, so the first free point ends the search; x stays -1 if
            // there is none.
            for (int y = form->height() - 3; y > 0 && background.x() < 0; y -= 5)
                for (int x = 3; x < form->width() && background.x() < 0; x += 5)
                    if (!form->childAt(x, y))
                        background = QPoint(x, y);
            ASSERT_GE(background.x(), 0) << page;
            QTest::mouseClick(form, Qt::LeftButton, {}, background);
            EXPECT_TRUE(FocusIsIn(dialog, page)) << "the focus stays in page " << page;
            QTest::keyClick(KeyTarget(dialog), Qt::Key_Escape);
            ASSERT_TRUE(ui::qt::Widget(dialog)->isVisible())
                << "Escape closed the window on page " << page;
        }
        stillOpen = true;
        EXPECT_EQ(fake.Count("CloseDevice"), 0);
    });
    EXPECT_TRUE(stillOpen);
}

TEST_F(AppShell, CtrlTabAndCtrlPageKeysChangePagesRoundTheEndsFromAnyField)
{
    Run([&](CMERAKOAppDlg& dialog) {
        app::CMainWindowPort& port = dialog.Port();
        ASSERT_TRUE(FocusIsIn(dialog, 0));
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int page;
        };
        // The order matters, as each step starts from the page the last one reached: 0, 1, 2, 1,
        // 0, then backwards over the end to the last page and on to 0, and the same again with the
        // Page keys. It ends on page 0, where the loop below must begin.
        const Step steps[] = {
            {Qt::Key_Tab, Qt::ControlModifier, 1},
            {Qt::Key_PageDown, Qt::ControlModifier, 2},
            {Qt::Key_PageUp, Qt::ControlModifier, 1},
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, kPages - 1},
            {Qt::Key_Tab, Qt::ControlModifier, 0},
            {Qt::Key_PageUp, Qt::ControlModifier, kPages - 1},
            {Qt::Key_PageDown, Qt::ControlModifier, 0},
        };
        for (const Step& step : steps) {
            QTest::keyClick(KeyTarget(dialog), step.key, step.modifiers);
            EXPECT_EQ(dialog.CurrentPage(), step.page) << step.key;
            EXPECT_EQ(port.TabBar()->currentIndex(), step.page);
            EXPECT_TRUE(ui::qt::Widget(*dialog.Page(step.page))->isVisible()) << step.page;
            EXPECT_TRUE(FocusIsIn(dialog, step.page)) << "the focus lands in page " << step.page;
        }
        // From every page's first field on: each kind of control passes the keys on.
        for (int page = 0; page < dialog.PageCount(); ++page) {
            ASSERT_EQ(dialog.CurrentPage(), page);
            // Sent to whatever control took the focus on arrival, so one full turn tries the key
            // from each page's first field. The last press wraps from the final page to 0.
            QTest::keyClick(KeyTarget(dialog), Qt::Key_PageDown, Qt::ControlModifier);
        }
        EXPECT_EQ(dialog.CurrentPage(), 0);
    });
}

TEST_F(AppShell, TheTabStripIsATabStopAndItsArrowsChangePages)
{
    Run([&](CMERAKOAppDlg& dialog) {
        app::CMainWindowPort& port = dialog.Port();
        QTabBar* bar = port.TabBar();
        bool reached = false;
        // The limit of 40 presses ends the loop with a failure if the strip is not a tab stop. The
        // target is looked up again for each press because Tab has moved the focus.
        for (int i = 0; i < 40 && !reached; ++i) {
            QTest::keyClick(KeyTarget(dialog), Qt::Key_Tab);
            reached = ui::qt::Widget(dialog)->focusWidget() == bar;
        }
        ASSERT_TRUE(reached) << "Tab never reached the tab strip";
        QTest::keyClick(bar, Qt::Key_Right);
        EXPECT_EQ(dialog.CurrentPage(), 1);
        EXPECT_TRUE(FocusIsIn(dialog, 1));
    });
}

TEST_F(AppShell, ChoosingATabThroughAccessibilityShowsItsPageWithTheFocus)
{
    Run([&](CMERAKOAppDlg& dialog) {
        app::CMainWindowPort& port = dialog.Port();
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(port.TabBar());
        ASSERT_NE(strip, nullptr);
        for (int page : {6, 3}) {
            QAccessibleInterface* tab = nullptr;
            // Searched by name because a tab bar's accessible children can include its scroll
            // buttons besides the tabs, so an index might pick the wrong one.
            for (int i = 0; i < strip->childCount() && !tab; ++i)
                if (strip->child(i)->text(QAccessible::Name) == port.TabBar()->tabText(page))
                    tab = strip->child(i);
            ASSERT_NE(tab, nullptr) << page;
            ASSERT_NE(tab->actionInterface(), nullptr);
            // Presses the tab as a screen reader would, with no mouse or key event, so the page
            // must follow the selection itself.
            tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(dialog.CurrentPage(), page);
            EXPECT_TRUE(ui::qt::Widget(*dialog.Page(page))->isVisible());
            EXPECT_TRUE(FocusIsIn(dialog, page));
        }
    });
}

TEST_F(AppShell, TheResponseTextSitsAtTheTopOfItsField)
{
    Run([&](CMERAKOAppDlg& dialog) {
        auto* response = ui::qt::Item<QLineEdit>(*dialog.Page(0), pages::CGeneralForm::kIdResponse);
        ASSERT_NE(response, nullptr);
        response->setText("OK,100000000");
        const QImage picture = response->grab().toImage();
        int firstInk = -1;
        // Looks for the first dark pixel row in the left half of the field, skipping 2 rows and 4
        // columns at the edges so that the frame isn't taken for text.
        for (int y = 2; y < picture.height() - 2 && firstInk < 0; ++y)
            for (int x = 4; x < picture.width() / 2 && firstInk < 0; ++x)
                if (qGray(picture.pixel(x, y)) < 96)
                    firstInk = y;
        ASSERT_GE(firstInk, 0) << "no text drawn";
        // Text at the top begins within one line's height. In a field 60 rows high with a 16-row
        // font, centred text would begin at row 22 or lower and fail.
        EXPECT_LT(firstInk, response->fontMetrics().height())
            << "the text starts at row " << firstInk << " of " << picture.height();
    });
}

TEST_F(AppShell, ClosesTheAdapterOnceAfterTheWindowClosedThenDeletesEveryPage)
{
    int pagesDeleted = 0;
    // This -1 and the true below are values the checks reject, so the test also fails if the
    // CloseDevice hook never runs.
    int pagesDeletedBeforeClose = -1;
    bool windowVisibleAtClose = true;
    // Samples the state at the moment CloseDevice is called, which the final counts alone couldn't
    // show: the window must be hidden already and no page deleted yet.
    fake.onCall = [&](const testing_support::CFakeDeviceLink::Call& call) {
        if (call.name == "CloseDevice") {
            windowVisibleAtClose = ui::qt::Widget(*mainWindow)->isVisible();
            pagesDeletedBeforeClose = pagesDeleted;
        }
    };
    Run([&](CMERAKOAppDlg& dialog) {
        // Counts pages as they are destroyed. The counter belongs to the test, not the body,
        // because the pages are deleted after the body has returned.
        for (int i = 0; i < kPages; ++i)
            QObject::connect(ui::qt::Widget(*dialog.Page(i)), &QObject::destroyed,
                             [&] { ++pagesDeleted; });
    });
    EXPECT_EQ(fake.Count("CloseDevice"), 1);
    EXPECT_FALSE(windowVisibleAtClose);
    EXPECT_EQ(pagesDeletedBeforeClose, 0) << "the pages outlive the adapter's close";
    EXPECT_EQ(pagesDeleted, kPages);
}

TEST_F(AppShell, AboutBoxFromTheWindowMenuAndBack)
{
    Run([&](CMERAKOAppDlg& dialog) {
        const QList<QAction*> actions = ui::qt::Widget(dialog)->actions();
        ASSERT_GE(actions.size(), 2);
        EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
        EXPECT_EQ(actions.back()->text(), "&About MERAKO_App...");
        EXPECT_EQ(ui::qt::Widget(dialog)->contextMenuPolicy(), Qt::ActionsContextMenu);
        // Outside Windows the context menu is the window menu: the item is there once.
        int aboutItems = 0;
        // findChildren leaves out the window itself, so the window's own action list is added in
        // the check below; the sum must be 1.
        for (QWidget* w : ui::qt::Widget(dialog)->findChildren<QWidget*>())
            aboutItems += static_cast<int>(w->actions().count(dialog.Port().AboutAction()));
        EXPECT_EQ(aboutItems + static_cast<int>(actions.count(dialog.Port().AboutAction())), 1);

        const QRect before = ui::qt::Widget(dialog)->geometry();
        bool aboutSeen = false;
        // Set before the trigger, because trigger returns only when the modal box has closed. The
        // timer fires in the box's own loop, and its click on OK lets the body continue.
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<ui::qt::CQtDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(about, nullptr);
            ASSERT_NE(dynamic_cast<app::CAboutDlg*>(&about->Owner()), nullptr);
            aboutSeen = true;
            EXPECT_EQ(about->windowTitle(), "About MERAKO_App");
            bool labelFound = false;
            for (QLabel* label : about->findChildren<QLabel*>())
                labelFound |= label->text() == "MERAKO Application";
            EXPECT_TRUE(labelFound);
            EXPECT_LE((about->geometry().center() - ui::qt::Widget(dialog)->geometry().center())
                          .manhattanLength(),
                      4)
                << "centred over the main window";
            // A fixed frame: the window manager cannot resize it either.
            const QSize size = about->size();
            EXPECT_EQ(about->minimumSize(), size);
            EXPECT_EQ(about->maximumSize(), size);
            // Asks for a larger size on purpose: the equal limits must hold the box at its old
            // size.
            about->resize(size + QSize(40, 30));
            EXPECT_EQ(about->size(), size);
            QTest::mouseClick(ui::qt::Item<QPushButton>(about->Owner(), ui::kIdOk), Qt::LeftButton);
        });
        actions.back()->trigger();
        EXPECT_TRUE(aboutSeen);
        EXPECT_TRUE(ui::qt::Widget(dialog)->isVisible());
        EXPECT_EQ(ui::qt::Widget(dialog)->geometry(), before);
        EXPECT_EQ(dialog.CurrentPage(), 0);
    });
}

// The operator always knows what answers: the simulated adapter says so in the title, and the
// About box names the link. A real link keeps the title of the template, exactly.
TEST_F(AppShell, TitleAndAboutBoxNameTheLink)
{
    struct Case {
        const char* device;
        const char* title;
        const char* link;
    };
    // An empty device and "sim" both mean the simulated adapter, which alone changes the title.
    // For a serial link the speed is cut off, so "serial:/dev/ttyUSB0@921600" is shown as
    // "serial:/dev/ttyUSB0"; a tcp address keeps its port and brackets.
    const Case cases[] = {
        {"", "MERAKO - Application (simulated adapter)", "simulated adapter"},
        {"sim", "MERAKO - Application (simulated adapter)", "simulated adapter"},
        {"tcp:127.0.0.1:5025", "MERAKO - Application", "tcp:127.0.0.1:5025"},
        {"tcp:[::1]:6000", "MERAKO - Application", "tcp:[::1]:6000"},
        {"serial:/dev/ttyUSB0@921600", "MERAKO - Application", "serial:/dev/ttyUSB0"},
        {"serial:COM3", "MERAKO - Application", "serial:COM3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        device = c.device;
        fake.QueueAnswer("OK,100000000\r\n"); // the PLL page of each run
        // Copied out during the run, since the windows they come from belong to it. If no About
        // box appears, the callback returns early and the empty strings fail the checks below.
        QString title;
        QString aboutTitle;
        QStringList aboutLabels;
        Run([&](CMERAKOAppDlg& dialog) {
            title = ui::qt::Widget(dialog)->windowTitle();
            QTimer::singleShot(0, [&] {
                auto* about = qobject_cast<ui::qt::CQtDialog*>(QApplication::activeModalWidget());
                if (!about)
                    return;
                auto* box = dynamic_cast<app::CAboutDlg*>(&about->Owner());
                ASSERT_NE(box, nullptr);
                aboutTitle = about->windowTitle();
                for (QLabel* label : about->findChildren<QLabel*>())
                    aboutLabels << label->text();
                EXPECT_EQ(box->Window().Text(app::CAboutDlg::kIdLink),
                          QString::fromUtf8(c.link).toStdU16String());
                QTest::mouseClick(ui::qt::Item<QPushButton>(*box, ui::kIdOk), Qt::LeftButton);
            });
            dialog.Port().AboutAction()->trigger();
        });
        EXPECT_EQ(title, c.title);
        // Nothing else changes: the About box keeps its title and its line of text.
        EXPECT_EQ(aboutTitle, "About MERAKO_App");
        EXPECT_TRUE(aboutLabels.contains("MERAKO Application"))
            << aboutLabels.join('|').toStdString();
        EXPECT_TRUE(aboutLabels.contains(c.link)) << aboutLabels.join('|').toStdString();
    }
}

TEST(AppShellDevice, TheEnvironmentNamesTheLinkByDefault)
{
    testing_support::CFakeDeviceLink fake;
    setenv("MERAKO_DEVICE", "serial:COM7@9600", 1);
    // The constructor reads MERAKO_DEVICE, so a new program is made after each change of the
    // variable. The device keeps its "@9600"; only the name from DescribeDevice drops it.
    EXPECT_EQ(CMERAKOAppApp(fake).device, "serial:COM7@9600");
    EXPECT_EQ(app::DescribeDevice("serial:COM7@9600").name, u"serial:COM7");
    EXPECT_FALSE(app::DescribeDevice("serial:COM7@9600").simulated);
    unsetenv("MERAKO_DEVICE");
    EXPECT_EQ(CMERAKOAppApp(fake).device, "");
    EXPECT_TRUE(app::DescribeDevice("").simulated);
    // The environment is shared by the whole process, so tests that run later find the simulated
    // adapter named here.
    setenv("MERAKO_DEVICE", "sim", 1);
}
