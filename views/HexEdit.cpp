/*
 * Shows a block of bytes as an editable hex dump without storing the dump's text. The lines are
 * kept as pieces: a generated piece stands for a run of dump lines formatted from the stored bytes
 * on demand, a text piece holds one line of its own. ShowHexDump sets up both; edits go through
 * Replace, which swaps the touched lines for text pieces and keeps one undo step. Reindex must
 * follow a change of the pieces, since offsets and positions are looked up in its tables. Painting
 * and scrolling work line by line, the scroll bar's value being the first visible line.
 */
#include "views/HexEdit.h"

#include "core/HexDump.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace views {

namespace {

constexpr int kFullLine = static_cast<int>(core::kHexDumpFullLine);
constexpr int kShortLine = static_cast<int>(core::kHexDumpShortLine);

// A dump of megabytes is written once into fresh memory, and taking that memory a 4 KiB page
// at a time costs more than the formatting itself (many times more where page faults are
// slow, as in virtual machines). Large pages where the system offers them on request.
void AdviseLargePages(void* data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // The advice covers the whole 2 MiB pages inside the buffer: the start is rounded up and the
    // end down. A buffer at 0x300000 of 0x500000 bytes gives 0x400000 to 0x800000, two large
    // pages; one too small to hold an aligned page gives last <= first and no call.
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t last = (begin + size) & ~(kLargePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // only a hint
#else
    (void)data;
    (void)size;
#endif
}

QFont MakeDumpFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::TypeWriter);
    // Asking for a family by name may yield a substitute; QFontInfo tells what was really found.
    // The columns of the dump line up only in a fixed-pitch font.
    if (!QFontInfo(font).fixedPitch()) {
        // Nothing fixed-pitch answers to the name here: the system's fixed font, same size.
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(14);
        font.setWeight(QFont::Normal);
    }
    return font;
}

} // namespace

bool HexDumpFits(uint32_t count)
{
    return count <= kMaxHexDumpBytes;
}

qsizetype HexDumpLength(uint32_t count)
{
    return static_cast<qsizetype>(core::HexDumpLength(count));
}

void FormatHexDumpTo(char16_t* out, const uint8_t* data, uint32_t count)
{
    core::FormatHexDumpTo(out, data, count);
}

// Makes the whole dump as one string, apart from any view. Null data or a count of zero gives an
// empty string; the size is not checked here against HexDumpFits.
QString FormatHexDump(const uint8_t* data, uint32_t count)
{
    if (!data || count == 0)
        return {};
    // The characters are left unset because the formatter writes the full length; HexDumpLength
    // and FormatHexDumpTo must therefore agree on it.
    QString text(HexDumpLength(count), Qt::Uninitialized);
    AdviseLargePages(text.data(), static_cast<std::size_t>(text.size()) * sizeof(char16_t));
    FormatHexDumpTo(reinterpret_cast<char16_t*>(text.data()), data, count);
    return text;
}

namespace {

constexpr int kLineChars = kFullLine - 2; // a full line without its line end
// The gap between the frame and the text, and the tab stops every 80 pixels from the text's
// left edge: what a plain text box gives, so that the character column stays where it was.
constexpr int kMargin = 4;
constexpr qreal kTabStop = 80;
// Up to this many characters the view's whole text goes with the accessible value and with
// text change notices; beyond it assistive technology reads ranges through the text interface.
constexpr qint64 kWholeTextLimit = qint64{1} << 20;

qreal NextTabStop(qreal x)
{
    // A position exactly on a stop moves on to the next one, so a tab has a width in any case: 79
    // gives 80, and 80 gives 160.
    return (std::floor(x / kTabStop) + 1) * kTabStop;
}

// Lines of a typed or pasted text: CR LF, CR and LF each end a line.
std::vector<QString> SplitLines(const QString& text)
{
    // The result has at least one entry, which Replace relies on when it takes the front and the
    // back: an empty text gives one empty line, and "a" with a line end behind it gives "a" and an
    // empty line.
    std::vector<QString> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.push_back(text.mid(start, i - start));
        // The LF of a CR LF pair is skipped here, or the pair would count as two line ends.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(text.mid(start));
    return lines;
}

// Characters of one class form a word for double-clicks and Ctrl+arrows.
enum class CharClass { Blank, Word, Other };
CharClass ClassOf(QChar c)
{
    if (c == u' ' || c == u'\t')
        return CharClass::Blank;
    if (c.isLetterOrNumber() || c == u'_')
        return CharClass::Word;
    return CharClass::Other;
}

// Control characters and DEL are refused, so the texts that keys such as Tab, Enter or Backspace
// carry do not end up in the lines. One such character refuses the whole text.
bool IsTypedText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

// What a screen reader and a test driving the panel from outside read: the text interface
// answers from the view's lines, made on demand for the range asked.
class CHexEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit CHexEditAccessible(CHEXEdit* view) : QAccessibleWidget(view, QAccessible::EditableText)
    {
    }

