/*
 * Drives the hex data view as an operator would, with keys, mouse, wheel, clipboard, context menu
 * and screen reader, and checks its text, caret, selection, scrolling and painting. The fixture
 * puts the view in a shown, focused window with a second field behind it; a test shows a dump,
 * sends input and reads the state back. Expected text comes from literals or from the dump
 * formatter, cut at offsets in which a line end counts as two characters. Positions are pairs of
 * line and column. The closing tests check the formatter alone and need no window.
 */
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/HexDump.h"
#include "tests/support/DataViewKeySteps.h"
#include "tests/support/Dumps.h"
#include "views/qt/HexEdit.h"

namespace {

using Position = views::CHEXEdit::Position;

// Where the text of a line begins in the viewport, and its height: what a plain text box gives
// for the dump font, so that the dump looks as it did.
constexpr int kMargin = 4;

// A view inside a window with a proportional font of its own, as the pages hold it, and a
// field behind it in the focus chain.
class HexView : public ::testing::Test {
protected:
    // The order matters. The view is created before the field, which gives Qt's default Tab order
    // from one to the other, and the window is shown before the view asks for the focus. Events
    // are then processed so that both take effect before a test sends a key. The clipboard is
    // shared by the whole process, so it is emptied last: text left by an earlier test would
    // enable Paste in the context menu.
    void SetUp() override
    {
        QFont pageFont(QStringLiteral("Liberation Sans"));
        pageFont.setPointSize(8);
        m_window.setFont(pageFont);
        m_window.resize(600, 340);
        view = new views::CHEXEdit(&m_window);
        view->setGeometry(0, 0, 560, 280);
        next = new QLineEdit(&m_window);
        next->setGeometry(0, 300, 100, 20);
        m_window.show();
        view->setFocus();
        QApplication::processEvents();
        QGuiApplication::clipboard()->clear();
    }

    // Many tests pass a temporary vector that is gone when this returns and still read the text
    // afterwards, so the view must not depend on the caller's buffer once a dump is shown.
    void Show(const std::vector<uint8_t>& bytes)
    {
        view->ShowHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
        QApplication::processEvents();
    }
    // Collects the lines without their line ends. A dump whose last line is full ends in CR LF and
    // so yields one more, empty line at the end.
    std::vector<QString> Lines() const
    {
        std::vector<QString> lines;
        for (qint64 i = 0; i < view->LineCount(); ++i)
            lines.push_back(view->LineText(i));
        return lines;
    }
    // Sends press and release straight to the view, whichever widget has the focus. A letter key
    // without modifiers also carries its character, so it types.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view, static_cast<Qt::Key>(key), modifiers);
    }
    // The middle of a character cell of the viewport.
    QPoint PointAt(Position p) const { return view->CharacterRect(p).center(); }
    // Mouse and wheel events go here: in a scroll area the viewport is the widget under the
    // pointer, and the cell rectangles are in its coordinates.
    QWidget* Viewport() const { return view->viewport(); }
    QString Clipboard() const { return QGuiApplication::clipboard()->text(); }

    // Both widgets are children of the window, which deletes them with the fixture; a test must
    // not delete them.
    views::CHEXEdit* view = nullptr;
    QLineEdit* next = nullptr;

private:
    QWidget m_window;
};

using testing_support::Letters;

QString Blanks(int n)
{
    return QString(n, u' ');
}

// The exact-size buffer matters: reading one byte too many is a heap overflow under ASan.
QString DumpText(const std::vector<uint8_t>& bytes)
{
    return views::FormatHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Gives null when the widget has no accessible object or that object offers no text, so a caller
// has to check the result before using it.
QAccessibleTextInterface* TextInterface(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->textInterface() : nullptr;
}

} // namespace

TEST_F(HexView, ShowsTheDumpTextLineByLine)
{
    // 16 bytes fill two lines of 45 characters, 90 in all. The second one ends in CR LF too, so
    // the view has a third, empty line where the caret can stand.
    const std::vector<uint8_t> bytes = Letters(16);
    Show(bytes);
    const std::vector<QString> expected = {
        "00000000 : 41 42 43 44 45 46 47 48\tABCDEFGH",
        "00000008 : 49 4A 4B 4C 4D 4E 4F 50\tIJKLMNOP",
        "", // behind the last line end
    };
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(view->Text(), DumpText(bytes)) << "lines joined by CR LF, as formatted";
    EXPECT_EQ(view->CharacterCount(), views::HexDumpLength(16));
}

