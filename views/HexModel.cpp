/*
 * Holds the text as a list of pieces: a run of dump lines formatted from the stored bytes when
 * asked for, or one line kept as text. Showing a dump copies the bytes and makes one run plus a
 * text line; an edit cuts the run around the touched lines and puts text pieces in their place.
 * Reindex keeps the first line and first character of each piece, and every lookup by line or
 * offset searches those tables, so it must follow each change of the list. Undo swaps the replaced
 * pieces back in. Offsets count a line end as two characters.
 */
#include "views/HexModel.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/HexDump.h"

namespace views {

namespace {

constexpr int kFullLine = static_cast<int>(core::kHexDumpFullLine);
constexpr int kShortLine = static_cast<int>(core::kHexDumpShortLine);
// LineText and LineLength report this length, so a column can't land between CR and LF.
constexpr int kLineChars = kFullLine - 2; // a full line without its line end

// Lines of a typed or pasted text: CR LF, CR and LF each end a line.
std::vector<std::u16string> SplitLines(std::u16string_view text)
{
    // There is one line more than there are line ends: "a\r\nb\r" gives "a", "b" and "", and empty
    // text gives one empty line. Replace relies on this when it takes the front and back without a
    // check.
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // Skipping the LF here keeps CR LF from counting as two ends with an empty line between
        // them.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.emplace_back(text.substr(start));
    return lines;
}

// Without a toolkit's tables: ASCII letters and digits, and the letters of Latin-1, which is
// what a dump shows.
bool IsWordCharacterLatin1(char16_t c)
{
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return true;
    // Besides letters this takes in the superscript digits and the fractions. 0xD7 and 0xF7, the
    // multiplication and division signs, sit among the letters and are left out.
    return c == 0xAA || c == 0xB2 || c == 0xB3 || c == 0xB5 || c == 0xB9 || c == 0xBA ||
           (c >= 0xBC && c <= 0xBE) || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

// The word moves only compare these for equality, so a run of blanks or of punctuation is a unit
// just as a word is.
enum CharClass { kBlank, kWord, kOther };

} // namespace

bool HexDumpFits(uint32_t count)
{
    // The limit itself still fits. ShowHexDump throws for anything above it.
    return count <= kMaxHexDumpBytes;
}

CHexModel::CHexModel(WordCharacter isWordCharacter)
    : m_isWordCharacter(isWordCharacter ? isWordCharacter : &IsWordCharacterLatin1)
{
    // There is at least one line from the start, as Locate and Valid clamp to m_lineCount - 1 and
    // need that to be no less than 0.
    m_pieces.push_back(Piece{});
    Reindex();
}

bool CHexModel::ShowHexDump(const uint8_t* data, uint32_t count)
{
    // Nothing to show is reported by false, not by an exception, and the present text, selection
    // and undo step stay.
    if (!data || count == 0)
        return false;
    // Refused before anything is applied, so that a refused dump leaves the view as it was.
    if (!HexDumpFits(count))
        throw std::invalid_argument("Invalid argument.");
    // Everything that can fail comes first: a copy that cannot be had leaves the view as it was.
    const uint32_t fullLines = count / 8;
    std::vector<Piece> pieces;
    pieces.reserve(2);
    if (fullLines)
        pieces.push_back(Piece{0, fullLines, {}});
    // The last line is the short one, or the empty line behind the last line end.
    Piece last;
    // With 20 bytes there are 2 full lines, and the remaining 4 bytes are formatted as a short
    // line labelled from offset 16. With 16 bytes nothing remains and the last piece stays an
    // empty line.
    if (const uint32_t rest = count % 8) {
        char16_t line[kShortLine];
        core::FormatHexDumpTo(line, data + 8 * fullLines, rest, 8 * fullLines);
        last.text.assign(line, kShortLine);
    }
    pieces.push_back(std::move(last));
    // With this room taken, the resizes in Reindex need no memory, so they can't fail once the new
    // bytes are in place.
    m_pieceLine.reserve(pieces.size());
    m_pieceChar.reserve(pieces.size());
    // A dump of about the size of the one before goes into the same block (the operator
    // reading the same memory again); another size gets a block of its own.
    if (count > m_capacity || count < m_capacity / 2) {
        // The block is held in a local first, so a failed allocation leaves the old bytes and
        // m_capacity matching. With a capacity of 1000, counts from 500 to 1000 reuse the block;
        // 499 or 1001 replace it.
        Block block = platform::AllocateBytes(count);
        m_bytes = std::move(block);
        m_capacity = count;
    }
    std::memcpy(m_bytes.get(), data, count);

    m_count = count;
    m_pieces = std::move(pieces);
    Reindex();
    // The undo step may hold runs that name lines of the old bytes. Put back now, they would be
    // formatted from the new ones, so the step has to go.
    m_undo.reset();
    m_anchor = m_caret = Position{};
    return true;
}

// ---- The lines -------------------------------------------------------------------------------

void CHexModel::Reindex()
{
    // Both tables run parallel to m_pieces and start with 0, which the binary searches count on.
    // Text lines "ab" and "c" start at characters 0 and 4; the sum is 7, and without the last line
    // end m_charCount is 5.
    m_pieceLine.resize(m_pieces.size());
    m_pieceChar.resize(m_pieces.size());
    int64_t line = 0;
    int64_t chars = 0;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const Piece& piece = m_pieces[i];
        m_pieceLine[i] = line;
        m_pieceChar[i] = chars;
        line += piece.count;
        chars += piece.first >= 0 ? piece.count * kFullLine
                                  : static_cast<int64_t>(piece.text.size()) + 2;
    }
    m_lineCount = line;
    m_charCount = chars - 2; // the last line has no line end
}

CHexModel::Located CHexModel::Locate(int64_t line) const
{
    // A line outside the text stands for the nearest one inside it.
    line = std::clamp<int64_t>(line, 0, m_lineCount - 1);
    const auto it = std::upper_bound(m_pieceLine.begin(), m_pieceLine.end(), line);
    const auto piece = static_cast<std::size_t>(it - m_pieceLine.begin()) - 1;
    return {piece, line - m_pieceLine[piece]};
}

std::u16string CHexModel::LineText(int64_t line) const
{
    const Located at = Locate(line);
    const Piece& piece = m_pieces[at.piece];
    if (piece.first < 0)
        return piece.text;
    char16_t text[kFullLine];
    // The line's number in the dump, not in the text: edits above may have shifted it, but its
    // bytes and its printed offset still follow from this number.
    const int64_t generated = piece.first + at.lineInPiece;
    core::FormatHexDumpTo(text, m_bytes.get() + 8 * generated, 8,
                          static_cast<uint32_t>(8 * generated));
    return std::u16string(text, kLineChars);
}

int64_t CHexModel::LineLength(int64_t line) const
{
    const Piece& piece = m_pieces[Locate(line).piece];
    return piece.first < 0 ? static_cast<int64_t>(piece.text.size()) : kLineChars;
}

int64_t CHexModel::OffsetOf(Position position) const
{
    const Located at = Locate(position.line);
    const Piece& piece = m_pieces[at.piece];
    // Only a generated piece can hold more than one line, so a text piece adds nothing for lines
    // within it.
    const int64_t lineStart =
        m_pieceChar[at.piece] + (piece.first >= 0 ? at.lineInPiece * kFullLine : 0);
    return lineStart + std::clamp<int64_t>(position.column, 0, LineLength(position.line));
}

CHexModel::Position CHexModel::PositionAt(int64_t offset) const
{
    offset = std::clamp<int64_t>(offset, 0, m_charCount);
    const auto it = std::upper_bound(m_pieceChar.begin(), m_pieceChar.end(), offset);
    const auto i = static_cast<std::size_t>(it - m_pieceChar.begin()) - 1;
    const Piece& piece = m_pieces[i];
    const int64_t local = offset - m_pieceChar[i];
    // A local offset beyond the text's size falls inside the line end and is drawn back to the end
    // of the line.
    if (piece.first < 0)
        return {m_pieceLine[i], std::min<int64_t>(local, static_cast<int64_t>(piece.text.size()))};
    // An offset between CR and LF stands for the end of its line.
    return {m_pieceLine[i] + local / kFullLine, std::min<int64_t>(local % kFullLine, kLineChars)};
}

std::u16string CHexModel::TextRange(int64_t start, int64_t end) const
{
    start = std::clamp<int64_t>(start, 0, m_charCount);
    end = std::clamp<int64_t>(end, 0, m_charCount);
    if (end <= start)
        return {};
    // CopyRange clamps to the same limits, so it fills exactly this many characters.
    std::u16string text(static_cast<std::size_t>(end - start), u'\0');
    CopyRange(start, end, text.data());
    return text;
}

int64_t CHexModel::CopyRange(int64_t start, int64_t end, char16_t* out) const
{
    // The caller provides room for the clamped range. No terminating null is written, and the
    // result is the number of characters copied.
    start = std::clamp<int64_t>(start, 0, m_charCount);
    end = std::clamp<int64_t>(end, 0, m_charCount);
    if (end <= start)
        return 0;
    const int64_t copied = end - start;
    const auto first = std::upper_bound(m_pieceChar.begin(), m_pieceChar.end(), start);
    for (auto i = static_cast<std::size_t>(first - m_pieceChar.begin()) - 1; start < end; ++i) {
        const Piece& piece = m_pieces[i];
        const int64_t pieceStart = m_pieceChar[i];
        // The last piece ends at m_charCount, which leaves out its line end, so the loops below
        // never write a CR LF behind the final line.
        const int64_t pieceEnd = i + 1 < m_pieces.size() ? m_pieceChar[i + 1] : m_charCount;
        int64_t local = start - pieceStart;
        const int64_t localEnd = std::min(end, pieceEnd) - pieceStart;
        if (piece.first < 0) {
            const auto size = static_cast<int64_t>(piece.text.size());
            for (; local < localEnd; ++local)
                *out++ = local < size ? piece.text[static_cast<std::size_t>(local)]
                                      : (local == size ? u'\r' : u'\n');
        }
        while (piece.first >= 0 && local < localEnd) {
            const int64_t line = local / kFullLine;
            const int64_t column = local % kFullLine;
            const int64_t generated = piece.first + line;
            const uint8_t* bytes = m_bytes.get() + 8 * generated;
            // A range that starts or ends inside a line goes through the branch below, which
            // formats the line aside and copies a part. From column 10 of one line to column 5 of
            // the third, that is a partial line, one whole line written directly, then 5
            // characters.
            if (column == 0 && localEnd - local >= kFullLine) {
                // Whole lines straight into the result.
                const int64_t lines = (localEnd - local) / kFullLine;
                core::FormatHexDumpTo(out, bytes, static_cast<uint32_t>(8 * lines),
                                      static_cast<uint32_t>(8 * generated));
                out += lines * kFullLine;
                local += lines * kFullLine;
            } else {
                char16_t lineText[kFullLine];
                core::FormatHexDumpTo(lineText, bytes, 8, static_cast<uint32_t>(8 * generated));
                const int64_t take = std::min<int64_t>(kFullLine - column, localEnd - local);
                std::memcpy(out, lineText + column,
                            static_cast<std::size_t>(take) * sizeof(char16_t));
                out += take;
                local += take;
            }
        }
        // This is now the end of the piece or of the range, so the next piece is entered at its
        // first character.
        start = pieceStart + local;
    }
    return copied;
}

std::u16string CHexModel::SelectedText() const
{
    // The anchor lies behind the caret after a backward selection, so the two are ordered by
    // offset.
    const int64_t anchor = OffsetOf(m_anchor);
    const int64_t caret = OffsetOf(m_caret);
    return TextRange(std::min(anchor, caret), std::max(anchor, caret));
}

// ---- Edits -----------------------------------------------------------------------------------

void CHexModel::SplitAt(int64_t line)
{
    if (line <= 0 || line >= m_lineCount)
        return;
    const Located at = Locate(line);
    // The line already starts a piece. This is also where text pieces leave, as they hold one line
    // each.
    if (at.lineInPiece == 0)
        return;
    Piece& piece = m_pieces[at.piece];
    Piece tail{piece.first + at.lineInPiece, piece.count - at.lineInPiece, {}};
    piece.count = at.lineInPiece;
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(at.piece) + 1, std::move(tail));
    Reindex();
}