    // Each cast yields the address of the base class asked for. With several base classes these
    // addresses differ, so returning plain this as void* would hand out the wrong one.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text type) const override
    {
        // Building the value formats the whole dump, so a view above the limit reports an empty
        // value and is read by ranges instead.
        if (type == QAccessible::Value)
            return View()->CharacterCount() <= kWholeTextLimit ? View()->Text() : QString();
        return QAccessibleWidget::text(type);
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // There is one selection at most, with index 0. Another index, or no selection, leaves
        // both offsets at 0.
        if (selectionIndex != 0 || !View()->HasSelection())
            return;
        // After selecting backwards the anchor lies behind the caret; the smaller offset is
        // reported as the start.
        const qint64 a = View()->OffsetOf(View()->Anchor());
        const qint64 c = View()->OffsetOf(View()->Caret());
        *startOffset = static_cast<int>(std::min(a, c));
        *endOffset = static_cast<int>(std::max(a, c));
    }
    int selectionCount() const override { return View()->HasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            View()->SetCaret(View()->Caret());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            View()->SetSelection(View()->PositionAt(startOffset), View()->PositionAt(endOffset));
    }
    int cursorPosition() const override
    {
        return static_cast<int>(View()->OffsetOf(View()->Caret()));
    }
    void setCursorPosition(int position) override
    {
        View()->SetCaret(View()->PositionAt(position));
    }
    QString text(int startOffset, int endOffset) const override
    {
        return View()->TextRange(startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        // Finds the unit at the offset first, then the one that holds the character just before
        // its start. A failed lookup leaves start at -1 and a unit at the very beginning leaves 0;
        // both mean that nothing comes before.
        int start = 0, end = 0;
        textAtOffset(offset, boundary, &start, &end);
        if (boundary == QAccessible::NoBoundary || start <= 0) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return textAtOffset(start - 1, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        // The mirror image of textBeforeOffset: the unit's end is the first offset of the next
        // unit. An end of -1 is a failed lookup, an end at the character count means that nothing
        // follows.
        int start = 0, end = 0;
        textAtOffset(offset, boundary, &start, &end);
        if (boundary == QAccessible::NoBoundary || end < 0 || end >= characterCount()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return textAtOffset(end, boundary, startOffset, endOffset);
    }
    // Gives the unit that contains the offset, and its range. The count itself is a valid offset,
    // the place behind the last character; beyond it, or below zero, the offsets stay -1 and the
    // text is empty.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        const CHEXEdit* view = View();
        const qint64 count = view->CharacterCount();
        *startOffset = *endOffset = -1;
        if (offset < 0 || offset > count)
            return {};
        qint64 start = 0, end = count;
        const CHEXEdit::Position at = view->PositionAt(offset);
        const qint64 lineStart = view->OffsetOf({at.line, 0});
        const qint64 lineEnd = lineStart + view->LineLength(at.line); // where its line end begins
        // A line end is two characters, CR LF. The last line has none, so its end is the end of
        // the text.
        const qint64 nextLine = at.line + 1 < view->LineCount() ? lineEnd + 2 : count;
        switch (boundary) {
        case QAccessible::CharBoundary:
            // At the end of the text this range is empty, since the end is held to the count.
            start = offset;
            end = std::min<qint64>(offset + 1, count);
            break;
        case QAccessible::WordBoundary:
            if (offset >= lineEnd) { // the line end counts as one word
                start = lineEnd;
                end = nextLine;
            } else {
                start = view->OffsetOf(view->WordStart(at));
                end = view->OffsetOf(view->WordEnd(at));
            }
            break;
        // Sentences and paragraphs are not told apart from lines. The line end belongs to the
        // line, so consecutive lines leave no gap between them.
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary:
            start = lineStart;
            end = nextLine;
            break;
        case QAccessible::NoBoundary:
            break;
        }
        *startOffset = static_cast<int>(start);
        *endOffset = static_cast<int>(end);
        return view->TextRange(start, end);
    }
    int characterCount() const override { return static_cast<int>(View()->CharacterCount()); }
    QRect characterRect(int offset) const override
    {
        const QRect local = View()->CharacterRect(View()->PositionAt(offset));
        // CharacterRect answers in the viewport's coordinates, while assistive technology expects
        // screen coordinates.
        return QRect(View()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = View()->viewport()->mapFromGlobal(point);
        // PositionAtPoint would clamp an outside point to some line, so points outside the
        // viewport are turned away before it is asked.
        if (!View()->viewport()->rect().contains(local))
            return -1;
        return static_cast<int>(View()->OffsetOf(View()->PositionAtPoint(local)));
    }
    void scrollToSubstring(int startIndex, int /*endIndex*/) override
    {
        View()->ScrollToLine(View()->PositionAt(startIndex).line);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        // One font and colour throughout: no attributes that vary.
        *startOffset = 0;
        *endOffset = characterCount();
        (void)offset;
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override
    {
        // The three editing calls share ReplaceRange, so they can be undone like an edit made by
        // hand and are not counted as typing.
        View()->ReplaceRange(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override
    {
        View()->ReplaceRange(offset, offset, text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        View()->ReplaceRange(startOffset, endOffset, text);
    }

private:
    CHEXEdit* View() const { return static_cast<CHEXEdit*>(widget()); }
};

// Qt asks this for accessible interfaces of its objects. Null for an object of another class
// leaves it to other factories; the check on the class name is what makes the cast valid.
QAccessibleInterface* HexEditAccessibleFactory(const QString& className, QObject* object)
{
    if (object && object->isWidgetType() &&
        className == QLatin1String(CHEXEdit::staticMetaObject.className()))
        return new CHexEditAccessible(static_cast<CHEXEdit*>(object));
    return nullptr;
}

} // namespace

CHEXEdit::CHEXEdit(QWidget* parent) : QAbstractScrollArea(parent), m_font(MakeDumpFont())
{
    // A static initialiser runs once per process, so a second view does not install the factory
    // again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&HexEditAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;

    // The view holds at least one line from the start, here an empty one. Locate and EndPosition
    // count on it: with no lines the clamp to m_lineCount - 1 would have its bounds reversed.
    m_pieces.push_back(Piece{});
    Reindex();
    // Lines never wrap and there is no horizontal bar: the view follows the caret sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    UpdateScrollRange();
}

CHEXEdit::~CHEXEdit() = default;

// A mapped block must be given back from the address mmap returned and with its full size. The
// bytes pointer itself may lie further in, because AllocateBlock aligned it.
void HexBlockRelease::operator()(uint8_t* bytes) const
{
#if defined(__linux__)
    if (mapped) {
        munmap(mapped, mappedSize);
        return;
    }
#endif
    delete[] bytes;
}

CHEXEdit::Block CHEXEdit::AllocateBlock(std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Large pages must be aligned to their size to be used at all: mapped with room to align.
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    // Blocks from 8 MiB up are mapped directly, smaller ones come from the heap.
    if (size >= 4 * kLargePage) {
        // The extra 2 MiB pay for the alignment: the aligned start lies less than one large page
        // behind the mapping's start, so size bytes from there still fit.
        const std::size_t mappedSize = size + kLargePage;
        void* mapped =
            mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto aligned =
            (reinterpret_cast<uintptr_t>(mapped) + kLargePage - 1) & ~(uintptr_t{kLargePage} - 1);
        madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE); // only a hint
        return Block(reinterpret_cast<uint8_t*>(aligned), HexBlockRelease{mapped, mappedSize});
    }
#endif
    // Asked without throwing and thrown here, so that the failure is the same everywhere
    // (a sanitizer's allocator may end the process on a failed throwing new).
    Block block(new (std::nothrow) uint8_t[size], HexBlockRelease{});
    if (!block)
        throw std::bad_alloc();
    return block;
}

// Replaces the view's content with a dump of the bytes, which are copied, and puts the caret and
// the view at the start. Null data or a count of zero changes nothing. A count above the limit
// throws invalid_argument and a failed allocation bad_alloc, both before the old content is
// touched.
void CHEXEdit::ShowHexDump(const uint8_t* data, uint32_t count)
{
    if (!data || count == 0)
        return;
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
    if (const uint32_t rest = count % 8) {
        char16_t line[kShortLine];
        core::FormatHexDumpTo(line, data + 8 * fullLines, rest, 8 * fullLines);
        last.text = QString(reinterpret_cast<const QChar*>(line), kShortLine);
    }
    pieces.push_back(std::move(last));
    // Reindex below resizes these two tables. With the room reserved here it cannot run out of
    // memory once the new content is going in.
    m_pieceLine.reserve(pieces.size());
    m_pieceChar.reserve(pieces.size());
    // The old text has to be taken now: generated lines are formatted from m_bytes, which is about
    // to be overwritten.
    const QString before = TextForNotice();
    // A dump of about the size of the one before goes into the same block (the operator
    // reading the same memory again); another size gets a block of its own.
    if (count > m_capacity || count < m_capacity / 2) {
        // The new block is held apart until the allocation has succeeded, so the old one is still
        // in place if it throws.
        Block block = AllocateBlock(count);
        m_bytes = std::move(block);
        m_capacity = count;
    }
    std::memcpy(m_bytes.get(), data, count);

    setFont(m_font);
    m_count = count;
    m_pieces = std::move(pieces);
    Reindex();
    // The undo step may hold generated pieces, which refer to the bytes by line number. Kept, it
    // would bring back lines made from the new bytes.
    m_undo.reset();
    m_anchor = m_caret = Position{};
    m_desiredX = -1;
    m_xOffset = 0;
    UpdateScrollRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    RestartBlink();
    // The whole text is reported as replaced. Views above the limit report empty texts here, but
    // the caret's move is still announced.
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent changed(this, 0, before, TextForNotice());
        QAccessible::updateAccessibility(&changed);
        NotifyCaret();
    }
}

// ---- The lines -------------------------------------------------------------------------------

void CHEXEdit::Reindex()
{
    // Fills the running totals that the lookups search: for each piece, the number of its first
    // line and the offset of its first character. After a dump of 20 bytes the lines start at 0
    // and 2, the characters at 0 and 2 * kFullLine, and there are 3 lines.
    m_pieceLine.resize(m_pieces.size());
    m_pieceChar.resize(m_pieces.size());
    qint64 line = 0;
    qint64 chars = 0;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const Piece& piece = m_pieces[i];
        m_pieceLine[i] = line;
        m_pieceChar[i] = chars;
        line += piece.count;
        // A generated piece has many lines of equal length, line end included. A text piece is a
        // single line, whose text is stored without its line end, hence the 2.
        chars += piece.first >= 0 ? piece.count * kFullLine : piece.text.size() + 2;
    }
    m_lineCount = line;
    m_charCount = chars - 2; // the last line has no line end
}

CHEXEdit::Located CHEXEdit::Locate(qint64 line) const
{
    // A line out of range is taken as the nearest one, so callers get a valid piece in any case.
    line = std::clamp<qint64>(line, 0, m_lineCount - 1);
    const auto it = std::upper_bound(m_pieceLine.begin(), m_pieceLine.end(), line);
    const auto piece = static_cast<std::size_t>(it - m_pieceLine.begin()) - 1;
    return {piece, line - m_pieceLine[piece]};
}

QString CHEXEdit::LineText(qint64 line) const
{
    const Located at = Locate(line);
    const Piece& piece = m_pieces[at.piece];
    if (piece.first < 0)
        return piece.text;
    char16_t text[kFullLine];
    // A generated line shows the 8 bytes at 8 times its number in the dump, not in the view. Lines
    // inserted above it therefore leave its address and bytes as they were.
    const qint64 generated = piece.first + at.lineInPiece;
    core::FormatHexDumpTo(text, m_bytes.get() + 8 * generated, 8,
                          static_cast<uint32_t>(8 * generated));
    return QString(reinterpret_cast<const QChar*>(text), kLineChars);
}

qsizetype CHEXEdit::LineLength(qint64 line) const
{
    const Piece& piece = m_pieces[Locate(line).piece];
    return piece.first < 0 ? piece.text.size() : kLineChars;
}

// Counts a line end as two characters, and holds a column beyond the line to the line's end.
// PositionAt is the reverse.
qint64 CHEXEdit::OffsetOf(Position position) const
{
    const Located at = Locate(position.line);
    const Piece& piece = m_pieces[at.piece];
    const qint64 lineStart =
        m_pieceChar[at.piece] + (piece.first >= 0 ? at.lineInPiece * kFullLine : 0);
    return lineStart + std::clamp<qsizetype>(position.column, 0, LineLength(position.line));
}

CHEXEdit::Position CHEXEdit::PositionAt(qint64 offset) const
{
    // Out-of-range offsets are held to the start or the end of the text.
    offset = std::clamp<qint64>(offset, 0, m_charCount);
    const auto it = std::upper_bound(m_pieceChar.begin(), m_pieceChar.end(), offset);
    const auto i = static_cast<std::size_t>(it - m_pieceChar.begin()) - 1;
    const Piece& piece = m_pieces[i];
    const qint64 local = offset - m_pieceChar[i];
    // A text piece has just one line. The offset between its CR and LF is one more than the text's
    // size and is brought back to the line's end.
    if (piece.first < 0)
        return {m_pieceLine[i], std::min<qsizetype>(local, piece.text.size())};
    // An offset between CR and LF stands for the end of its line.
    return {m_pieceLine[i] + local / kFullLine, std::min<qsizetype>(local % kFullLine, kLineChars)};
}

QString CHEXEdit::Text() const
{
    return TextRange(0, m_charCount);
}

// Walks the pieces from the one that holds start and writes straight into a string of the final
// length. Offsets are held to the text; an empty or reversed range gives an empty string.
QString CHEXEdit::TextRange(qint64 start, qint64 end) const
{
    start = std::clamp<qint64>(start, 0, m_charCount);
    end = std::clamp<qint64>(end, 0, m_charCount);
    if (end <= start)
        return {};
    QString text(end - start, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    const auto first = std::upper_bound(m_pieceChar.begin(), m_pieceChar.end(), start);
    for (auto i = static_cast<std::size_t>(first - m_pieceChar.begin()) - 1; start < end; ++i) {
        const Piece& piece = m_pieces[i];
        const qint64 pieceStart = m_pieceChar[i];
        // The last piece ends at the character count, which leaves out the line end it does not
        // have. The loops below therefore never write CR LF behind the last line.
        const qint64 pieceEnd = i + 1 < m_pieces.size() ? m_pieceChar[i + 1] : m_charCount;
        qint64 local = start - pieceStart;
        const qint64 localEnd = std::min(end, pieceEnd) - pieceStart;
        if (piece.first < 0) {
            const qsizetype size = piece.text.size();
            // Behind the stored text come the two characters of the line end: CR at the text's
            // size, LF one further.
            for (; local < localEnd; ++local)
                *out++ =
                    local < size ? piece.text[local].unicode() : (local == size ? u'\r' : u'\n');
        }
        while (piece.first >= 0 && local < localEnd) {
            const qint64 line = local / kFullLine;
            const qint64 column = local % kFullLine;
            const qint64 generated = piece.first + line;
            const uint8_t* bytes = m_bytes.get() + 8 * generated;
            // Taken when the range covers at least one complete line from its first character. A
            // range starting inside a line first goes through the other branch once, and then
            // reaches column 0 of the next.
            if (column == 0 && localEnd - local >= kFullLine) {
                // Whole lines straight into the result.
                const qint64 lines = (localEnd - local) / kFullLine;
                core::FormatHexDumpTo(out, bytes, static_cast<uint32_t>(8 * lines),
                                      static_cast<uint32_t>(8 * generated));
                out += lines * kFullLine;
                local += lines * kFullLine;
            } else {
                // Part of a line, at the start or the end of the range: the line is formatted
                // aside and the wanted columns are copied out.
                char16_t lineText[kFullLine];
                core::FormatHexDumpTo(lineText, bytes, 8, static_cast<uint32_t>(8 * generated));
                const qint64 take = std::min<qint64>(kFullLine - column, localEnd - local);
                std::memcpy(out, lineText + column,
                            static_cast<std::size_t>(take) * sizeof(char16_t));
                out += take;
                local += take;
            }
        }
        start = pieceStart + local;
    }
    return text;
}

QString CHEXEdit::SelectedText() const
{
    const qint64 anchor = OffsetOf(m_anchor);
    const qint64 caret = OffsetOf(m_caret);
    return TextRange(std::min(anchor, caret), std::max(anchor, caret));
}

// ---- Edits -----------------------------------------------------------------------------------

void CHEXEdit::SplitAt(qint64 line)
{
    if (line <= 0 || line >= m_lineCount)
        return;
    const Located at = Locate(line);
    if (at.lineInPiece == 0)
        return;
    Piece& piece = m_pieces[at.piece];
    Piece tail{piece.first + at.lineInPiece, piece.count - at.lineInPiece, {}};
    // The count is reduced before the insertion, which moves elements and makes the reference
    // invalid.
    piece.count = at.lineInPiece;
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(at.piece) + 1, std::move(tail));
    Reindex();
}

std::vector<CHEXEdit::Piece> CHEXEdit::ReplaceLines(qint64 first, qint64 count,
                                                    std::vector<Piece> lines)
{
    // Room first, so that nothing below fails half-way.
    m_pieces.reserve(m_pieces.size() + lines.size() + 2);
    // Each of the two splits can add one piece, which the 2 above allows for. The tables get the
    // same room because Reindex resizes them along with the pieces.
    m_pieceLine.reserve(m_pieces.capacity());
    m_pieceChar.reserve(m_pieces.capacity());
    SplitAt(first);
    SplitAt(first + count);
    // Looked up after both splits, since a split shifts the indices of the pieces behind it.
    const std::size_t from = Locate(first).piece;
    // Locate would clamp a line past the end to the last line, so a range that reaches the end has
    // to take the number of pieces.
    const std::size_t to =
        first + count < m_lineCount ? Locate(first + count).piece : m_pieces.size();
    const auto begin = m_pieces.begin() + static_cast<std::ptrdiff_t>(from);
    const auto end = m_pieces.begin() + static_cast<std::ptrdiff_t>(to);
    std::vector<Piece> removed(std::make_move_iterator(begin), std::make_move_iterator(end));
    m_pieces.erase(begin, end);
    m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(from),
                    std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    // The pieces around the new ones are not joined again, so an edit that is undone leaves its
    // splits behind; the lines read the same.
    Reindex();
    return removed;
}

// The way that typing, pasting, deleting and outside edits share. The text between the two
// positions is replaced, with the lines it touches rebuilt as text pieces; an empty text deletes.
// The positions may come in either order. The caret ends behind the new text with nothing
// selected.
void CHEXEdit::Replace(Position from, Position to, const QString& text, bool typing)
{
    if (to < from)
        std::swap(from, to);
    const qint64 fromOffset = OffsetOf(from);
    const qint64 toOffset = OffsetOf(to);
    const bool notice = QAccessible::isActive() && toOffset - fromOffset <= kWholeTextLimit;
    // Read before the lines change, and just when someone listens and the range is within the
    // limit.
    const QString removedText = notice ? TextRange(fromOffset, toOffset) : QString();

    std::vector<QString> parts = SplitLines(text);
    // The first new line keeps what stood before the range, the last one what stood behind it.
    // Replacing columns 1 to 3 of "abcd" by X, a line end and Y gives "aX" and "Yd", the caret in
    // the second line at column 1.
    parts.front().prepend(LineText(from.line).left(from.column));
    // Taken after the front was added and before the rest is appended: with a single line the
    // column must include the front but not the rest.
    const Position caret{from.line + static_cast<qint64>(parts.size()) - 1, parts.back().size()};
    parts.back().append(LineText(to.line).mid(to.column));
    std::vector<Piece> lines;
    lines.reserve(parts.size());
    for (QString& part : parts)
        lines.push_back(Piece{-1, 1, std::move(part)});
    const qint64 lineCount = static_cast<qint64>(lines.size());

    // A run of typed characters is undone as one, as in a text box.
    const bool extendsTyping = typing && from == to && lineCount == 1 && m_undo && m_undo->typing &&
                               m_undo->typedEnd == from && m_undo->firstLine == from.line &&
                               m_undo->lineCount == 1;
    // The positions fall inside lines, but whole lines are exchanged: an edit within one line
    // replaces that line.
    std::vector<Piece> removed = ReplaceLines(from.line, to.line - from.line + 1, std::move(lines));
    // The step already holds the line as it was before the first character of the run, so what was
    // removed now is dropped and just the end of the run moves on. A caret placed elsewhere no
    // longer matches typedEnd and starts a new step.
    if (extendsTyping)
        m_undo->typedEnd = caret;
    else
        m_undo = UndoStep{from.line, lineCount, std::move(removed),
                          m_anchor,  m_caret,   typing && lineCount == 1,
                          caret};
    // Set after the undo step was made, which stores the selection as it was before the edit.
    m_anchor = m_caret = caret;
    m_desiredX = -1;
    EditsChanged();
    if (notice) {
        QAccessibleTextUpdateEvent changed(this, static_cast<int>(fromOffset), removedText, text);
        QAccessible::updateAccessibility(&changed);
    }
}

// Offsets out of range are held to the text by PositionAt, and a reversed range is put in order by
// Replace.
void CHEXEdit::ReplaceRange(qint64 start, qint64 end, const QString& text)
{
    Replace(PositionAt(start), PositionAt(end), text, false);
}

void CHEXEdit::InsertText(const QString& text)
{
    Replace(m_anchor, m_caret, text, false);
}

void CHEXEdit::DeleteSelection()
{
    // Without this check an empty replacement would still take the place of the undo step.
    if (HasSelection())
        Replace(m_anchor, m_caret, QString(), false);
}

void CHEXEdit::Undo()
{
    if (!m_undo)
        return;
    // The step is taken out first, because the edit it undoes becomes the next one. A single step
    // is held, and an edit other than continued typing overwrites it, so its line numbers still
    // fit the view.
    UndoStep step = std::move(*m_undo);
    m_undo.reset();
    const QString before = TextForNotice();
    // Counted in lines, not pieces: one generated piece may stand for thousands of lines, and the
    // reverse step needs to know how many to take out.
    qint64 restoredLines = 0;
    for (const Piece& piece : step.replaced)
        restoredLines += piece.count;
    std::vector<Piece> removed =
        ReplaceLines(step.firstLine, step.lineCount, std::move(step.replaced));
    // Undo again puts the edit back, as a text box's Undo does.
    m_undo =
        UndoStep{step.firstLine, restoredLines, std::move(removed), m_anchor, m_caret, false, {}};
    // The current selection went into the reverse step above; now the one from before the edit
    // returns.
    m_anchor = step.anchor;
    m_caret = step.caret;
    m_desiredX = -1;
    EditsChanged();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent changed(this, 0, before, TextForNotice());
        QAccessible::updateAccessibility(&changed);
    }
}

void CHEXEdit::EditsChanged()
{
    // The scroll bar holds values to its range, so the range must be renewed first. Otherwise a
    // caret on a newly added last line could not be scrolled to.
    UpdateScrollRange();
    EnsureCaretVisible();
    viewport()->update();
    RestartBlink();
    NotifyCaret();
}

QString CHEXEdit::TextForNotice() const
{
    // Without a listener the text is not built at all, which for a large dump would be costly.
    return QAccessible::isActive() && m_charCount <= kWholeTextLimit ? Text() : QString();
}

// ---- Caret and selection ---------------------------------------------------------------------

void CHEXEdit::SetSelection(Position anchor, Position caret)
{
    // The line is held to the view first, because the length that limits the column is that of the
    // corrected line.
    auto valid = [this](Position p) {
        p.line = std::clamp<qint64>(p.line, 0, m_lineCount - 1);
        p.column = std::clamp<qsizetype>(p.column, 0, LineLength(p.line));
        return p;
    };
    m_anchor = valid(anchor);
    m_caret = valid(caret);
    m_desiredX = -1;
    EnsureCaretVisible();
    viewport()->update();
    RestartBlink();
    NotifyCaret();
}

void CHEXEdit::SelectAll()
{
    // The caret goes to the end of the text but the view is not scrolled to it, so the operator
    // keeps looking at the same lines.
    m_anchor = Position{};
    m_caret = EndPosition();
    viewport()->update();
    NotifyCaret();
}

CHEXEdit::Position CHEXEdit::EndPosition() const
{
    return {m_lineCount - 1, LineLength(m_lineCount - 1)};
}

void CHEXEdit::Copy() const
{
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

void CHEXEdit::Cut()
{
    if (!HasSelection())
        return;
    // The copy comes first, while the selected text is still there.
    Copy();
    DeleteSelection();
}

void CHEXEdit::Paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard without text leaves the selection alone; Replace with an empty text would delete
    // it.
    if (!text.isEmpty())
        Replace(m_anchor, m_caret, text, false);
}

void CHEXEdit::MoveCaret(Position caret, bool extend, bool keepX)
{
    // The remembered x is kept just for moves up and down; another move makes the next one start
    // from the caret's own column.
    if (!keepX)
        m_desiredX = -1;
    m_caret = caret;
    // When extending, the anchor stays and the selection grows or shrinks with the caret.
    if (!extend)
        m_anchor = caret;
    EnsureCaretVisible();
    viewport()->update();
    RestartBlink();
    NotifyCaret();
}

CHEXEdit::Position CHEXEdit::WordStart(Position p) const
{
    const QString text = LineText(p.line);
    if (text.isEmpty())
        return {p.line, 0};
    // A column at the line's end counts as the last character. In "ab  cd" column 6 starts from
    // the d and gives 4.
    qsizetype i = std::min(p.column, text.size() - 1);
    const CharClass cls = ClassOf(text[i]);
    while (i > 0 && ClassOf(text[i - 1]) == cls)
        --i;
    return {p.line, i};
}

CHEXEdit::Position CHEXEdit::WordEnd(Position p) const
{
    const QString text = LineText(p.line);
    if (text.isEmpty())
        return {p.line, 0};
    // The result is the column behind the run of equal class. Blanks form a run as well: in "ab
    // cd" column 2 gives 4.
    qsizetype i = std::min(p.column, text.size() - 1);
    const CharClass cls = ClassOf(text[i]);
    while (i < text.size() && ClassOf(text[i]) == cls)
        ++i;
    return {p.line, i};
}

CHEXEdit::Position CHEXEdit::NextWord(Position p) const
{
    const QString text = LineText(p.line);
    // From the end of a line the next stop is the start of the following line; at the end of the
    // text the position stays.
    if (p.column >= text.size())
        return p.line + 1 < m_lineCount ? Position{p.line + 1, 0} : p;
    // Passes the rest of the current run and then the blanks behind it: in "ab  cd" column 0 goes
    // to 2 and on to 4.
    qsizetype i = WordEnd(p).column;
    while (i < text.size() && ClassOf(text[i]) == CharClass::Blank)
        ++i;
    return {p.line, i};
}

CHEXEdit::Position CHEXEdit::PreviousWord(Position p) const
{
    // From the start of a line the step goes to the end of the line above; at the start of the
    // text the position stays.
    if (p.column == 0)
        return p.line > 0 ? Position{p.line - 1, LineLength(p.line - 1)} : p;
    const QString text = LineText(p.line);
    // Passes the blanks before the position, then goes to the start of the run in front of them:
    // in "ab  cd" column 4 goes back to 2 and then to 0. If there are just blanks, the line's
    // start is the result.
    qsizetype i = std::min(p.column, text.size());
    while (i > 0 && ClassOf(text[i - 1]) == CharClass::Blank)
        --i;
    if (i == 0)
        return {p.line, 0};
    return WordStart({p.line, i - 1});
}

CHEXEdit::Position CHEXEdit::PreviousCharacter(Position p) const
{
    if (p.column > 0)
        return {p.line, p.column - 1};
    return p.line > 0 ? Position{p.line - 1, LineLength(p.line - 1)} : p;
}

CHEXEdit::Position CHEXEdit::NextCharacter(Position p) const
{
    if (p.column < LineLength(p.line))
        return {p.line, p.column + 1};
    return p.line + 1 < m_lineCount ? Position{p.line + 1, 0} : p;
}

void CHEXEdit::NotifyCaret()
{
    // Offsets are not worked out when nobody listens. Otherwise the caret and the selection are
    // both reported, also when the selection is empty, so that a listener learns of its end.
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent moved(this, static_cast<int>(OffsetOf(m_caret)));
    QAccessible::updateAccessibility(&moved);
    const qint64 a = OffsetOf(m_anchor);
    const qint64 c = OffsetOf(m_caret);
    QAccessibleTextSelectionEvent selected(this, static_cast<int>(std::min(a, c)),
                                           static_cast<int>(std::max(a, c)));
    QAccessible::updateAccessibility(&selected);
}

// ---- Geometry --------------------------------------------------------------------------------

qreal CHEXEdit::LineHeight() const
{
    // A text box's line: ascent and descent, rounded up to whole pixels.
    return std::ceil(QFontMetricsF(font()).height());
}

// The distance from the text's left edge to the column, without margin and sideways scrolling.
// Characters are added up one by one, because the width of a tab depends on where it begins.
qreal CHEXEdit::ColumnX(const QString& line, qsizetype column) const
{
    const QFontMetricsF metrics(font());
    qreal x = 0;
    column = std::min(column, line.size());
    for (qsizetype i = 0; i < column; ++i)
        x = line[i] == u'\t' ? NextTabStop(x) : x + metrics.horizontalAdvance(line[i]);
    return x;
}

qsizetype CHEXEdit::ColumnAtX(const QString& line, qreal x) const
{
    const QFontMetricsF metrics(font());
    qreal left = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const qreal right =
            line[i] == u'\t' ? NextTabStop(left) : left + metrics.horizontalAdvance(line[i]);
        // The nearer edge of the character wins. For one from 10 to 18, x = 13 gives the column
        // before it and x = 15 the one behind it; the middle goes to the one before. An x left of
        // the text gives column 0.
        if (x < right)
            return x - left <= right - x ? i : i + 1;
        left = right;
    }
    return line.size();
}

int CHEXEdit::VisibleLines() const
{
    // At least 1, so that paging still moves in a viewport lower than a line. A height of 200 with
    // lines of 16 gives (200 - 8) / 16 = 12; a line shown in part is not counted.
    return std::max(1, static_cast<int>((viewport()->height() - 2 * kMargin) / LineHeight()));
}

qint64 CHEXEdit::FirstVisibleLine() const
{
    // The scroll bar counts lines, not pixels.
    return verticalScrollBar()->value();
}

void CHEXEdit::ScrollToLine(qint64 line)
{
    verticalScrollBar()->setValue(static_cast<int>(std::clamp<qint64>(line, 0, m_lineCount - 1)));
}

void CHEXEdit::UpdateScrollRange()
{
    const int visible = VisibleLines();
    QScrollBar* bar = verticalScrollBar();
    // The last value puts the last line at the bottom of the view: 100 lines with 12 visible
    // scroll from 0 to 88. If the lines all fit, the range is 0 to 0.
    bar->setRange(0, static_cast<int>(std::max<qint64>(0, m_lineCount - visible)));
    bar->setPageStep(visible);
}

void CHEXEdit::EnsureCaretVisible()
{
    QScrollBar* bar = verticalScrollBar();
    const int visible = VisibleLines();
    if (m_caret.line < bar->value())
        bar->setValue(static_cast<int>(m_caret.line));
    else if (m_caret.line >= bar->value() + visible)
        bar->setValue(static_cast<int>(m_caret.line - visible + 1));

    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    const qreal x = ColumnX(LineText(m_caret.line), m_caret.column);
    // The same sideways, in pixels: with a width of 300 and no offset, a caret at x = 350 gives
    // 350 - 300 + 1 = 51, which puts it on pixel 299, the last one.
    if (x < m_xOffset)
        m_xOffset = static_cast<int>(std::floor(x));
    else if (x > m_xOffset + width - 1)
        m_xOffset = static_cast<int>(std::ceil(x)) - width + 1;
    viewport()->update();
}

QRect CHEXEdit::CharacterRect(Position position) const
{
    // The result is in viewport coordinates and lies outside the viewport for a line that is
    // scrolled away. Behind the last character there is nothing to measure, so the width of a
    // space is taken.
    const QString text = LineText(position.line);
    const qreal x = ColumnX(text, position.column);
    const qreal right = position.column < text.size()
                            ? ColumnX(text, position.column + 1)
                            : x + QFontMetricsF(font()).horizontalAdvance(u' ');
    const qreal top = kMargin + (position.line - FirstVisibleLine()) * LineHeight();
    return QRectF(kMargin - m_xOffset + x, top, right - x, LineHeight()).toAlignedRect();
}

QRect CHEXEdit::CaretRect() const
{
    QRect rect = CharacterRect(m_caret);
    rect.setWidth(1);
    return rect;
}

CHEXEdit::Position CHEXEdit::PositionAtPoint(const QPoint& point) const
{
    // Rounded down rather than towards zero, so that a point above the text gives a negative row.
    // Dragging above the view then picks an earlier line, and MoveCaret scrolls to it.
    const qint64 row = static_cast<qint64>(std::floor((point.y() - kMargin) / LineHeight()));
    const qint64 line = std::clamp<qint64>(FirstVisibleLine() + row, 0, m_lineCount - 1);
    // Undoes the shift used for painting: the margin is taken off and the sideways offset added
    // back.
    return {line, ColumnAtX(LineText(line), point.x() - kMargin + m_xOffset)};
}

// ---- Painting --------------------------------------------------------------------------------

void CHEXEdit::DrawLine(QPainter& painter, const QString& text, qreal left, qreal baseline) const
{
    // Each run between tabs on its own, the tab advancing to the next stop.
    const QFontMetricsF metrics(font());
    qreal x = 0;
    qsizetype start = 0;
    // Runs one step past the last character, so that the run at the end of the line is drawn as
    // well.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\t')
            continue;
        if (i > start) {
            const QString run = text.mid(start, i - start);
            painter.drawText(QPointF(left + x, baseline), run);
            x += metrics.horizontalAdvance(run);
        }
        if (i < text.size())
            x = NextTabStop(x);
        start = i + 1;
    }
}

