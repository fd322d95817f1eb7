// The data view's editor without a toolkit: keys, typing, the mouse, the clipboard commands and a
// screen reader's moves, on a host that lays text out in a fixed pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "views/HexEditor.h"

using views::CHexEditor;
using views::CHexModel;
using Position = CHexModel::Position;
using Key = CHexEditor::Key;
using Command = CHexEditor::Command;
using Unit = CHexEditor::TextUnit;
using Span = CHexEditor::Span;

namespace {

constexpr CHexEditor::Modifiers kNone = CHexEditor::kNone;
constexpr CHexEditor::Modifiers kShift = CHexEditor::kShift;
constexpr CHexEditor::Modifiers kControl = CHexEditor::kControl;
constexpr CHexEditor::Modifiers kAlt = CHexEditor::kAlt;

// Ten units a character, a tab to the next multiple of 80, as a fixed-pitch view draws them.
class CFakeHost : public views::IHexEditorHost {
public:
    int PageLines() const override { return pageLines; }
    int64_t TopLine() const override { return topLine; }
    // Takes the line as given, without clamping, so a test sees exactly where the editor wanted
    // the view to go.
    void ScrollTopTo(int64_t line) override { topLine = line; }
    // Adds up the characters before the column, since a tab's width depends on where it starts: in
    // "0123\t4" the tab begins at 40 and ends at (40 / 80 + 1) * 80 = 80. A column past the line's
    // end gives the x of the end.
    double XOf(int64_t line, int64_t column) const override
    {
        const std::u16string text = model->LineText(line);
        double x = 0;
        for (int64_t i = 0; i < column && i < static_cast<int64_t>(text.size()); ++i)
            x = text[static_cast<std::size_t>(i)] == u'\t' ? (static_cast<int>(x) / 80 + 1) * 80
                                                           : x + 10;
        return x;
    }
    // The inverse of XOf: finds the first character whose right edge lies beyond x and picks its
    // nearer edge, the left one on a tie. At ten units a character, x = 14 gives column 1 and x =
    // 16 column 2. An x at or past the last right edge gives the line's length, which is how a
    // caret lands at the end of a shorter line.
    int64_t ColumnNearX(int64_t line, double x) const override
    {
        const int64_t length = model->LineLength(line);
        for (int64_t column = 0; column < length; ++column)
            if (XOf(line, column + 1) > x)
                return x - XOf(line, column) <= XOf(line, column + 1) - x ? column : column + 1;
        return length;
    }
    // Keeps the flags in order, so that a test can tell whether the last move asked for the caret
    // to be brought into view; an empty list means that no move was reported.
    void CaretMoved(bool intoView) override { caretMoves.push_back(intoView); }
    // Remembers the announced span until Edited compares the change with it. A test that reads it
    // afterwards sees the announcement of the last edit.
    void AboutToEdit(int64_t start, int64_t end, bool whole) override
    {
        announced = {start, end};
        announcedWhole = whole;
    }
    // Holds each reported edit to its announcement: the two must agree on whole, and for a partial
    // edit the offset and the number of removed characters must match the announced span. When the
    // whole text was announced, offsets are not compared.
    void Edited(int64_t offset, int64_t removed, std::u16string_view inserted, bool whole) override
    {
        EXPECT_EQ(whole, announcedWhole);
        if (!whole) {
            EXPECT_EQ(offset, announced.start);
            EXPECT_EQ(removed, announced.end - announced.start);
        }
        // The text is copied because a string_view need not outlive the call.
        edits.push_back(std::u16string(inserted));
    }
    // Returning false stands for a clipboard that did not take the text. Its former content then
    // stays, and Cut must not delete anything.
    bool CopyToClipboard(int64_t start, int64_t end) override
    {
        if (!clipboardTakes)
            return false;
        clipboard = model->TextRange(start, end);
        return true;
    }
    std::u16string ClipboardText() override { return clipboard; }
    bool CanPaste() const override { return !clipboard.empty(); }