std::vector<CHexModel::Piece> CHexModel::ReplaceLines(int64_t first, int64_t count,
                                                      std::vector<Piece> lines)
{
    // Room first, so that nothing below fails half-way.
    m_pieces.reserve(m_pieces.size() + lines.size() + 2);
    m_pieceLine.reserve(m_pieces.capacity());
    m_pieceChar.reserve(m_pieces.capacity());
    SplitAt(first);
    SplitAt(first + count);
    const std::size_t from = Locate(first).piece;
    // Behind the last line Locate would clamp back to the last piece and leave it out of the
    // removal, so the end of the list is used instead.
    const std::size_t to =
        first + count < m_lineCount ? Locate(first + count).piece : m_pieces.size();
    const auto begin = m_pieces.begin() + static_cast<std::ptrdiff_t>(from);
    const auto end = m_pieces.begin() + static_cast<std::ptrdiff_t>(to);
    // Moved out rather than dropped: the caller keeps these pieces for undo. A removed run costs
    // no text, since it still refers to the stored bytes.
    std::vector<Piece> removed(std::make_move_iterator(begin), std::make_move_iterator(end));
    m_pieces.erase(begin, end);
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(from),
                    std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    Reindex();
    return removed;
}

CHexModel::Change CHexModel::Replace(Position from, Position to, std::u16string_view text,
                                     bool typing)
{
    if (to < from)
        std::swap(from, to);
    // Offsets are taken while the old lines are still in place, as the returned change describes
    // the text before the edit.
    const int64_t fromOffset = OffsetOf(from);
    const int64_t toOffset = OffsetOf(to);

    std::vector<std::u16string> parts = SplitLines(text);
    const std::u16string fromLine = LineText(from.line);
    parts.front().insert(0, fromLine, 0,
                         static_cast<std::size_t>(std::clamp<int64_t>(
                             from.column, 0, static_cast<int64_t>(fromLine.size()))));
    // The caret is taken after the head of the first line is joined on and before the tail of the
    // last one is. Replacing from column 2 of "abcd" to column 1 of "efgh" below it with "X\r\nY"
    // gives "abX" and "Y", caret at column 1 of the second line, and then "Yfgh".
    const Position caret{from.line + static_cast<int64_t>(parts.size()) - 1,
                         static_cast<int64_t>(parts.back().size())};
    const std::u16string toLine = LineText(to.line);
    if (to.column >= 0 && static_cast<std::size_t>(to.column) < toLine.size())
        parts.back().append(toLine, static_cast<std::size_t>(to.column));
    std::vector<Piece> lines;
    lines.reserve(parts.size());
    for (std::u16string& part : parts)
        lines.push_back(Piece{-1, 1, std::move(part)});
    const auto lineCount = static_cast<int64_t>(lines.size());

    // A run of typed characters is undone as one, as in a text box.
    const bool extendsTyping = typing && from == to && lineCount == 1 && m_undo && m_undo->typing &&
                               m_undo->typedEnd == from && m_undo->firstLine == from.line &&
                               m_undo->lineCount == 1;
    std::vector<Piece> removed = ReplaceLines(from.line, to.line - from.line + 1, std::move(lines));
    // The older step already holds the line as it was before the run, so the pieces just removed
    // are dropped. Typing "a", "b", "c" at column 5 moves typedEnd to 6, 7 and 8, and one Undo
    // removes all three.
    if (extendsTyping)
        m_undo->typedEnd = caret;
    else
        m_undo = UndoStep{from.line, lineCount, std::move(removed),
                          m_anchor,  m_caret,   typing && lineCount == 1,
                          caret};
    m_anchor = m_caret = caret;
    return {fromOffset, toOffset - fromOffset, static_cast<int64_t>(text.size())};
}