void CHEXEdit::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const qreal lineHeight = LineHeight();
    const qreal left = kMargin - m_xOffset;
    const QRect area = event->rect();
    const QPalette& colours = palette();
    // Positions compare in text order, so the painting need not know in which direction the
    // selection was made.
    const Position from = std::min(m_anchor, m_caret);
    const Position to = std::max(m_anchor, m_caret);

    const qint64 first = FirstVisibleLine();
    // Just the lines that meet the area to be repainted are formatted and drawn, so the cost does
    // not grow with the size of the dump.
    for (qint64 line = first; line < m_lineCount; ++line) {
        const qreal top = kMargin + (line - first) * lineHeight;
        if (top > area.bottom())
            break;
        if (top + lineHeight < area.top())
            continue;
        const QString text = LineText(line);
        painter.setPen(colours.color(QPalette::Text));
        DrawLine(painter, text, left, top + metrics.ascent());
        if (from != to && line >= from.line && line <= to.line) {
            // On the first and the last selected line the selection stops at its columns; the
            // lines between are covered from column 0 to their end.
            const qreal x0 = ColumnX(text, line == from.line ? from.column : 0);
            qreal x1 = ColumnX(text, line == to.line ? to.column : text.size());
            if (line != to.line) // the line end is selected too
                x1 += metrics.horizontalAdvance(u' ');
            const QRectF selected(left + x0, top, x1 - x0, lineHeight);
            // The line was already drawn in normal colours. Here the selected part is filled over
            // and the whole line drawn again, clipped to it, so the characters stay exactly in
            // place.
            painter.fillRect(selected, colours.brush(QPalette::Highlight));
            painter.save();
            painter.setClipRect(selected);
            painter.setPen(colours.color(QPalette::HighlightedText));
            DrawLine(painter, text, left, top + metrics.ascent());
            painter.restore();
        }
    }
    if (m_caretShown && hasFocus())
        painter.fillRect(CaretRect(), colours.brush(QPalette::Text));
}