TEST_F(HexView, LineBreakBytesInTheDataNeverBreakALine)
{
    // Control bytes must show as dots and leave the line structure alone: ten bytes make one full
    // line and a short one of two. The short line has no line end, so no empty line follows. Its
    // two bytes take 6 of the 24 hex columns, which leaves 18 blanks.
    Show({0x0D, 0x0A, 0x0D, 0x0A, 0x09, 0x0C, 0x0B, 0x85, 0x0D, 0x0A});
    const std::vector<QString> expected = {
        "00000000 : 0D 0A 0D 0A 09 0C 0B 85\t........",
        "00000008 : 0D 0A " + QString(18, u' ') + "\t.." + QString(6, u' '),
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(HexView, DumpFontIsAFixedPitch14PixelFaceAppliedByTheFirstDump)
{
    // The requested font and the face the system really picked are checked separately: a font
    // object only repeats what was asked for, while QFontInfo tells whether the match is fixed
    // pitch. A proportional fallback would break the columns.
    const QFont& font = view->DumpFont();
    EXPECT_EQ(font.pixelSize(), 14);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic());
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();

    EXPECT_NE(view->font(), font) << "until the first dump the view shows the page's font";
    Show(Letters(3));
    EXPECT_EQ(view->font(), font);
    EXPECT_EQ(QFontInfo(view->font()).pixelSize(), 14);
}

// The character column starts at the first 80-pixel tab stop behind the hex column, counted
// from the text's left edge, 4 pixels inside the frame: where the text box put it.
TEST_F(HexView, TheTabPutsTheCharacterColumnAtTheTextBoxsTabStop)
{
    Show(Letters(20));
    // The first character stands at column 35 in a full line and at 36 in a short one, yet both
    // must land on the same x. With cells 8 pixels wide, for instance, the hex part ends at 272 or
    // 280 pixels, and the next multiple of 80 is 320 for both.
    for (const Position p : {Position{0, 35}, Position{2, 36}}) // after the tab, full and short
        EXPECT_EQ(view->CharacterRect(p).x(), kMargin + 320) << p.line;
    EXPECT_EQ(view->CharacterRect({0, 0}).x(), kMargin);
    EXPECT_EQ(view->CharacterRect({1, 0}).y() - view->CharacterRect({0, 0}).y(), 16)
        << "a line is ascent and descent, rounded up, as in the text box";
}

TEST_F(HexView, NullBufferOrZeroCountLeavesTheViewUntouched)
{
    // Typing works before a dump has been shown, which gives the view a text that a null or empty
    // call could wrongly clear.
    QTest::keyClicks(view, "typed by the operator");
    const QFont before = view->font();
    const std::vector<uint8_t> bytes = Letters(8);
    view->ShowHexDump(nullptr, 8);
    view->ShowHexDump(bytes.data(), 0);
    EXPECT_EQ(view->Text(), "typed by the operator");
    EXPECT_EQ(view->font(), before) << "not even the font is applied";
}

TEST_F(HexView, ACountOverTheLimitIsRefusedAndTheViewIsUnchanged)
{
    Show(Letters(1024));
    view->ScrollToLine(40);
    view->SetSelection({41, 3}, {42, 5});
    Key(Qt::Key_X);
    const QString text = view->Text();
    const Position caret = view->Caret();
    // Refused before a byte is read: a short buffer is enough (ASan would see a read past it).
    const std::vector<uint8_t> bytes = Letters(16);
    // The smallest count over the limit and the largest possible one. Each refusal must leave the
    // text, caret, scroll position and undo as they were, so the second pass starts from the same
    // state as the first.
    for (uint32_t count : {views::kMaxHexDumpBytes + 1, UINT32_MAX}) {
        EXPECT_THROW(view->ShowHexDump(bytes.data(), count), std::invalid_argument) << count;
        EXPECT_EQ(view->Text(), text);
        EXPECT_EQ(view->Caret(), caret);
        EXPECT_EQ(view->FirstVisibleLine(), 40);
        EXPECT_TRUE(view->CanUndo()) << "the operator's edit can still be undone";
    }
}

TEST_F(HexView, TypingThenANewDumpDiscardsWhatWasTyped)
{
    Show(Letters(24));
    // Clicking the centre of a cell has to put the caret before its character; the typed text then
    // lands ahead of the offset. Backspace takes the blank away again, which leaves five
    // characters and the caret at column 5.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, PointAt({1, 0}));
    QTest::keyClicks(view, "typed ");
    Key(Qt::Key_Backspace);
    EXPECT_EQ(view->LineText(1), "typed00000008 : 49 4A 4B 4C 4D 4E 4F 50\tIJKLMNOP");
    EXPECT_EQ(view->Caret(), (Position{1, 5}));

    // Three bytes make a single short line without a line end, so the line count is 1 and nothing
    // of the longer, edited text may remain.
    const std::vector<uint8_t> second = {0x41, 0x42, 0x0A};
    Show(second);
    EXPECT_EQ(view->Text(), DumpText(second));
    EXPECT_EQ(view->LineCount(), 1);
    EXPECT_FALSE(view->CanUndo()) << "the dump is not an edit to undo";
}

TEST_F(HexView, EachDumpStartsAtTheTop)
{
    Show(Letters(1024));
    Key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_GT(view->verticalScrollBar()->value(), 0);
    ASSERT_EQ(view->Caret(), (Position{128, 0}));

    Show(Letters(1024));
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(view->FirstVisibleLine(), 0);
    EXPECT_EQ(view->Caret(), (Position{0, 0}));
    EXPECT_FALSE(view->HasSelection());
    EXPECT_EQ(view->LineCount(), 129);
}

TEST_F(HexView, KeysMoveTheCaretAndShiftSelects)
{
    Show(Letters(20)); // two full lines and a short one
    const QString text = DumpText(Letters(20));
    // Turns a position into an index of the formatted text. Each full line counts 45, its CR LF
    // included, so {2, 41} is 90 + 41 = 131.
    auto at = [&](Position p) { return view->OffsetOf(p); };

    Key(Qt::Key_End);
    EXPECT_EQ(view->Caret(), (Position{0, 43}));
    Key(Qt::Key_Right);
    EXPECT_EQ(view->Caret(), (Position{1, 0})) << "Right crosses the line end";
    Key(Qt::Key_Left);
    EXPECT_EQ(view->Caret(), (Position{0, 43}));
    Key(Qt::Key_Home);
    EXPECT_EQ(view->Caret(), (Position{0, 0}));
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view->Caret(), (Position{0, 9})) << "past the offset and its blank";

    // Up and Down keep the caret's x: in the short line the tab comes one column later.
    view->SetCaret({0, 40});
    // Column 40 is the sixth character behind the tab at 34. In the short line the tab is at 35,
    // so the same x is column 41. Going back up with Shift keeps the anchor there and selects from
    // offset 85 to 131, 46 characters with the line end.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(view->Caret(), (Position{2, 41}));
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(view->Anchor(), (Position{2, 41}));
    EXPECT_EQ(view->SelectedText(), text.mid(at({1, 40}), at({2, 41}) - at({1, 40})));

    Key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->Caret(), (Position{0, 0}));
    EXPECT_EQ(view->SelectedText(), text.left(at({2, 41})));
    // An arrow without Shift has to drop the selection, here even with the caret already at the
    // start of the text, where it can't move left.
    Key(Qt::Key_Left);
    EXPECT_FALSE(view->HasSelection());
}

