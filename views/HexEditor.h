#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "views/HexModel.h"

namespace views {

// What a toolkit's data view does for its editor: how its lines are laid out and scrolled, the
// clipboard, and telling the screen and assistive technology what changed. Distances across a
// line are in the view's own units (pixels), only ever handed back to it.
class IHexEditorHost {
public:
    // How many whole lines are in sight, the topmost of them, and scrolling a line to the top.
    virtual int PageLines() const = 0;
    virtual int64_t TopLine() const = 0;
    virtual void ScrollTopTo(int64_t line) = 0;
    // Where a column of a line starts across the view, and the column nearest to such a place.
    virtual double XOf(int64_t line, int64_t column) const = 0;
    virtual int64_t ColumnNearX(int64_t line, double x) const = 0;

    // The caret or the selection moved; intoView: the view follows the caret.
    virtual void CaretMoved(bool intoView) = 0;
    // An edit is about to replace the characters from start up to end; whole: it may change the
    // text anywhere (Undo), start and end being the whole text.
    virtual void AboutToEdit(int64_t start, int64_t end, bool whole) = 0;
    // The edit is made: at offset, removed characters gave way to inserted (whole as above, the
    // inserted characters then being the whole text and not given).
    virtual void Edited(int64_t offset, int64_t removed, std::u16string_view inserted,
                        bool whole) = 0;

    // Puts the characters from start up to end on the clipboard; whether it took them.
    virtual bool CopyToClipboard(int64_t start, int64_t end) = 0;
    virtual std::u16string ClipboardText() = 0;
    virtual bool CanPaste() const = 0;

protected:
    ~IHexEditorHost() = default;
};

// The data view's editing, without a toolkit: it owns the model (the text, the caret and the
// selection) and turns the operator's keys and mouse, and a screen reader's moves, into
// operations on it. A toolkit's view translates its events into the calls below, and paints.
class CHexEditor {
public:
    using Position = CHexModel::Position;

    // The keys a text box acts on; the letters only for the commands they make with Ctrl.
    enum class Key {
        Other,
        Left,
        Right,
        Up,
        Down,
        Home,
        End,
        PageUp,
        PageDown,
        Backspace,
        Delete,
        Insert,
        A,
        C,
        V,
        X,
        Z,
    };
    // kOther: a modifier no text box command uses (a system key), which spoils the commands.
    enum Modifier : unsigned { kNone = 0, kShift = 1, kControl = 2, kAlt = 4, kOther = 8 };
    using Modifiers = unsigned;

    // What a text box's context menu and command keys do.
    enum class Command { Undo, Cut, Copy, Paste, Delete, SelectAll };

    CHexEditor(IHexEditorHost& host, CHexModel::WordCharacter isWordCharacter = nullptr);
    CHexEditor(const CHexEditor&) = delete;
    CHexEditor& operator=(const CHexEditor&) = delete;

    const CHexModel& Model() const { return m_model; }
    CHexModel& Model() { return m_model; }

    // The model's ShowHexDump; the column kept for up and down moves starts afresh.
    bool ShowHexDump(const uint8_t* data, uint32_t count);

    // ---- Keys
    // The command a key makes with its modifiers, as in any text box (Ctrl+C, Shift+Delete,
    // Alt+Backspace, ...), if any.
    static std::optional<Command> CommandOf(Key key, Modifiers modifiers);
    // Whether KeyPress acts on the key (with any modifiers): the moves and the deletions.
    static bool MovesOrDeletes(Key key);
    // A move or a deletion; false for a key that is neither (nothing happened).
    bool KeyPress(Key key, Modifiers modifiers);
    // Whether text typed with those modifiers is typed text: printable characters only, and
    // not with Ctrl alone (Ctrl with Alt, as AltGr, types characters).
    static bool IsTyped(std::u16string_view text, Modifiers modifiers);
    // Typed text replaces the selection; false (nothing happened) for what is not typed text.
    bool Type(std::u16string_view text, Modifiers modifiers);

    // ---- Commands
    void Do(Command command);
    bool Enabled(Command command) const;

    // ---- The mouse, by the cells the view finds under it
    void Press(Position cell, bool extend); // starts a drag
    void Drag(Position cell);               // while the drag lasts
    void EndDrag() { m_dragging = false; }
    bool Dragging() const { return m_dragging; }
    void DoubleClick(Position cell); // selects the word, ends the drag

    // ---- Moves and edits, each told to the host
    void MoveCaret(Position caret, bool extend);
    void SetSelection(Position anchor, Position caret);
    void SelectAll();
    void Replace(Position from, Position to, std::u16string_view text, bool typing);
    void ReplaceSelection(std::u16string_view text, bool typing)
    {
        Replace(m_model.Anchor(), m_model.Caret(), text, typing);
    }
    void DeleteSelection();
    bool Undo();
    bool Copy();
    void Cut();
    void Paste();
    // The caret's column for up and down moves is taken afresh on the next one (the text or
    // the caret changed behind the editor's back).
    void ForgetColumn() { m_desiredX = -1; }

    // ---- Moves by unit, for screen readers: offsets in the text, a line end being one unit.
    enum class TextUnit { Character, Word, Line, Document };
    struct Span {
        int64_t start = 0;
        int64_t end = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };
    // The first boundary of a unit after offset, the last one before it, and the start of the
    // unit holding it. A word is a run of one class of characters with the blanks behind it, as
    // Ctrl+Right moves.
    int64_t NextBoundary(int64_t offset, TextUnit unit) const;
    int64_t PreviousBoundary(int64_t offset, TextUnit unit) const;
    int64_t UnitStart(int64_t offset, TextUnit unit) const;
    // Moves offset over count boundaries (back for a negative count); how many it moved over.
    int MoveOver(int64_t& offset, TextUnit unit, int count) const;
    // The unit holding a span's start.
    Span Enclosing(Span span, TextUnit unit) const;
    // Moves a span by whole units: an empty one as one offset; any other from its first unit's
    // start over count units, then spanning the unit it lands on, never starting at the end.
    // How many units it moved over.
    int MoveSpan(Span& span, TextUnit unit, int count) const;
    // The piece of text at offset that a reader reads as one: the character, the run of one
    // class of characters (without the blanks behind it; a line end is a run of its own), or
    // the line with its line end. None for an offset outside the text.
    std::optional<Span> PieceAt(int64_t offset, TextUnit unit) const;

private:
    void MoveLines(int64_t step, bool extend);
    void Edit(Position from, Position to, std::u16string_view text, bool typing);

    IHexEditorHost& m_host;
    CHexModel m_model;
    double m_desiredX = -1; // the caret's place across, kept while moving up and down
    bool m_dragging = false;
};

} // namespace views
