/*
 * Checks the text model of the hex data view by running it beside a plain string that gets the
 * same edits. The fixture Shown loads a dump into both with Show, which must come first, Edit
 * changes both, and ExpectConsistent compares text, length, line count and the way from offsets to
 * positions and back. Other tests on the fixture change the model alone and look at undo,
 * selection and refused input. The word rules are tested on a separate model filled with plain
 * text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/HexDump.h"
#include "core/TypedText.h"
#include "views/HexModel.h"

using views::CHexModel;
using Position = CHexModel::Position;

namespace {

// The values start 11, 48, 85 and wrap at 256. As 37 is odd, none repeats within 256 bytes, so a
// byte shown in the wrong place is noticed.
std::vector<uint8_t> Bytes(std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

// The dump as the core's formatter makes it: what the model's text must be before any edit.
std::u16string Dump(const std::vector<uint8_t>& bytes)
{
    // The formatter writes into memory it is given, so the string must have its full length
    // beforehand.
    std::u16string text(core::HexDumpLength(static_cast<uint32_t>(bytes.size())), u'\0');
    core::FormatHexDumpTo(text.data(), bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    return text;
}

std::string Narrow(const std::u16string& text)
{
    return core::ToUtf8(text);
}

// A model showing a dump of count bytes, with the same text kept as a plain string beside it:
// every edit is made to both, and the two must always read the same.
struct Shown : ::testing::Test {
    // A failed ASSERT leaves only this function, not the test, and reference then still holds the
    // previous text.
    void Show(std::size_t count)
    {
        bytes = Bytes(count);
        ASSERT_TRUE(model.ShowHexDump(bytes.data(), static_cast<uint32_t>(count)));
        reference = Dump(bytes);
    }
    // Makes the same replacement in both texts. The model turns each kind of line break into CR
    // LF, so the inserted text is brought to that form here too: "a\rb\nc\r\nd" grows from 8
    // characters to 10. start and end must lie in order within the text, as they go to the plain
    // string unclamped.
    void Edit(int64_t start, int64_t end, std::u16string_view text)
    {
        model.ReplaceRange(start, end, text);
        std::u16string normal;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Steps onto the LF of a pair, so that CR LF gives one line break and not two.
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (text[i] == u'\r' || text[i] == u'\n')
                normal += u"\r\n";
            else
                normal += text[i];
        }
        reference.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start),
                          normal);
    }
    void ExpectConsistent(const char* context)
    {
        // This has to stop the function on failure: the loop below indexes reference by the
        // model's offsets, which needs both texts to have the same length.
        ASSERT_EQ(Narrow(model.Text()), Narrow(reference)) << context;
        EXPECT_EQ(model.CharacterCount(), static_cast<int64_t>(reference.size())) << context;
        int64_t lines = 1;
        for (std::size_t i = 0; i + 1 < reference.size(); ++i)
            lines += reference[i] == u'\r' && reference[i + 1] == u'\n' ? 1 : 0;
        EXPECT_EQ(model.LineCount(), lines) << context;
        for (int64_t offset = 0; offset <= model.CharacterCount(); ++offset) {
            const Position at = model.PositionAt(offset);
            // An offset between CR and LF has no position of its own, so it is not expected to
            // come back from the round trip.
            const bool betweenCrLf = offset > 0 && reference[offset - 1] == u'\r';
            if (!betweenCrLf) {
                ASSERT_EQ(model.OffsetOf(at), offset) << context << " offset " << offset;
            }
        }
    }

    CHexModel model;
    std::vector<uint8_t> bytes;
    std::u16string reference;
};

} // namespace

TEST_F(Shown, ADumpIsTheFormattersTextLineByLine)
{
    for (std::size_t count : {1u, 7u, 8u, 9u, 16u, 100u}) {
        Show(count);
        ExpectConsistent("fresh dump");
        // Eight bytes make a full line, and each full line has a line end: 16 bytes give two lines
        // and an empty third, 100 bytes twelve lines and a short thirteenth.
        const int64_t fullLines = static_cast<int64_t>(count / 8);
        EXPECT_EQ(model.LineCount(), fullLines + 1) << count;
        const std::size_t lastBreak = reference.rfind(u"\r\n");
        const std::size_t lastStart = lastBreak == std::u16string::npos ? 0 : lastBreak + 2;
        EXPECT_EQ(model.LineLength(model.LineCount() - 1),
                  static_cast<int64_t>(reference.size() - lastStart))
            << "the short last line, or the empty line behind the last line end";
        EXPECT_EQ(count % 8 == 0, lastStart == reference.size()) << count;
        if (fullLines) {
            EXPECT_EQ(Narrow(model.LineText(0)),
                      Narrow(reference.substr(0, reference.find(u'\r'))));
        }
        EXPECT_EQ(model.Caret(), Position{});
        EXPECT_FALSE(model.CanUndo());
    }
}

TEST_F(Shown, AnyRangeReadsAsTheSameSpanOfTheWholeText)
{
    Show(8 * 40 + 3);
    Edit(45 * 7 + 5, 45 * 7 + 5, u"typed\r\nover two lines");
    ExpectConsistent("after an edit in the middle");
    const int64_t n = model.CharacterCount();
    const struct {
        int64_t start, end;
    } ranges[] = {{0, n},     {0, 1},           {43, 45}, {44, 46}, {44, 44}, {45 * 7, 45 * 9 + 3},
                  {n - 5, n}, {n - 1, n + 100}, {-10, 3}, {30, 10}};
    for (const auto& r : ranges) {
        // Both ends are clamped to the text, and a range that runs backwards is empty: {-10, 3}
        // reads as the first three characters and {30, 10} as nothing.
        const int64_t start = std::clamp<int64_t>(r.start, 0, n);
        const int64_t end = std::clamp<int64_t>(r.end, 0, n);
        const std::u16string expected =
            end > start ? reference.substr(static_cast<std::size_t>(start),
                                           static_cast<std::size_t>(end - start))
                        : std::u16string();
        EXPECT_EQ(Narrow(model.TextRange(r.start, r.end)), Narrow(expected))
            << r.start << ".." << r.end;
    }
}

TEST_F(Shown, EditsAnywhereKeepTheTextConsistent)
{
    Show(8 * 30 + 5);
    const int64_t n = model.CharacterCount();
    Edit(0, 0, u"start ");
    ExpectConsistent("at the start");
    // With "start " in front, the first line end lies at 49 and 50, so the removal begins between
    // its CR and LF and stops at 185, between those of the fourth line. The halves left over form
    // one line end again.
    Edit(50, 50 + 45 * 3, u"");
    ExpectConsistent("three lines removed across pieces");
    Edit(100, 104, u"a\rb\nc\r\nd");
    ExpectConsistent("every kind of line break");
    Edit(model.CharacterCount(), model.CharacterCount(), u"\r\nend");
    ExpectConsistent("at the end");
    Edit(0, model.CharacterCount(), u"");
    ExpectConsistent("everything");
    // An empty text still has one line.
    EXPECT_EQ(model.LineCount(), 1);
    EXPECT_LT(model.CharacterCount(), n);
}

TEST_F(Shown, UndoTakesATypedRunBackAsOneAndUndoAgainRedoes)
{
    Show(64);
    const std::u16string dump = model.Text();
    const Position at{2, 5};
    model.MoveCaret(at, false);
    for (char16_t c : std::u16string(u"abc")) {
        const Position caret = model.Caret();
        // true marks the text as typed, which lets it join the typing just before it. The caret is
        // read afresh each time because every replacement moves it on.
        model.Replace(caret, caret, std::u16string(1, c), true);
    }
    EXPECT_EQ(model.Caret(), (Position{2, 8}));
    const std::u16string typed = model.Text();
    ASSERT_TRUE(model.Undo());
    EXPECT_EQ(Narrow(model.Text()), Narrow(dump)) << "three typed characters, one undo";
    EXPECT_EQ(model.Caret(), at);
    ASSERT_TRUE(model.Undo());
    EXPECT_EQ(Narrow(model.Text()), Narrow(typed)) << "undo again puts the typing back";

    // A pasted text is an edit of its own, not part of the typing before it.
    model.MoveCaret({0, 0}, false);
    model.Replace({0, 0}, {0, 0}, u"x", true);
    model.InsertText(u"yz");
    // Only "yz" goes; the typed "x" stays in front of the dump's first character, "0".
    ASSERT_TRUE(model.Undo());
    EXPECT_EQ(Narrow(model.LineText(0).substr(0, 2)), "x0");
}

TEST_F(Shown, ANewDumpDiscardsEditsAndUndo)
{
    Show(32);
    // Gives the old text an edit to undo and then a selection, both of which must go with it; a
    // selection kept from here could reach past the end of the shorter new dump.
    model.ReplaceRange(0, 10, u"edited");
    model.SelectAll();
    const std::vector<uint8_t> next = Bytes(9);
    ASSERT_TRUE(model.ShowHexDump(next.data(), 9));
    EXPECT_EQ(Narrow(model.Text()), Narrow(Dump(next)));
    EXPECT_FALSE(model.CanUndo());
    EXPECT_FALSE(model.HasSelection());
}

TEST_F(Shown, RefusedDumpsLeaveEverythingAsItWas)
{
    Show(24);
    model.ReplaceRange(3, 3, u"kept");
    model.SetSelection({0, 1}, {1, 2});
    const std::u16string before = model.Text();
    const uint8_t byte = 0x41;
    EXPECT_FALSE(model.ShowHexDump(nullptr, 5));
    EXPECT_FALSE(model.ShowHexDump(&byte, 0));
    // There is only one byte behind the pointer, so the size must be refused before any data is
    // read.
    EXPECT_THROW(model.ShowHexDump(&byte, views::kMaxHexDumpBytes + 1), std::invalid_argument);
    EXPECT_EQ(Narrow(model.Text()), Narrow(before));
    EXPECT_TRUE(model.CanUndo());
    EXPECT_EQ(model.Anchor(), (Position{0, 1}));
    EXPECT_EQ(model.Caret(), (Position{1, 2}));
}

TEST_F(Shown, SelectionIsKeptInsideTheText)
{
    Show(17);
    model.SetSelection({-3, -1}, {99, 99});
    EXPECT_EQ(model.Anchor(), (Position{0, 0}));
    EXPECT_EQ(model.Caret(), model.EndPosition());
    EXPECT_EQ(Narrow(model.SelectedText()), Narrow(reference));
    model.SetSelection({1, 500}, {1, 3});
    EXPECT_EQ(model.Anchor(), (Position{1, model.LineLength(1)}));
    EXPECT_EQ(Narrow(model.SelectedText()), Narrow(model.LineText(1).substr(3)));
}

// Words for double-clicks and Ctrl+arrows: runs of letters and digits, of blanks, or of other
// characters, never across a line.
TEST(HexModelWords, RunsOfOneClassOnALine)
{
    CHexModel model;
    model.ReplaceRange(0, 0, u"ab_1  ::x\r\nnext");
    const struct {
        Position at;
        int64_t start, end;
    } words[] = {
        {{0, 0}, 0, 4}, {{0, 3}, 0, 4}, {{0, 4}, 4, 6}, {{0, 6}, 6, 8},
        {{0, 8}, 8, 9}, {{0, 9}, 8, 9}, {{1, 2}, 0, 4},
    };
    // A position belongs to the run on its right, so column 4 gives the blanks from 4 to 6. At the
    // line's end, column 9, nothing is on the right and the run on the left counts, "x" from 8 to
    // 9.
    for (const auto& w : words) {
        EXPECT_EQ(model.WordStart(w.at).column, w.start) << w.at.line << ":" << w.at.column;
        EXPECT_EQ(model.WordEnd(w.at).column, w.end) << w.at.line << ":" << w.at.column;
    }
    EXPECT_EQ(model.NextWord({0, 0}), (Position{0, 6})) << "the blanks after a word go with it";
    EXPECT_EQ(model.NextWord({0, 9}), (Position{1, 0})) << "from a line's end to the next line";
    EXPECT_EQ(model.PreviousWord({0, 6}), (Position{0, 0}));
    // Going back from a line's start stops at the end of the line above, not at the start of the
    // word there.
    EXPECT_EQ(model.PreviousWord({1, 0}), (Position{0, 9}));
    EXPECT_EQ(model.PreviousCharacter({1, 0}), (Position{0, 9}));
    EXPECT_EQ(model.NextCharacter({0, 9}), (Position{1, 0}));
    EXPECT_EQ(model.NextCharacter(model.EndPosition()), model.EndPosition());
}