bool CHexModel::Undo()
{
    if (!m_undo)
        return false;
    UndoStep step = std::move(*m_undo);
    m_undo.reset();
    // Lines are counted, not pieces, since one run may hold many, and this has to happen before
    // the pieces are moved away. The count tells the next Undo how many lines to take out again.
    int64_t restoredLines = 0;
    for (const Piece& piece : step.replaced)
        restoredLines += piece.count;
    std::vector<Piece> removed =
        ReplaceLines(step.firstLine, step.lineCount, std::move(step.replaced));
    // Undo again puts the edit back, as a text box's Undo does.
    m_undo =
        UndoStep{step.firstLine, restoredLines, std::move(removed), m_anchor, m_caret, false, {}};
    m_anchor = step.anchor;
    m_caret = step.caret;
    return true;
}

// ---- Caret and selection ---------------------------------------------------------------------

CHexModel::Position CHexModel::Valid(Position p) const
{
    // The line comes first, because the column's limit is the length of the line finally chosen.
    p.line = std::clamp<int64_t>(p.line, 0, m_lineCount - 1);
    p.column = std::clamp<int64_t>(p.column, 0, LineLength(p.line));
    return p;
}

void CHexModel::SetSelection(Position anchor, Position caret)
{
    m_anchor = Valid(anchor);
    m_caret = Valid(caret);
}

