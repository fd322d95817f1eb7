#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LargePages.h"

namespace views {

// The largest dump the view takes: 12 characters a byte must stay within a signed 32-bit count.
constexpr uint32_t kMaxHexDumpBytes = 178'956'970;

// Whether the view takes a dump of count bytes.
bool HexDumpFits(uint32_t count);

// The text of the data view, without a toolkit: the bytes a page gave it, shown as a hex dump,
// with what the operator typed into it, the caret and the selection.
//
// It keeps its own copy of the bytes and formats only the lines asked for, so a dump of any size
// up to kMaxHexDumpBytes is taken at once. The text is a sequence of lines joined by CR LF: the
// generated full lines of the dump, then its last line (the short line, or an empty one behind
// the last line end). What the operator types is kept beside the generated lines as edited
// lines, so an edit costs what was typed, never the dump's size.
class CHexModel {
public:
    // A place in the text: a line and a column within it (0 to the line's length, its line end
    // not counted).
    struct Position {
        int64_t line = 0;
        int64_t column = 0;
        friend bool operator==(const Position&, const Position&) = default;
        friend auto operator<=>(const Position&, const Position&) = default;
    };

    // What an edit did to the text, for those who announce it: the offset where it happened,
    // the characters removed there and the characters put in their place.
    struct Change {
        int64_t offset = 0;
        int64_t removed = 0;
        int64_t inserted = 0;
    };

    // Whether a character belongs to a word (letters, digits and "_"): the toolkit knows the
    // character classes, so it may give its own.
    using WordCharacter = bool (*)(char16_t);

    explicit CHexModel(WordCharacter isWordCharacter = nullptr);

    // Replaces the whole text with the dump of count bytes from data, caret at the start. A null
    // buffer or a zero count changes nothing (false). Above kMaxHexDumpBytes it throws
    // std::invalid_argument, and a copy of the bytes that cannot be had throws std::bad_alloc,
    // in both cases before anything changes.
    bool ShowHexDump(const uint8_t* data, uint32_t count);

    // The text as the operator sees it and copies it, lines joined by CR LF. Text() makes the
    // whole of it: meant for small views and tests; the others make only what they cover.
    std::u16string Text() const { return TextRange(0, m_charCount); }
    int64_t LineCount() const { return m_lineCount; }
    std::u16string LineText(int64_t line) const; // without its line end
    int64_t LineLength(int64_t line) const;
    int64_t CharacterCount() const { return m_charCount; }
    // The characters from offset start up to end (clamped to the text).
    std::u16string TextRange(int64_t start, int64_t end) const;
    // Writes the same characters to out, which has room for them; returns how many.
    int64_t CopyRange(int64_t start, int64_t end, char16_t* out) const;
    int64_t OffsetOf(Position position) const;
    Position PositionAt(int64_t offset) const;
    Position EndPosition() const { return {m_lineCount - 1, LineLength(m_lineCount - 1)}; }

    // The caret and the selection: the selection runs between the anchor and the caret.
    Position Caret() const { return m_caret; }
    Position Anchor() const { return m_anchor; }
    bool HasSelection() const { return m_caret != m_anchor; }
    std::u16string SelectedText() const;
    // Both places are first brought inside the text.
    void SetSelection(Position anchor, Position caret);
    // Moves the caret to a place inside the text; extend keeps the anchor where it is.
    void MoveCaret(Position caret, bool extend);
    void SelectAll();

    // The word (a run of word characters, of blanks, or of other characters) at a place, and
    // the moves of Ctrl+arrows and the arrows.
    Position WordStart(Position position) const;
    Position WordEnd(Position position) const;
    Position NextWord(Position position) const;
    Position PreviousWord(Position position) const;
    Position PreviousCharacter(Position position) const;
    Position NextCharacter(Position position) const;

    // Replaces the text between two places with text (line breaks of any kind start new lines),
    // the caret behind it. typing: a run of typed characters that the next typed one extends,
    // so that Undo takes the run back as one, as in a text box.
    Change Replace(Position from, Position to, std::u16string_view text, bool typing);
    // Replaces the selection, as pasted; or the characters from offset start up to end.
    Change InsertText(std::u16string_view text) { return Replace(m_anchor, m_caret, text, false); }
    Change ReplaceRange(int64_t start, int64_t end, std::u16string_view text)
    {
        return Replace(PositionAt(start), PositionAt(end), text, false);
    }
    // Takes the last edit back; Undo again puts it back. False when there is nothing to undo.
    bool Undo();
    bool CanUndo() const { return m_undo.has_value(); }

private:
    // A run of lines: generated dump lines [first, first + count), or one edited line.
    struct Piece {
        int64_t first = -1; // -1 for an edited line
        int64_t count = 1;
        std::u16string text; // the edited line, without its line end
    };
    struct Located {
        std::size_t piece;
        int64_t lineInPiece;
    };
    struct UndoStep {
        int64_t firstLine;
        int64_t lineCount;           // of the lines that replaced the old ones
        std::vector<Piece> replaced; // the old lines
        Position anchor, caret;      // before the edit
        bool typing = false;         // a run of typed characters that the next one extends
        Position typedEnd;
    };

    Located Locate(int64_t line) const;
    void Reindex();
    void SplitAt(int64_t line);
    std::vector<Piece> ReplaceLines(int64_t first, int64_t count, std::vector<Piece> lines);
    Position Valid(Position position) const;
    bool IsWord(char16_t c) const;
    int ClassOf(char16_t c) const;

    // The view's copy of the bytes. A large one is placed on whole large pages where the system
    // has them: taking fresh memory 4 KiB at a time costs more than the copy itself.
    using Block = platform::LargeBlock;

    WordCharacter m_isWordCharacter;
    Block m_bytes;
    std::size_t m_capacity = 0;
    uint32_t m_count = 0;

    std::vector<Piece> m_pieces;
    std::vector<int64_t> m_pieceLine; // the first line of each piece
    std::vector<int64_t> m_pieceChar; // the offset of each piece's first character
    int64_t m_lineCount = 1;
    int64_t m_charCount = 0;
    std::optional<UndoStep> m_undo;

    Position m_caret, m_anchor;
};

} // namespace views