TEST_F(HexView, TheKeysOfTheWin32ViewGiveTheSameSelectionsAndEdits)
{
    // The steps the Win32 view takes too (tests/support/DataViewKeySteps.h), as Qt keys.
    using EditorKey = views::CHexEditor::Key;
    // Translates the shared step table into Qt keys. Each named key has a case of its own, and
    // there is no default, so a compiler that warns about unhandled enumerators points here when a
    // key is added.
    const auto qtKey = [](EditorKey key) {
        switch (key) {
        case EditorKey::Left:
            return Qt::Key_Left;
        case EditorKey::Right:
            return Qt::Key_Right;
        case EditorKey::Up:
            return Qt::Key_Up;
        case EditorKey::Down:
            return Qt::Key_Down;
        case EditorKey::Home:
            return Qt::Key_Home;
        case EditorKey::End:
            return Qt::Key_End;
        case EditorKey::PageUp:
            return Qt::Key_PageUp;
        case EditorKey::PageDown:
            return Qt::Key_PageDown;
        case EditorKey::Backspace:
            return Qt::Key_Backspace;
        case EditorKey::Delete:
            return Qt::Key_Delete;
        case EditorKey::Insert:
            return Qt::Key_Insert;
        case EditorKey::A:
            return Qt::Key_A;
        case EditorKey::C:
            return Qt::Key_C;
        case EditorKey::V:
            return Qt::Key_V;
        case EditorKey::X:
            return Qt::Key_X;
        case EditorKey::Z:
            return Qt::Key_Z;
        case EditorKey::Other:
            break;
        }
        // Stands for a key the view has no use for. It must still be sent, since the table states
        // the expected caret and selection after such a step too.
        return Qt::Key_F24;
    };
    // The dump is shown once and the steps build on one another, so each starts from the text,
    // caret and selection the last one left. After a failure the later steps may fail as well; the
    // lowest step number is the one to look at.
    Show(Letters(20));
    int step = 0;
    for (const testing_support::DataViewKeyStep& press : testing_support::kDataViewKeySteps) {
        // The table holds modifiers as bits, and a step may combine several, so each bit is tested
        // by itself.
        Qt::KeyboardModifiers modifiers;
        if (press.modifiers & views::CHexEditor::kShift)
            modifiers |= Qt::ShiftModifier;
        if (press.modifiers & views::CHexEditor::kControl)
            modifiers |= Qt::ControlModifier;
        if (press.modifiers & views::CHexEditor::kAlt)
            modifiers |= Qt::AltModifier;
        Key(qtKey(press.key), modifiers);
        EXPECT_EQ(view->Anchor(), press.anchor) << "step " << step;
        EXPECT_EQ(view->Caret(), press.caret) << "step " << step;
        EXPECT_EQ(view->CharacterCount(), press.characters) << "step " << step;
        ++step;
    }
}