    // Set by Editing, since the model belongs to the editor, which is built after the host. XOf,
    // ColumnNearX and CopyToClipboard read through it without a check, so it must be set before
    // the editor needs any layout.
    const CHexModel* model = nullptr;
    int pageLines = 2;
    int64_t topLine = 0;
    std::vector<bool> caretMoves;
    Span announced;
    bool announcedWhole = false;
    std::vector<std::u16string> edits;
    std::u16string clipboard;
    bool clipboardTakes = true;
};

// Three lines: words of letters with "_", runs of other characters and blanks; a short line;
// a line with a tab.
constexpr std::u16string_view kText = u"ab cd_e!!  f\r\nxy\r\n0123\t456789";

// An editor on its fake host, loaded with text and with the caret at the start. The host is
// declared first because members are built in that order and the editor's constructor takes it.
// host.model points into this same object, so an Editing must not be copied or moved.
struct Editing {
    explicit Editing(std::u16string_view text = kText) : editor(host)
    {
        host.model = &editor.Model();
        // The text is put straight into the model and, as false says, not as typing, so what a
        // test types does not join it in one undo step.
        editor.Model().Replace({}, editor.Model().EndPosition(), text, false);
        editor.Model().SetSelection({}, {});
        // Tests count their edits from here, without the loading.
        host.edits.clear();
    }
    CFakeHost host;
    CHexEditor editor;
};

// One key press: the selection before it, and the selection and the whole text after it. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct KeyCase {
    const char* name;
    // The anchor may lie behind the caret, as in {0, 5}, {0, 2}: a selection made backwards.
    Position anchor, caret; // before
    Key key;
    CHexEditor::Modifiers modifiers;
    Position expectedAnchor, expectedCaret;
    std::u16string_view expectedText;
};

class HexEditorKeys : public testing::TestWithParam<KeyCase> {};

// Runs once for each row of the table below, on a fresh editor, so that no row sees another's
// caret or edits.
TEST_P(HexEditorKeys, MoveTheCaretOrEditAsATextBoxDoes)
{
    const KeyCase& c = GetParam();
    Editing editing;
    editing.editor.Model().SetSelection(c.anchor, c.caret);
    // The press counts as handled even where nothing changes, as for Left at the very start or
    // Delete at the very end.
    EXPECT_TRUE(editing.editor.KeyPress(c.key, c.modifiers));
    const CHexModel& model = editing.editor.Model();
    EXPECT_EQ(model.Anchor(), c.expectedAnchor);
    EXPECT_EQ(model.Caret(), c.expectedCaret);
    EXPECT_EQ(model.Text(), c.expectedText);
}