void CHexModel::MoveCaret(Position caret, bool extend)
{
    // The position is stored as given, unlike in SetSelection, so the caller passes one that lies
    // in the text. With extend the anchor stays and the selection grows or shrinks from it.
    m_caret = caret;
    if (!extend)
        m_anchor = caret;
}

void CHexModel::SelectAll()
{
    m_anchor = Position{};
    m_caret = EndPosition();
}

bool CHexModel::IsWord(char16_t c) const
{
    return c == u'_' || m_isWordCharacter(c);
}

int CHexModel::ClassOf(char16_t c) const
{
    if (c == u' ' || c == u'\t')
        return kBlank;
    return IsWord(c) ? kWord : kOther;
}

CHexModel::Position CHexModel::WordStart(Position p) const
{
    const std::u16string text = LineText(p.line);
    if (text.empty())
        return {p.line, 0};
    // A column at the end of the line counts as the last character: in "ab  cd", column 6 looks at
    // "d" and goes back to 4.
    auto i = static_cast<std::size_t>(
        std::clamp<int64_t>(p.column, 0, static_cast<int64_t>(text.size()) - 1));
    const int cls = ClassOf(text[i]);
    while (i > 0 && ClassOf(text[i - 1]) == cls)
        --i;
    return {p.line, static_cast<int64_t>(i)};
}