TEST_F(HexView, PageKeysMoveByTheLinesInSight)
{
    Show(Letters(1024));
    // The page step counts lines, so it can be compared with caret and top line directly. The dump
    // has 129 lines, far more than two pages of this 280-pixel view with its 16-pixel lines; near
    // the end of the text the top could not move a whole page.
    const int page = view->verticalScrollBar()->pageStep();
    ASSERT_GT(page, 10);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(view->Caret().line, page);
    EXPECT_EQ(view->FirstVisibleLine(), page);
    Key(Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(view->Caret().line, 0);
    EXPECT_EQ(view->Anchor().line, page);
    EXPECT_EQ(view->FirstVisibleLine(), 0);
}

// Copy gives exactly the dump text of the selection, line ends as CR LF, whether the
// selection was made with the keys or the mouse.
TEST_F(HexView, SelectionAndCopyAcrossLinesIncludingTheShortLastLine)
{
    const std::vector<uint8_t> bytes = Letters(20);
    Show(bytes);
    const QString text = DumpText(bytes);
    // Cuts the expected piece out of the formatted text, so line ends inside a selection are
    // compared as CR LF. The first position must not lie behind the second.
    auto between = [&](Position from, Position to) {
        return text.mid(view->OffsetOf(from), view->OffsetOf(to) - view->OffsetOf(from));
    };

    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), text) << "Select All and Ctrl+C";
    // Without this the second check would pass on the text that Ctrl+C left behind.
    QGuiApplication::clipboard()->clear();
    Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), text) << "Ctrl+Insert";

    // A drag from the middle of the first line to the end of the short last line.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, PointAt({0, 11}));
    // x = 540 lies far to the right of the text, so the drag has to end behind the last character
    // of the line. The padding of the short line belongs to the selection: the copy ends in the
    // four blanks after "QRST".
    QTest::mouseMove(Viewport(), QPoint(540, PointAt({2, 0}).y()));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(540, PointAt({2, 0}).y()));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), text.mid(11)) << Clipboard().toStdString();
    EXPECT_TRUE(
        Clipboard().endsWith("\r\n00000010 : 51 52 53 54 " + QString(12, u' ') + "\tQRST    "));

    // A click, then Shift+click further on: the selection runs between them.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, PointAt({1, 36}));
    // The press with Shift keeps the first click as the anchor. The result runs from offset 81 to
    // 92: seven characters, the line end and the first two digits of the next offset.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, PointAt({2, 2}));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), between({1, 36}, {2, 2}));

    // A double click takes the word under the mouse.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, PointAt({1, 3}));
    // The word is the whole offset; the blank in front of the colon ends it.
    EXPECT_EQ(view->SelectedText(), "00000008");
}

TEST_F(HexView, ContextMenuOffersWhatAppliesAndDoesIt)
{
    Show(Letters(16));
    // Makes a new menu at each call, because its entries are enabled for the selection, clipboard
    // and undo state found at that moment. It has no parent, so the unique_ptr deletes it. The
    // ampersands that mark shortcut letters are taken out, so the names compare as plain words.
    auto entries = [&] {
        std::unique_ptr<QMenu> menu(view->CreateContextMenu(nullptr));
        std::vector<std::pair<QString, bool>> list;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                list.emplace_back(action->text().remove(u'&'), action->isEnabled());
        return list;
    };
    using Entries = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(entries(), (Entries{{"Undo", false},
                                  {"Cut", false},
                                  {"Copy", false},
                                  {"Paste", false},
                                  {"Delete", false},
                                  {"Select All", true}}));

    QGuiApplication::clipboard()->setText("pasted");
    // The selection enables Cut, Copy and Delete, and the clipboard text enables Paste. Nothing
    // has been edited yet, so Undo stays disabled.
    view->SetSelection({0, 0}, {0, 8});
    EXPECT_EQ(entries(), (Entries{{"Undo", false},
                                  {"Cut", true},
                                  {"Copy", true},
                                  {"Paste", true},
                                  {"Delete", true},
                                  {"Select All", true}}));

    // Each entry does what it says.
    auto trigger = [&](const QString& name) {
        // Runs the action without opening the menu, which would wait for the operator. A name that
        // no entry has triggers nothing and shows only in the expectation after it.
        std::unique_ptr<QMenu> menu(view->CreateContextMenu(nullptr));
        for (QAction* action : menu->actions())
            if (action->text().remove(u'&') == name)
                action->trigger();
    };
    trigger("Delete");
    EXPECT_EQ(view->LineText(0), " : 41 42 43 44 45 46 47 48\tABCDEFGH");
    trigger("Undo");
    EXPECT_EQ(view->Text(), DumpText(Letters(16)));
    trigger("Select All");
    trigger("Copy");
    EXPECT_EQ(Clipboard(), DumpText(Letters(16)));
    // Cut puts the text on the clipboard again and empties the view, so the paste must rebuild all
    // of it, CR LF and the empty last line included.
    trigger("Cut");
    EXPECT_EQ(view->Text(), "");
    trigger("Paste");
    EXPECT_EQ(view->Text(), DumpText(Letters(16)));
}