void CHEXEdit::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The height decides how many lines are visible, and with it the scroll range and the page
    // step.
    UpdateScrollRange();
}

void CHEXEdit::scrollContentsBy(int, int)
{
    // Nothing is shifted; the lines are painted again from the scroll bar's new value.
    viewport()->update();
}

void CHEXEdit::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Another font means another line height, so a different number of lines fits.
        UpdateScrollRange();
        viewport()->update();
    }
}

// ---- Caret blink and focus -------------------------------------------------------------------

void CHEXEdit::RestartBlink()
{
    // The caret shows at once after a move or an edit instead of waiting for the next blink.
    m_caretShown = true;
    // The flash time covers a whole cycle, on and off, so the timer runs at half of it: 1000 ms
    // switches every 500 ms. Zero or less means no blinking, and the caret stays on.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    viewport()->update();
}

void CHEXEdit::timerEvent(QTimerEvent* event)
{
    // Timers that are not the caret's belong to the base class.
    if (event->timerId() != m_blink.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    // Just the caret's own strip is repainted, not the text around it.
    viewport()->update(CaretRect());
}

void CHEXEdit::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
}

void CHEXEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    m_caretShown = false;
    viewport()->update();
}

// ---- Keyboard --------------------------------------------------------------------------------

namespace {

enum class Command { None, SelectAll, Copy, Cut, Paste, Undo };

Command CommandOf(QKeyEvent* event)
{
    // The keypad flag is removed, so that Insert and Delete on the keypad match the exact
    // comparisons below. Next to the platform's own shortcuts the older ones work: Ctrl+Insert,
    // Shift+Insert, Shift+Delete and Alt+Backspace.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::SelectAll))
        return Command::SelectAll;
    if (event->matches(QKeySequence::Copy) ||
        (event->key() == Qt::Key_Insert && modifiers == Qt::ControlModifier))
        return Command::Copy;
    if (event->matches(QKeySequence::Cut) ||
        (event->key() == Qt::Key_Delete && modifiers == Qt::ShiftModifier))
        return Command::Cut;
    if (event->matches(QKeySequence::Paste) ||
        (event->key() == Qt::Key_Insert && modifiers == Qt::ShiftModifier))
        return Command::Paste;
    if (event->matches(QKeySequence::Undo) ||
        (event->key() == Qt::Key_Backspace && modifiers == Qt::AltModifier))
        return Command::Undo;
    return Command::None;
}

bool IsEditingKey(int key)
{
    // Enter and Escape are left out, so event does not claim them from the window's shortcuts.
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

bool IsTyping(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl alone makes a command, Ctrl with Alt (AltGr) a character.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier))
        return false;
    return IsTypedText(event->text());
}

} // namespace