CHexModel::Position CHexModel::WordEnd(Position p) const
{
    const std::u16string text = LineText(p.line);
    if (text.empty())
        return {p.line, 0};
    auto i = static_cast<std::size_t>(
        std::clamp<int64_t>(p.column, 0, static_cast<int64_t>(text.size()) - 1));
    const int cls = ClassOf(text[i]);
    // The result is the column behind the run, which may equal the line's length.
    while (i < text.size() && ClassOf(text[i]) == cls)
        ++i;
    return {p.line, static_cast<int64_t>(i)};
}

CHexModel::Position CHexModel::NextWord(Position p) const
{
    const std::u16string text = LineText(p.line);
    // At the end of a line the move goes over the line end alone and stops at column 0, even
    // before blanks. At the end of the text the position comes back unchanged.
    if (p.column >= static_cast<int64_t>(text.size()))
        return p.line + 1 < m_lineCount ? Position{p.line + 1, 0} : p;
    // In "ab  cd", column 1 goes to the word's end at 2 and over the blanks to 4. From column 2
    // the blanks are themselves the run, and the result is again 4.
    auto i = static_cast<std::size_t>(WordEnd(p).column);
    while (i < text.size() && ClassOf(text[i]) == kBlank)
        ++i;
    return {p.line, static_cast<int64_t>(i)};
}

CHexModel::Position CHexModel::PreviousWord(Position p) const
{
    if (p.column == 0)
        return p.line > 0 ? Position{p.line - 1, LineLength(p.line - 1)} : p;
    const std::u16string text = LineText(p.line);
    auto i = static_cast<std::size_t>(
        std::clamp<int64_t>(p.column, 0, static_cast<int64_t>(text.size())));
    // Blanks before the position are passed first, then the run before them: in "ab  cd", column 4
    // goes back to 2 and then to 0. If only blanks come before, the move stops at the start of the
    // line.
    while (i > 0 && ClassOf(text[i - 1]) == kBlank)
        --i;
    if (i == 0)
        return {p.line, 0};
    return WordStart({p.line, static_cast<int64_t>(i) - 1});
}

CHexModel::Position CHexModel::PreviousCharacter(Position p) const
{
    if (p.column > 0)
        return {p.line, p.column - 1};
    // From column 0 the line end is one step, leading to the end of the line above; at the start
    // of the text nothing moves.
    return p.line > 0 ? Position{p.line - 1, LineLength(p.line - 1)} : p;
}

CHexModel::Position CHexModel::NextCharacter(Position p) const
{
    if (p.column < LineLength(p.line))
        return {p.line, p.column + 1};
    return p.line + 1 < m_lineCount ? Position{p.line + 1, 0} : p;
}

} // namespace views