TEST_F(HexView, EditingKeysChangeTheTextAndUndoTakesTheLastEditBack)
{
    const std::vector<uint8_t> bytes = Letters(24);
    Show(bytes);
    const QString dump = DumpText(bytes);

    // At column 0 Backspace removes the line end in front as one unit: CR at offset 43 and LF at
    // 44 go together. Undo has to bring back the caret as well as the text.
    view->SetCaret({1, 0});
    Key(Qt::Key_Backspace); // joins the first two lines
    EXPECT_EQ(view->Text(), dump.left(43) + dump.mid(45));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->Text(), dump);
    EXPECT_EQ(view->Caret(), (Position{1, 0}));

    view->SetCaret({0, 43});
    Key(Qt::Key_Delete); // at the end of a line: joins it with the next
    EXPECT_EQ(view->Text(), dump.left(43) + dump.mid(45));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->Text(), dump);

    // A run of typed characters is one edit; Undo twice puts it back.
    view->SetCaret({2, 0});
    QTest::keyClicks(view, "abc");
    const QString typed = view->Text();
    EXPECT_EQ(typed, dump.left(90) + "abc" + dump.mid(90));
    // Undo keeps one step and swaps it with the present state. The first Ctrl+Z takes all three
    // letters back at once, the second restores them.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->Text(), dump);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->Text(), typed);

    // Cut and paste with the keys; pasted line breaks become lines of their own.
    view->SetSelection({0, 0}, {0, 11});
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "00000000 : ");
    view->SetCaret({1, 11});
    QGuiApplication::clipboard()->setText("one\ntwo\r\nthree\rfour");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view->LineText(1), "00000008 : one");
    EXPECT_EQ(view->LineText(4), "four49 4A 4B 4C 4D 4E 4F 50\tIJKLMNOP");
    EXPECT_EQ(view->Caret(), (Position{4, 4}));
    EXPECT_TRUE(view->Text().contains("one\r\ntwo\r\nthree\r\nfour49"));
}

// Edits at random places against the same edits on a plain string: the lines the view keeps
// beside the generated ones must give the same text, however they split and join.
TEST_F(HexView, EditsAnywhereKeepTheTextConsistent)
{
    const std::vector<uint8_t> bytes = Letters(8 * 40 + 5);
    Show(bytes);
    QString model = DumpText(bytes);
    QString beforeLastEdit = model;
    // A fixed seed makes a failing step come up again in the next run with the same library. The
    // distribution's algorithm is left to the library, so another one may take other offsets.
    std::mt19937 random(13);
    const QString inserts[] = {"", "x", "\r\n", "ab\ncd", "\t", "line\r\n\r\nmore"};
    for (int step = 0; step < 300; ++step) {
        // Every 17th step undoes instead of editing. Swapping the two strings copies the view's
        // single undo step: the text before the last edit becomes the present one. The next edit
        // then overwrites the saved string.
        if (step % 17 == 16) {
            view->Undo();
            std::swap(model, beforeLastEdit);
        } else {
            // Offsets as the view understands them (one between CR and LF means the line end).
            auto offset = [&] {
                const qint64 any = std::uniform_int_distribution<qint64>(0, model.size())(random);
                // Going through a position and back moves an offset between CR and LF to the line
                // end, a place the view can hold. The model is cut at the same offset; otherwise
                // it could lose half a line break.
                return view->OffsetOf(view->PositionAt(any));
            };
            qint64 a = offset(), b = offset();
            if (b < a)
                std::swap(a, b);
            // Keeps one edit from wiping out most of the text, which starts with 1844 characters
            // and has to last for 300 steps. The new end may again fall inside a line break, so it
            // goes through a position too.
            if (b - a > 200)
                b = view->OffsetOf(view->PositionAt(a + 200));
            const QString& text = inserts[random() % std::size(inserts)];
            view->ReplaceRange(a, b, text);
            beforeLastEdit = model;
            QString normalized = text;
            // CR LF becomes LF first and then each LF becomes CR LF. In one step from LF alone, an
            // existing CR LF would turn into CR CR LF.
            normalized.replace("\r\n", "\n").replace(u'\n', QStringLiteral("\r\n"));
            model.replace(a, b - a, normalized);
        }
        // Stops at the first difference, since every later step would compare texts that have
        // already drifted apart.
        ASSERT_EQ(view->Text(), model) << "step " << step;
        ASSERT_EQ(view->CharacterCount(), model.size()) << "step " << step;
        ASSERT_EQ(view->LineCount(), model.count(QStringLiteral("\r\n")) + 1) << "step " << step;
    }
}