bool CHEXEdit::event(QEvent* event)
{
    // The keys the view handles itself are not taken away by shortcuts of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary key press. The test has
        // to cover the keys that keyPressEvent handles, or a shortcut of the window could take one
        // of them.
        if (CommandOf(key) != Command::None || IsEditingKey(key->key()) || IsTyping(key)) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CHEXEdit::keyPressEvent(QKeyEvent* event)
{
    // Commands come before the plain keys: Shift+Delete must cut and not reach the Delete case
    // below.
    switch (CommandOf(event)) {
    case Command::SelectAll:
        SelectAll();
        return;
    case Command::Copy:
        Copy();
        return;
    case Command::Cut:
        Cut();
        return;
    case Command::Paste:
        Paste();
        return;
    case Command::Undo:
        Undo();
        return;
    case Command::None:
        break;
    }

    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    const Position from = std::min(m_anchor, m_caret);
    const Position to = std::max(m_anchor, m_caret);
    switch (event->key()) {
    case Qt::Key_Left:
        // With a selection, a plain arrow goes to the selection's edge on that side instead of one
        // character on from the caret.
        if (HasSelection() && !shift && !control)
            MoveCaret(from, false);
        else
            MoveCaret(control ? PreviousWord(m_caret) : PreviousCharacter(m_caret), shift);
        return;
    case Qt::Key_Right:
        if (HasSelection() && !shift && !control)
            MoveCaret(to, false);
        else
            MoveCaret(control ? NextWord(m_caret) : NextCharacter(m_caret), shift);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int visible = VisibleLines();
        qint64 step = 1;
        if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)
            step = visible;
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp)
            step = -step;
        const qint64 line = std::clamp<qint64>(m_caret.line + step, 0, m_lineCount - 1);
        // The x of the first vertical move is kept for those that follow, so the caret returns to
        // its column after passing a shorter line. -1 means that none is remembered.
        if (m_desiredX < 0)
            m_desiredX = ColumnX(LineText(m_caret.line), m_caret.column);
        // The view is moved by as many lines as the caret before MoveCaret runs, so the caret
        // keeps its row where the scroll range allows. In a view of a single visible line this
        // step is left to MoveCaret.
        if (std::abs(step) > 1) // a page moves the view with the caret
            ScrollToLine(FirstVisibleLine() + (line - m_caret.line));
        MoveCaret({line, ColumnAtX(LineText(line), m_desiredX)}, shift, true);
        return;
    }
    case Qt::Key_Home:
        MoveCaret(control ? Position{} : Position{m_caret.line, 0}, shift);
        return;
    case Qt::Key_End:
        MoveCaret(control ? EndPosition() : Position{m_caret.line, LineLength(m_caret.line)},
                  shift);
        return;
    case Qt::Key_Backspace:
        // At column 0 the previous character is the end of the line above, so the replaced range
        // is the line end and the two lines join. At the start of the text nothing is done, and
        // the undo step stays.
        if (HasSelection())
            DeleteSelection();
        else if (m_caret != Position{})
            Replace(control ? PreviousWord(m_caret) : PreviousCharacter(m_caret), m_caret,
                    QString(), false);
        return;
    case Qt::Key_Delete:
        // At the end of a line this removes the line end and draws up the next line; at the end of
        // the text nothing is done.
        if (HasSelection())
            DeleteSelection();
        else if (m_caret != EndPosition())
            Replace(m_caret, control ? NextWord(m_caret) : NextCharacter(m_caret), QString(),
                    false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The dialog around the view decides what Enter and Escape do.
        event->ignore();
        return;
    default:
        break;
    }
    if (IsTyping(event)) {
        // Marked as typing, so that characters in a row become one undo step.
        Replace(m_anchor, m_caret, event->text(), true);
        return;
    }
    // Unused keys are passed on to the parent widget.
    event->ignore();
}

void CHEXEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Just the finished text is taken from the input method, and it is undone like typed
    // characters.
    if (!event->commitString().isEmpty())
        Replace(m_anchor, m_caret, event->commitString(), true);
    event->accept();
}

QVariant CHEXEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // CaretRect is relative to the viewport, while the input method expects coordinates of the
        // widget.
        return QRect(viewport()->mapTo(this, CaretRect().topLeft()), CaretRect().size());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        // The input method is told of the caret's line alone, as the surrounding text, so its
        // positions are columns in that line. An anchor in another line has no such column and is
        // reported at the caret.
        return static_cast<int>(m_caret.column);
    case Qt::ImAnchorPosition:
        return static_cast<int>(m_anchor.line == m_caret.line ? m_anchor.column : m_caret.column);
    case Qt::ImSurroundingText:
        return LineText(m_caret.line);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Mouse and context menu ------------------------------------------------------------------

void CHEXEdit::mousePressEvent(QMouseEvent* event)
{
    // Other buttons leave the caret and the selection alone, so a right click can open the menu
    // for the selected text.
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const Position position = PositionAtPoint(event->position().toPoint());
    MoveCaret(position, event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
}

void CHEXEdit::mouseMoveEvent(QMouseEvent* event)
{
    // Points outside the viewport are held to the nearest text by PositionAtPoint, and MoveCaret
    // scrolls to them.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        MoveCaret(PositionAtPoint(event->position().toPoint()), true);
}

void CHEXEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CHEXEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Position position = PositionAtPoint(event->position().toPoint());
    // The anchor is set directly and then kept, because the caret's move extends the selection. A
    // double-click on the b of "ab  cd" selects columns 0 to 2.
    m_anchor = WordStart(position);
    MoveCaret(WordEnd(position), true);
    // Moving the mouse before the button is released does not change the selected word.
    m_dragging = false;
}