// The lines of kText are 12, 2 and 11 characters long, so a caret at a line's end reads {0, 12},
// {1, 2} or {2, 11}. Ctrl+Right from {0, 3} passes "cd_e" and stops at 7, where "!!" begins a new
// run, while from {0, 0} it passes "ab" and the blank to 3. Backspace at {1, 0} and Delete at {0,
// 12} both remove CR and LF together and leave the caret at {0, 12}.
INSTANTIATE_TEST_SUITE_P(
    Table, HexEditorKeys,
    testing::Values(
        KeyCase{"LeftByACharacter", {0, 3}, {0, 3}, Key::Left, kNone, {0, 2}, {0, 2}, kText},
        KeyCase{"LeftOverALineEnd", {1, 0}, {1, 0}, Key::Left, kNone, {0, 12}, {0, 12}, kText},
        KeyCase{"LeftAtTheStartStays", {0, 0}, {0, 0}, Key::Left, kNone, {0, 0}, {0, 0}, kText},
        KeyCase{"RightOverALineEnd", {0, 12}, {0, 12}, Key::Right, kNone, {1, 0}, {1, 0}, kText},
        KeyCase{"CtrlRightSkipsTheBlanksBehindAWord",
                {0, 0},
                {0, 0},
                Key::Right,
                kControl,
                {0, 3},
                {0, 3},
                kText},
        KeyCase{"CtrlRightUnderscoreIsAWordCharacter",
                {0, 3},
                {0, 3},
                Key::Right,
                kControl,
                {0, 7},
                {0, 7},
                kText},
        KeyCase{
            "CtrlLeftToTheWordStart", {0, 7}, {0, 7}, Key::Left, kControl, {0, 3}, {0, 3}, kText},
        KeyCase{
            "CtrlLeftOverALineEnd", {1, 0}, {1, 0}, Key::Left, kControl, {0, 12}, {0, 12}, kText},
        KeyCase{"ShiftRightExtends", {0, 3}, {0, 3}, Key::Right, kShift, {0, 3}, {0, 4}, kText},
        KeyCase{"CtrlShiftRightExtendsByAWord",
                {0, 3},
                {0, 3},
                Key::Right,
                kControl | kShift,
                {0, 3},
                {0, 7},
                kText},
        KeyCase{"LeftCollapsesASelectionToItsStart",
                {0, 5},
                {0, 2},
                Key::Left,
                kNone,
                {0, 2},
                {0, 2},
                kText},
        KeyCase{"RightCollapsesASelectionToItsEnd",
                {0, 5},
                {0, 2},
                Key::Right,
                kNone,
                {0, 5},
                {0, 5},
                kText},
        KeyCase{
            "ShiftLeftShrinksASelection", {0, 2}, {0, 5}, Key::Left, kShift, {0, 2}, {0, 4}, kText},
        KeyCase{"Home", {0, 5}, {0, 5}, Key::Home, kNone, {0, 0}, {0, 0}, kText},
        KeyCase{"CtrlHome", {2, 3}, {2, 3}, Key::Home, kControl, {0, 0}, {0, 0}, kText},
        KeyCase{"End", {0, 5}, {0, 5}, Key::End, kNone, {0, 12}, {0, 12}, kText},
        KeyCase{"CtrlEnd", {0, 5}, {0, 5}, Key::End, kControl, {2, 11}, {2, 11}, kText},
        KeyCase{"ShiftEndSelectsToTheLineEnd",
                {0, 5},
                {0, 5},
                Key::End,
                kShift,
                {0, 5},
                {0, 12},
                kText},
        KeyCase{
            "UpToAShorterLineEndsAtItsEnd", {2, 3}, {2, 3}, Key::Up, kNone, {1, 2}, {1, 2}, kText},
        KeyCase{"DownKeepsTheColumn", {0, 1}, {0, 1}, Key::Down, kNone, {1, 1}, {1, 1}, kText},
        KeyCase{"ShiftDownExtends", {0, 1}, {0, 1}, Key::Down, kShift, {0, 1}, {1, 1}, kText},
        KeyCase{"DownOnTheLastLineStays", {2, 2}, {2, 2}, Key::Down, kNone, {2, 2}, {2, 2}, kText},
        KeyCase{"PageDownByTheLinesInSight",
                {0, 4},
                {0, 4},
                Key::PageDown,
                kNone,
                {2, 4},
                {2, 4},
                kText},
        KeyCase{
            "PageUpStopsAtTheFirstLine", {1, 1}, {1, 1}, Key::PageUp, kNone, {0, 1}, {0, 1}, kText},
        KeyCase{"Backspace",
                {0, 3},
                {0, 3},
                Key::Backspace,
                kNone,
                {0, 2},
                {0, 2},
                u"abcd_e!!  f\r\nxy\r\n0123\t456789"},
        KeyCase{"BackspaceJoinsLines",
                {1, 0},
                {1, 0},
                Key::Backspace,
                kNone,
                {0, 12},
                {0, 12},
                u"ab cd_e!!  fxy\r\n0123\t456789"},
        KeyCase{"BackspaceAtTheStartDoesNothing",
                {0, 0},
                {0, 0},
                Key::Backspace,
                kNone,
                {0, 0},
                {0, 0},
                kText},
        KeyCase{"CtrlBackspaceTakesTheWord",
                {0, 7},
                {0, 7},
                Key::Backspace,
                kControl,
                {0, 3},
                {0, 3},
                u"ab !!  f\r\nxy\r\n0123\t456789"},
        KeyCase{"BackspaceTakesTheSelection",
                {0, 3},
                {0, 7},
                Key::Backspace,
                kNone,
                {0, 3},
                {0, 3},
                u"ab !!  f\r\nxy\r\n0123\t456789"},
        KeyCase{"Delete",
                {0, 0},
                {0, 0},
                Key::Delete,
                kNone,
                {0, 0},
                {0, 0},
                u"b cd_e!!  f\r\nxy\r\n0123\t456789"},
        KeyCase{"DeleteJoinsLines",
                {0, 12},
                {0, 12},
                Key::Delete,
                kNone,
                {0, 12},
                {0, 12},
                u"ab cd_e!!  fxy\r\n0123\t456789"},
        KeyCase{"CtrlDeleteTakesTheWordAndItsBlanks",
                {0, 0},
                {0, 0},
                Key::Delete,
                kControl,
                {0, 0},
                {0, 0},
                u"cd_e!!  f\r\nxy\r\n0123\t456789"},
        KeyCase{"DeleteAtTheEndDoesNothing",
                {2, 11},
                {2, 11},
                Key::Delete,
                kNone,
                {2, 11},
                {2, 11},
                kText},
        KeyCase{"DeleteTakesABackwardSelection",
                {1, 1},
                {0, 11},
                Key::Delete,
                kNone,
                {0, 11},
                {0, 11},
                u"ab cd_e!!  y\r\n0123\t456789"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// KeyPress answers false for these keys, with and without Ctrl; the combinations among them that
// make commands are recognised by CommandOf instead.
TEST(HexEditor, KeysThatNeitherMoveNorDeleteAreLeftAlone)
{
    Editing editing;
    // Three characters are selected, so a key handled by mistake would show by collapsing or
    // replacing them.
    editing.editor.Model().SetSelection({0, 1}, {0, 4});
    for (Key key : {Key::Other, Key::Insert, Key::A, Key::C, Key::V, Key::X, Key::Z}) {
        EXPECT_FALSE(editing.editor.KeyPress(key, kNone));
        EXPECT_FALSE(editing.editor.KeyPress(key, kControl));
    }
    EXPECT_EQ(editing.editor.Model().Anchor(), (Position{0, 1}));
    EXPECT_EQ(editing.editor.Model().Caret(), (Position{0, 4}));
    EXPECT_EQ(editing.editor.Model().Text(), kText);
    // The selection was set on the model itself, so nothing but the keys could have reported a
    // caret move to the host.
    EXPECT_TRUE(editing.host.caretMoves.empty());
}

// The editor remembers the x at which a run of vertical moves began, not the column. From {0, 10}
// that is x = 100: on "xy" it lies past the end, so the caret stops at column 2, yet the x kept is
// still 100 and Up returns to column 10.
TEST(HexEditor, UpAndDownKeepThePlaceAcrossOverAShortLine)
{
    Editing editing;
    CHexEditor& editor = editing.editor;
    editor.MoveCaret({0, 10}, false);
    editor.KeyPress(Key::Down, kNone);
    EXPECT_EQ(editor.Model().Caret(), (Position{1, 2})) << "the short line's end";
    editor.KeyPress(Key::Up, kNone);
    EXPECT_EQ(editor.Model().Caret(), (Position{0, 10})) << "back where the moves began";
    // Past the tab the columns and the place across part: column 8 of "0123\t456789" sits at 110.
    editor.MoveCaret({0, 11}, false);
    // From x = 110 the first move ends at {1, 2} and the second on column 8, not 11: the four
    // digits take 40, the tab fills up to 80 and three more digits reach 110.
    editor.KeyPress(Key::Down, kNone);
    editor.KeyPress(Key::Down, kNone);
    EXPECT_EQ(editor.Model().Caret(), (Position{2, 8}));
    // Any other move takes the place afresh.
    editor.KeyPress(Key::Home, kNone);
    // Home put the caret at x = 0, so Up goes to column 0; with the old x of 110 it would have
    // ended at column 2.
    editor.KeyPress(Key::Up, kNone);
    EXPECT_EQ(editor.Model().Caret(), (Position{1, 0}));
}

TEST(HexEditor, PagesScrollTheViewWithTheCaret)
{
    Editing editing(u"0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");
    editing.host.pageLines = 3;
    editing.host.topLine = 1;
    editing.editor.MoveCaret({2, 0}, false);
    editing.editor.KeyPress(Key::PageDown, kNone);
    EXPECT_EQ(editing.editor.Model().Caret(), (Position{5, 0}));
    EXPECT_EQ(editing.host.topLine, 4);
    editing.editor.KeyPress(Key::PageDown, kNone);
    EXPECT_EQ(editing.editor.Model().Caret(), (Position{7, 0})) << "stops at the last line";
    EXPECT_EQ(editing.host.topLine, 6) << "by as far as the caret went";
    editing.editor.KeyPress(Key::Down, kNone);
    EXPECT_EQ(editing.host.topLine, 6) << "a line's move leaves scrolling to the view";
}

// CommandOf needs neither a host nor a model. It matches the modifiers exactly, so one too many
// makes the keys no command: Shift+Delete cuts, Ctrl+Shift+Delete does not.
TEST(HexEditor, CommandKeysAreThoseOfATextBox)
{
    struct Case {
        Key key;
        CHexEditor::Modifiers modifiers;
        std::optional<Command> command;
    };
    const Case cases[] = {
        {Key::A, kControl, Command::SelectAll},
        {Key::C, kControl, Command::Copy},
        {Key::Insert, kControl, Command::Copy},
        {Key::X, kControl, Command::Cut},
        {Key::Delete, kShift, Command::Cut},
        {Key::V, kControl, Command::Paste},
        {Key::Insert, kShift, Command::Paste},
        {Key::Z, kControl, Command::Undo},
        {Key::Backspace, kAlt, Command::Undo},
        // Any other modifier spoils them, and the keys alone are no commands.
        {Key::C, kControl | kShift, std::nullopt},
        {Key::A, kControl | kAlt, std::nullopt},
        {Key::Insert, kControl | kShift, std::nullopt},
        {Key::Insert, kControl | CHexEditor::kOther, std::nullopt},
        {Key::Delete, kShift | kControl, std::nullopt},
        {Key::Backspace, kAlt | kShift, std::nullopt},
        {Key::Backspace, kNone, std::nullopt},
        {Key::C, kNone, std::nullopt},
        {Key::Insert, kNone, std::nullopt},
        {Key::Left, kControl, std::nullopt},
    };
    // The rows have no names, so a failure prints the numbers of the key and the modifiers to find
    // its row by.
    for (const Case& c : cases)
        EXPECT_EQ(CHexEditor::CommandOf(c.key, c.modifiers), c.command)
            << "key " << static_cast<int>(c.key) << " with modifiers " << c.modifiers;
}

// Each typed text goes in at the caret left by the one before, and the edits join into one undo
// step that also brings back what the selection held: "q" replaces "xy", "r" and "@" follow, and a
// single Undo turns "qr@" into "xy" again.
TEST(HexEditor, TypedTextReplacesTheSelectionAndUndoTakesTheRunBack)
{
    Editing editing;
    CHexEditor& editor = editing.editor;
    editor.SetSelection({1, 0}, {1, 2});
    EXPECT_TRUE(editor.Type(u"q", kNone));
    EXPECT_TRUE(editor.Type(u"r", kShift));
    EXPECT_TRUE(editor.Type(u"@", kControl | kAlt)) << "AltGr types";
    EXPECT_EQ(editor.Model().LineText(1), u"qr@");
    EXPECT_EQ(editor.Model().Caret(), (Position{1, 3}));

    // Refused text returns false and changes nothing. A control character refuses the whole string
    // and is not just dropped from it, as the "a" before 0x7f shows.
    EXPECT_FALSE(editor.Type(u"s", kControl)) << "Ctrl alone makes commands";
    EXPECT_FALSE(editor.Type(u"\t", kNone));
    EXPECT_FALSE(editor.Type(u"\r", kNone));
    EXPECT_FALSE(editor.Type(u"a\x7f", kNone));
    EXPECT_FALSE(editor.Type(u"", kNone));
    EXPECT_EQ(editor.Model().LineText(1), u"qr@");

    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(editor.Model().Text(), kText) << "the typed run goes back as one";
    // Undo announces the whole text instead of a span, so a host cannot count on exact offsets for
    // it.
    EXPECT_TRUE(editing.host.announcedWhole);
}

TEST(HexEditor, EditsAreAnnouncedBeforeAndToldAfter)
{
    Editing editing;
    editing.editor.SetSelection({0, 3}, {0, 7});
    editing.editor.ReplaceSelection(u"Z", false);
    EXPECT_EQ(editing.host.announced, (Span{3, 7}));
    ASSERT_EQ(editing.host.edits.size(), 1u);
    EXPECT_EQ(editing.host.edits[0], u"Z");
    // An edit asks for the caret to be brought into view, unlike Select All.
    EXPECT_EQ(editing.host.caretMoves.back(), true);
}

// Cut copies first and deletes only if CopyToClipboard returned true; otherwise the text would be
// gone with no copy of it anywhere.
TEST(HexEditor, CutDeletesOnlyWhatTheClipboardTook)
{
    Editing editing;
    CHexEditor& editor = editing.editor;
    editor.SetSelection({0, 3}, {0, 7});
    editing.host.clipboardTakes = false;
    editor.Do(Command::Cut);
    EXPECT_EQ(editor.Model().Text(), kText);
    editing.host.clipboardTakes = true;
    // The refused cut must have left the selection alone too, since this one works on it without
    // setting it again.
    editor.Do(Command::Cut);
    EXPECT_EQ(editing.host.clipboard, u"cd_e");
    EXPECT_EQ(editor.Model().LineText(0), u"ab !!  f");

    // Pasting replaces the selected "x", so "cd_e" comes to stand before the "y" and the caret
    // ends behind the four pasted characters.
    editor.SetSelection({1, 0}, {1, 1});
    editor.Do(Command::Paste);
    EXPECT_EQ(editor.Model().LineText(1), u"cd_ey");
    EXPECT_EQ(editor.Model().Caret(), (Position{1, 4}));
}

// Enabled depends on state that Do changes, so the order of the steps matters: Cut, Copy and
// Delete need a selection, Paste needs text on the clipboard, and Select All needs a text that is
// not yet wholly selected.
TEST(HexEditor, CommandsApplyWhereATextBoxWouldOfferThem)
{
    Editing editing;
    CHexEditor& editor = editing.editor;
    EXPECT_FALSE(editor.Enabled(Command::Cut));
    EXPECT_FALSE(editor.Enabled(Command::Copy));
    EXPECT_FALSE(editor.Enabled(Command::Delete));
    EXPECT_FALSE(editor.Enabled(Command::Paste)) << "an empty clipboard";
    EXPECT_TRUE(editor.Enabled(Command::SelectAll));

    editor.Do(Command::SelectAll);
    EXPECT_EQ(editing.host.caretMoves.back(), false) << "Select All leaves the view where it is";
    EXPECT_FALSE(editor.Enabled(Command::SelectAll)) << "all is selected";
    EXPECT_TRUE(editor.Enabled(Command::Copy));
    editor.Do(Command::Copy);
    EXPECT_EQ(editing.host.clipboard, kText);
    EXPECT_TRUE(editor.Enabled(Command::Paste));
    // Copy kept the selection, so Delete takes the whole text.
    editor.Do(Command::Delete);
    EXPECT_EQ(editor.Model().Text(), u"");
    EXPECT_TRUE(editor.Enabled(Command::Undo));
    EXPECT_FALSE(editor.Enabled(Command::SelectAll)) << "nothing to select";
    editor.Do(Command::Undo);
    EXPECT_EQ(editor.Model().Text(), kText);
}

// Press sets the anchor and starts a drag, Drag moves only the caret, and after EndDrag further
// Drag calls do nothing. A press with true keeps the anchor where it was and moves the caret
// alone.
TEST(HexEditor, TheMouseSelectsByDraggingAndWordsByDoubleClicks)
{
    Editing editing;
    CHexEditor& editor = editing.editor;
    editor.Press({0, 1}, false);
    editor.Drag({1, 1});
    EXPECT_EQ(editor.Model().Anchor(), (Position{0, 1}));
    EXPECT_EQ(editor.Model().Caret(), (Position{1, 1}));
    editor.EndDrag();
    editor.Drag({2, 2});
    EXPECT_EQ(editor.Model().Caret(), (Position{1, 1})) << "no drag after the button's release";

    editor.Press({0, 0}, false);
    editor.Press({0, 2}, true);
    EXPECT_EQ(editor.Model().Anchor(), (Position{0, 0})) << "Shift+click extends";
    EXPECT_EQ(editor.Model().Caret(), (Position{0, 2}));

    // Column 5 is the "_" inside "cd_e", so the word runs from 3 to 7.
    editor.DoubleClick({0, 5});
    EXPECT_EQ(editor.Model().Anchor(), (Position{0, 3}));
    EXPECT_EQ(editor.Model().Caret(), (Position{0, 7}));
    // No EndDrag followed the presses above: the double-click itself must leave no drag going, or
    // the next mouse move would spoil the selected word.
    EXPECT_FALSE(editor.Dragging());
    editor.DoubleClick({0, 9});
    EXPECT_EQ(editor.Model().Anchor(), (Position{0, 9})) << "a run of blanks is a word too";
    EXPECT_EQ(editor.Model().Caret(), (Position{0, 11}));
}

// ---- A screen reader's moves -----------------------------------------------------------------

// "ab cd_e!!  f" CR LF "xy" CR LF "0123" TAB "456789": offsets 0-11, line end 12-13, 14-15,
// line end 16-17, 18-28; 29 characters.
constexpr int64_t kCount = 29;

// Collects the boundaries between units by single steps from 0, with the end of the text as the
// last. MoveOver moves offset itself and returns how many units it went, so the loop ends when it
// can go no further and returns 0.
std::vector<int64_t> Boundaries(const CHexEditor& editor, Unit unit)
{
    std::vector<int64_t> found{0};
    int64_t offset = 0;
    while (editor.MoveOver(offset, unit, 1) == 1)
        found.push_back(offset);
    return found;
}

// The same walk from the end. Each offset goes in at the front, so the list ascends and can be
// compared directly with that of Boundaries.
std::vector<int64_t> BoundariesBack(const CHexEditor& editor, Unit unit)
{
    std::vector<int64_t> found{kCount};
    int64_t offset = kCount;
    while (editor.MoveOver(offset, unit, -1) == -1)
        found.insert(found.begin(), offset);
    return found;
}

// Both directions must stop at the same offsets. A word takes the blanks behind it along, a tab
// among them: "ab " is 0 to 3, "!!  " is 7 to 11 and "0123" with its tab 18 to 23. A line end is a
// word of its own, as 12 to 14.
TEST(HexEditorReader, MovesOverWordsAndLinesEitherWay)
{
    Editing editing;
    const CHexEditor& editor = editing.editor;
    // BoundariesBack starts at kCount, so the later comparisons mean nothing unless it is the
    // length of the text.
    ASSERT_EQ(editor.Model().CharacterCount(), kCount);
    const std::vector<int64_t> words{0, 3, 7, 11, 12, 14, 16, 18, 23, kCount};
    const std::vector<int64_t> lines{0, 14, 18, kCount};
    EXPECT_EQ(Boundaries(editor, Unit::Word), words);
    EXPECT_EQ(BoundariesBack(editor, Unit::Word), words);
    EXPECT_EQ(Boundaries(editor, Unit::Line), lines);
    EXPECT_EQ(BoundariesBack(editor, Unit::Line), lines);
    // A line end is one character: no boundary falls between CR and LF.
    const std::vector<int64_t> characters = Boundaries(editor, Unit::Character);
    // Each of the two line ends makes one step of two characters, which leaves 27 steps over the
    // 29 characters and so 28 boundaries.
    EXPECT_EQ(characters.size(), static_cast<std::size_t>(kCount - 2 + 1));
    EXPECT_EQ(BoundariesBack(editor, Unit::Character), characters);
    EXPECT_EQ(std::count(characters.begin(), characters.end(), 13), 0);
}

// The count returned has the sign of the direction and falls short where the text ends. From 3,
// five lines forward become three, over 14 and 18 to 29; three words back from there go over 23
// and 18 to 16.
TEST(HexEditorReader, MovesReportHowFarTheyWent)
{
    Editing editing;
    const CHexEditor& editor = editing.editor;
    int64_t offset = 3;
    EXPECT_EQ(editor.MoveOver(offset, Unit::Line, 5), 3);
    EXPECT_EQ(offset, kCount);
    EXPECT_EQ(editor.MoveOver(offset, Unit::Word, -3), -3);
    EXPECT_EQ(offset, 16);
    EXPECT_EQ(editor.MoveOver(offset, Unit::Document, -1), -1);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(editor.MoveOver(offset, Unit::Character, -1), 0);
}

// Enclosing goes by the start of the span: {16, 20} reaches into the third line, but 16 is the
// line end of the second, so that line, 14 to 18, is the answer.
TEST(HexEditorReader, RangesExpandAndMoveByWholeUnits)
{
    Editing editing;
    const CHexEditor& editor = editing.editor;
    EXPECT_EQ(editor.Enclosing({5, 5}, Unit::Word), (Span{3, 7}));
    EXPECT_EQ(editor.Enclosing({12, 12}, Unit::Word), (Span{12, 14})) << "the line end";
    EXPECT_EQ(editor.Enclosing({16, 20}, Unit::Line), (Span{14, 18}));
    EXPECT_EQ(editor.Enclosing({kCount, kCount}, Unit::Word), (Span{23, kCount}))
        << "the end belongs to the last word";
    EXPECT_EQ(editor.Enclosing({kCount, kCount}, Unit::Line), (Span{18, kCount}));
    EXPECT_EQ(editor.Enclosing({20, 20}, Unit::Document), (Span{0, kCount}));

    // A span that is not empty comes out as the whole unit it was moved to: {4, 5} starts in the
    // word at 3, and two words on, past 7, is the word at 11, "f".
    Span span{4, 5};
    EXPECT_EQ(editor.MoveSpan(span, Unit::Word, 2), 2);
    EXPECT_EQ(span, (Span{11, 12}));
    // From the first line only two more lines follow, at 14 and 18, so ten moves become two.
    EXPECT_EQ(editor.MoveSpan(span, Unit::Line, 10), 2);
    EXPECT_EQ(span, (Span{18, kCount})) << "never starting at the very end";
    EXPECT_EQ(editor.MoveSpan(span, Unit::Line, -1), -1);
    EXPECT_EQ(span, (Span{14, 18}));
    // An empty span stays empty. Seven characters lead from 5 to the line end at 12, and the
    // eighth step passes CR and LF together to 14.
    Span point{5, 5};
    EXPECT_EQ(editor.MoveSpan(point, Unit::Character, 8), 8);
    EXPECT_EQ(point, (Span{14, 14})) << "an insertion point moves as one, a line end as one";
}

// Word pieces are finer than word moves: a piece is a single run, so "ab" is 0 to 2 and the blank
// behind it is a piece of its own, where a word move goes from 0 straight to 3.
TEST(HexEditorReader, PiecesAreRunsCharactersAndWholeLines)
{
    Editing editing;
    const CHexEditor& editor = editing.editor;
    EXPECT_EQ(editor.PieceAt(1, Unit::Word), (Span{0, 2}));
    EXPECT_EQ(editor.PieceAt(2, Unit::Word), (Span{2, 3})) << "the blank on its own";
    EXPECT_EQ(editor.PieceAt(12, Unit::Word), (Span{12, 14})) << "the line end as one";
    EXPECT_EQ(editor.PieceAt(kCount, Unit::Word), (Span{kCount, kCount})) << "no line end there";
    EXPECT_EQ(editor.PieceAt(15, Unit::Line), (Span{14, 18}));
    EXPECT_EQ(editor.PieceAt(20, Unit::Line), (Span{18, kCount}));
    EXPECT_EQ(editor.PieceAt(kCount, Unit::Character), (Span{kCount, kCount}));
    EXPECT_EQ(editor.PieceAt(7, Unit::Document), (Span{0, kCount}));
    // Offsets from 0 up to and including the character count are valid; one beyond either end
    // gives nullopt, not the nearest piece.
    EXPECT_EQ(editor.PieceAt(-1, Unit::Character), std::nullopt);
    EXPECT_EQ(editor.PieceAt(kCount + 1, Unit::Line), std::nullopt);
}

} // namespace