TEST_F(HexView, TabLeavesTheViewAndEnterAndEscapeAreLeftToTheWindow)
{
    Show(Letters(16));
    view->SetCaret({0, 5});
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // The event is built by hand because its accepted flag is the result: it stays readable
        // after sending, and being unset means that neither the view nor the window around it took
        // the key.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        EXPECT_FALSE(press.isAccepted()) << key << ": passed on to the dialog";
    }
    EXPECT_EQ(view->Text(), DumpText(Letters(16))) << "no line break inserted";

    Key(Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(view->Text(), DumpText(Letters(16))) << "no tab inserted";
    // Shift+Tab arrives as the key Backtab in Qt, and going back proves that the view takes the
    // focus from both sides.
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(view->hasFocus());
}

TEST_F(HexView, WideLinesScrollSidewaysWithTheCaretInsteadOfWrapping)
{
    // 150 pixels are less than half of a dump line, whose character column alone starts at 324, so
    // the end of a line is out of sight until the view scrolls sideways.
    view->setGeometry(0, 0, 150, 200);
    QApplication::processEvents();
    Show(Letters(16));
    EXPECT_EQ(view->LineCount(), 3) << "no line wrapped";
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());

    Key(Qt::Key_End);
    // The caret rectangle is in viewport coordinates, so it moves with the sideways scroll. It has
    // to be inside after End, and Home has to undo the scroll completely.
    const QRect caret = view->CaretRect();
    EXPECT_TRUE(Viewport()->rect().contains(caret)) << caret.x();
    Key(Qt::Key_Home);
    EXPECT_EQ(view->CaretRect().x(), kMargin) << "back at the left edge";
}

TEST_F(HexView, TheWheelScrollsTheLines)
{
    Show(Letters(1024));
    // An angle of -120 is one notch of a common wheel, turned towards the user, which moves the
    // text on. One notch is worth the number of lines set in the application.
    QWheelEvent wheel(QPointF(50, 50), Viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Viewport(), &wheel);
    EXPECT_EQ(view->FirstVisibleLine(), QApplication::wheelScrollLines());
}

// A screen reader reads the dump through the text interface, any range made on demand.
TEST_F(HexView, AccessibleTextReadsTheLinesOfABigDump)
{
    constexpr uint32_t kCount = (16u << 20) + 3; // two million full lines and a short one
    std::vector<uint8_t> bytes(kCount);
    // The value changes every 256 bytes, so each line repeats a single byte. The last full line
    // starts at 0xFFFFF8 and holds FF; the three bytes behind it start at 0x1000000, whose shifted
    // value is cut to 00.
    for (uint32_t i = 0; i < kCount; ++i)
        bytes[i] = static_cast<uint8_t>(i >> 8);
    view->ShowHexDump(bytes.data(), kCount);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().editable);
    EXPECT_TRUE(accessible->state().multiLine);
    QAccessibleTextInterface* text = TextInterface(view);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(accessible->editableTextInterface(), nullptr);
    // 2,097,152 full lines and a short one make 94,371,884 characters, which still fit the int
    // that the accessibility interface counts in.
    const int count = text->characterCount();
    EXPECT_EQ(count, views::HexDumpLength(kCount));

    int start = -1, end = -1;
    // A line reaches up to the start of the next, its CR LF included, and the end offset is
    // exclusive: 0 to 45. The last line has no line end and takes the final 44 characters.
    EXPECT_EQ(text->textAtOffset(10, QAccessible::LineBoundary, &start, &end),
              "00000000 : 00 00 00 00 00 00 00 00\t........\r\n");
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 45);
    const QString last = "01000000 : 00 00 00 " + QString(15, u' ') + "\t..." + QString(5, u' ');
    EXPECT_EQ(text->textAtOffset(count - 1, QAccessible::LineBoundary, &start, &end), last);
    EXPECT_EQ(start, count - 44);
    EXPECT_EQ(end, count);
    EXPECT_EQ(text->text(count - 44, count), last);
    EXPECT_EQ(text->textBeforeOffset(count - 1, QAccessible::LineBoundary, &start, &end),
              "00FFFFF8 : FF FF FF FF FF FF FF FF\t\u00FF\u00FF\u00FF\u00FF\u00FF\u00FF\u00FF"
              "\u00FF\r\n");
    EXPECT_EQ(start, count - 44 - 45);
    EXPECT_EQ(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end).left(11),
              "00000008 : ");
    EXPECT_EQ(text->textAtOffset(3, QAccessible::WordBoundary, &start, &end), "00000000");
    // Offsets 43 and 44 are the line end, 45 and 46 the first digits of the next line: a range may
    // cross lines.
    EXPECT_EQ(text->text(43, 47), "\r\n00");

    // Caret and selection, both ways.
    text->setCursorPosition(45 * 3 + 2);
    EXPECT_EQ(view->Caret(), (Position{3, 2}));
    view->SetSelection({1, 0}, {2, 8});
    EXPECT_EQ(text->cursorPosition(), 45 * 2 + 8);
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 45);
    EXPECT_EQ(end, 98);
    text->setSelection(0, count - 44, count);
    EXPECT_EQ(view->SelectedText(), last);

    // An insertion by a screen reader has to change the view's own text, and the count grows by
    // just the six typed characters.
    accessible->editableTextInterface()->insertText(0, "typed ");
    EXPECT_TRUE(view->LineText(0).startsWith("typed 00000000 : "));
    EXPECT_EQ(text->characterCount(), count + 6);
}