// Whether an item is enabled is decided here, from the present selection, undo step and clipboard,
// so the menu is to be made just before it is shown.
QMenu* CHEXEdit::CreateContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto add = [this, menu](const QString& text, bool enabled, void (CHEXEdit::*action)()) {
        QAction* item = menu->addAction(text);
        item->setEnabled(enabled);
        // With the view as the context object, Qt drops the connection when the view is destroyed.
        connect(item, &QAction::triggered, this, [this, action] { (this->*action)(); });
        return item;
    };
    add(tr("&Undo"), CanUndo(), &CHEXEdit::Undo);
    menu->addSeparator();
    add(tr("Cu&t"), HasSelection(), &CHEXEdit::Cut);
    // Copy is a const member function, which does not fit the pointer type that add takes, so it
    // is connected by hand.
    QAction* copy = menu->addAction(tr("&Copy"));
    copy->setEnabled(HasSelection());
    connect(copy, &QAction::triggered, this, [this] { Copy(); });
    add(tr("&Paste"), !QGuiApplication::clipboard()->text().isEmpty(), &CHEXEdit::Paste);
    add(tr("&Delete"), HasSelection(), &CHEXEdit::DeleteSelection);
    menu->addSeparator();
    // Offered when there is text and it is not yet selected from start to end.
    add(tr("Select &All"), m_charCount > 0 && !(m_anchor == Position{} && m_caret == EndPosition()),
        &CHEXEdit::SelectAll);
    return menu;
}

void CHEXEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(this);
    // popup returns while the menu is still open, so the menu has to live on and deletes itself
    // when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace views