// The colours a line of the viewport is painted in: whether it holds the selection's background,
// ink of the selection's text and ink of ordinary text.
struct LineInk {
    bool highlight = false;
    bool highlightedText = false;
    bool text = false;
};

TEST_F(HexView, PaintsSelectedTextInTheSelectionsColoursAndTheRestInTheUsualOnes)
{
    // Four colours far apart, set here so that the result does not depend on the desktop's theme:
    // blue behind yellow for the selection, white behind black for the rest.
    QPalette colours = view->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Highlight, QColor(0, 0, 200));
    colours.setColor(QPalette::HighlightedText, QColor(255, 255, 0));
    view->setPalette(colours);
    Show(std::vector<uint8_t>(64, 0x41));
    // Line 0 selected from its start past its end, line 1 in part, line 2 not at all.
    view->SetSelection({0, 0}, {1, 11});
    const QImage image = view->viewport()->grab().toImage();
    const auto inkOf = [&](qint64 line) {
        LineInk ink;
        // Leaves out the top and bottom pixel row of the line, so that nothing drawn by a
        // neighbour at the border is counted.
        const QRect band = view->CharacterRect({line, 0}).adjusted(0, 1, 0, -1);
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The thresholds leave room for smoothed edges. Yellow mixed into blue can't pass
                // for ordinary ink: red below 80 means under a third of yellow, and then blue is
                // still above 130. Grey between black and white has equal parts and fits neither
                // selection colour.
                ink.highlight |= c.blue() > 150 && c.red() < 60 && c.green() < 60;
                ink.highlightedText |= c.red() > 150 && c.green() > 150 && c.blue() < 100;
                ink.text |= c.red() < 80 && c.green() < 80 && c.blue() < 80;
            }
        return ink;
    };
    const LineInk whole = inkOf(0);
    EXPECT_TRUE(whole.highlight);
    EXPECT_TRUE(whole.highlightedText);
    EXPECT_FALSE(whole.text) << "a line selected from end to end shows no ordinary ink";
    const LineInk part = inkOf(1);
    EXPECT_TRUE(part.highlight);
    EXPECT_TRUE(part.highlightedText);
    EXPECT_TRUE(part.text) << "the unselected rest of the line keeps its ink";
    const LineInk none = inkOf(2);
    EXPECT_FALSE(none.highlight);
    EXPECT_FALSE(none.highlightedText);
    EXPECT_TRUE(none.text);
}

// ---- The dump text ---------------------------------------------------------------------------

TEST(FormatHexDump, LinesOfEightBytesAndAShortLastLine)
{
    const QString full0 = "00000000 : 41 42 43 44 45 46 47 48\tABCDEFGH\r\n";
    const QString full8 = "00000008 : 49 4A 4B 4C 4D 4E 4F 50\tIJKLMNOP\r\n";
    // The expected strings are written out, not computed, so that a change in the padding shows. A
    // short line always fills 24 hex and 8 character columns: one byte takes three of the hex
    // columns and leaves 21 blanks.
    const struct {
        std::size_t count;
        QString text;
    } cases[] = {
        {1, "00000000 : 41 " + Blanks(21) + "\tA" + Blanks(7)},
        {7, "00000000 : 41 42 43 44 45 46 47    \tABCDEFG "},
        {8, full0},
        {9, full0 + "00000008 : 49 " + Blanks(21) + "\tI" + Blanks(7)},
        {10, full0 + "00000008 : 49 4A " + Blanks(18) + "\tIJ" + Blanks(6)},
        {16, full0 + full8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DumpText(Letters(c.count)), c.text) << c.count << " bytes";
        EXPECT_EQ(views::HexDumpLength(static_cast<uint32_t>(c.count)), c.text.size()) << c.count;
    }
}

TEST(FormatHexDump, FullLinesAre45CharactersAndTheShortLine44)
{
    // The third byte behind five full lines is number 42, and 42 % 26 is 16, a "Q", which ends the
    // short line's letters. Without the assertion below, a wrong line count would lead to an index
    // past the list.
    const QString text = DumpText(Letters(8 * 5 + 3));
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lines[i].size() + 2, 45) << "line " << i;
    EXPECT_EQ(lines[5], "00000028 : 4F 50 51 " + Blanks(15) + "\tOPQ" + Blanks(5))
        << "the last line has no line end";
}

TEST(FormatHexDump, ZeroCountOrNullBufferGivesNoText)
{
    const uint8_t byte = 0x41;
    // Either condition alone gives empty text. The count of 16 with a null pointer must be caught
    // before a byte is read.
    EXPECT_TRUE(views::FormatHexDump(&byte, 0).isEmpty());
    EXPECT_TRUE(views::FormatHexDump(nullptr, 16).isEmpty());
}

TEST(FormatHexDump, OffsetsAndDigitsAreUpperCaseHex)
{
    std::vector<uint8_t> bytes(1024);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(0xA0 + i % 16);
    const QStringList lines = DumpText(bytes).split("\r\n");
    ASSERT_EQ(lines.size(), 129) << "128 full lines, the last ending in CR LF";
    EXPECT_EQ(lines[1], QString::fromUtf8("00000008 : A8 A9 AA AB AC AD AE "
                                          "AF\t\u00a8\u00a9\u00aa\u00ab\u00ac\u00ad\u00ae\u00af"));
    EXPECT_TRUE(lines[127].startsWith("000003F8 : "));
    EXPECT_EQ(lines[128], "");

    // Offsets keep all eight digits high up in a large buffer.
    std::vector<uint8_t> large(0x1234568);
    const QString text = DumpText(large);
    EXPECT_TRUE(text.endsWith("\r\n01234560 : 00 00 00 00 00 00 00 00\t........\r\n"));
}

// Every byte that is not a printable character shows as ".": the C0 controls, DEL and the C1
// controls. The rest show as the Latin-1 character of their code.
TEST(FormatHexDump, DisplayCharacterOfEachByteClass)
{
    const struct {
        uint8_t byte;
        char16_t shown;
    } cases[] = {
        {0x00, u'.'}, {0x09, u'.'},      {0x0A, u'.'},      {0x0D, u'.'},      {0x13, u'.'},
        {0x14, u'.'}, {0x1B, u'.'},      {0x1F, u'.'},      {0x20, u' '},      {0x2E, u'.'},
        {0x41, u'A'}, {0x7E, u'~'},      {0x7F, u'.'},      {0x80, u'.'},      {0x85, u'.'},
        {0x9F, u'.'}, {0xA0, u'\u00a0'}, {0xA9, u'\u00a9'}, {0xE9, u'\u00e9'}, {0xFF, u'\u00ff'},
    };
    for (const auto& c : cases) {
        // Eight equal bytes fill one line, which keeps the tab at column 34 and the characters at
        // 35 to 42.
        const std::vector<uint8_t> bytes(8, c.byte);
        const QString text = DumpText(bytes);
        ASSERT_EQ(text.size(), 45);
        EXPECT_EQ(text.mid(35, 8), QString(8, QChar(c.shown))) << "byte " << int(c.byte);
        EXPECT_EQ(text.mid(11, 2), QString::asprintf("%02X", c.byte)) << "byte " << int(c.byte);
    }
}

TEST(FormatHexDump, EveryByteValueHasItsDigitsAndOneCharacter)
{
    std::vector<uint8_t> bytes(256);
    for (int b = 0; b < 256; ++b)
        bytes[b] = static_cast<uint8_t>(b);
    const QStringList lines = DumpText(bytes).split("\r\n");
    // 256 bytes give 32 full lines, and the split adds the empty string behind the last line end.
    ASSERT_EQ(lines.size(), 33);
    for (int b = 0; b < 256; ++b) {
        const QString& line = lines[b / 8];
        const int slot = b % 8;
        EXPECT_EQ(line.mid(11 + 3 * slot, 2), QString::asprintf("%02X", b));
        const QChar shown = line[35 + slot];
        const bool printable = (b >= 0x20 && b < 0x7F) || b >= 0xA0;
        EXPECT_EQ(shown, printable ? QChar(b) : QChar(u'.')) << "byte " << b;
    }
}

TEST(FormatHexDump, SizeLimitOfTheView)
{
    // The boundary is exact: 178,956,970 bytes are accepted and one more is refused. Nothing is
    // allocated here, as the functions get only the count.
    EXPECT_TRUE(views::HexDumpFits(1));
    EXPECT_TRUE(views::HexDumpFits(178'956'970));
    EXPECT_FALSE(views::HexDumpFits(178'956'971));
    EXPECT_FALSE(views::HexDumpFits(UINT32_MAX));
    // The largest dump's length needs more than 31 bits of characters counted in bytes, and
    // 178,956,970 = 8 * 22,369,621 + 2.
    EXPECT_EQ(views::HexDumpLength(178'956'970), qsizetype{22'369'621} * 45 + 44);
}

// The view shows the core's text, the one merako prints, at every line length and byte value.
TEST(FormatHexDump, TheViewShowsTheCoresText)
{
    // The counts surround one and two full lines and go past a block of 256 bytes; 4099 ends in a
    // short line of three.
    for (std::size_t count : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 255u, 256u, 4099u}) {
        std::vector<uint8_t> bytes(count);
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
        // The core writes into a buffer the caller provides, so it is sized by the core's own
        // length function first. The strings are equal only if both lengths agree as well.
        std::u16string wide(core::HexDumpLength(static_cast<uint32_t>(count)), u'\0');
        core::FormatHexDumpTo(wide.data(), bytes.data(), static_cast<uint32_t>(count), 0);
        EXPECT_EQ(DumpText(bytes), QString::fromStdU16String(wide)) << count << " bytes";
    }
}
