/*
 * Paints the lines in sight of a hex dump and turns the moves and edits of its editor into
 * scrolling, repainting and accessibility notices. Public edits go to the editor, which changes
 * the model and calls back through the host methods: AboutToEdit before the text changes, Edited
 * after it, CaretMoved for the caret. The widget's own state is small: the vertical scroll bar
 * holds the top line, m_xOffset the sideways scroll in pixels, m_caretShown the blink phase.
 * Measuring, hit testing and painting share the same margin, tab stops and current font, so they
 * have to change together.
 */
#include "views/qt/HexEdit.h"

#include "core/HexDump.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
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

#include "platform/LargePages.h"
#include "views/qt/HexEditAccessible.h"

namespace views {

namespace {

constexpr int kFullLine = static_cast<int>(core::kHexDumpFullLine);
constexpr int kShortLine = static_cast<int>(core::kHexDumpShortLine);

// QFontInfo tells which font the system really picked, while QFont holds just the request, so the
// pitch is tested on the former. The fallback replaces the whole font object, so size and weight
// have to be set on it again.
QFont MakeDumpFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch()) {
        // Nothing fixed-pitch answers to the name here: the system's fixed font, same size.
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(14);
        font.setWeight(QFont::Normal);
    }
    return font;
}

} // namespace

qsizetype HexDumpLength(uint32_t count)
{
    return static_cast<qsizetype>(core::HexDumpLength(count));
}

void FormatHexDumpTo(char16_t* out, const uint8_t* data, uint32_t count)
{
    core::FormatHexDumpTo(out, data, count);
}

QString FormatHexDump(const uint8_t* data, uint32_t count)
{
    if (!data || count == 0)
        return {};
    QString text(HexDumpLength(count), Qt::Uninitialized);
    // The advice comes before the formatter's first write, while the uninitialised buffer's fresh
    // memory has yet to be filled.
    platform::AdviseLargePages(text.data(),
                               static_cast<std::size_t>(text.size()) * sizeof(char16_t));
    FormatHexDumpTo(reinterpret_cast<char16_t*>(text.data()), data, count);
    return text;
}

namespace {

constexpr int kLineChars = kFullLine - 2; // a full line without its line end
// The gap between the frame and the text, and the tab stops every 80 pixels from the text's
// left edge: what a plain text box gives, so that the character column stays where it was.
constexpr int kMargin = 4;
constexpr qreal kTabStop = 80;

// The result lies strictly to the right of x, so a tab has a width even when it starts on a stop:
// 79 gives 80, but 80 gives 160.
qreal NextTabStop(qreal x)
{
    return (std::floor(x / kTabStop) + 1) * kTabStop;
}

} // namespace

// m_font is declared before m_editor and initialised in that order. The editor receives this
// widget as its host while the widget is still under construction. The character test takes
// letters and digits of any script but not the underscore, which therefore ends a word here.
CHEXEdit::CHEXEdit(QWidget* parent)
    : QAbstractScrollArea(parent), m_font(MakeDumpFont()),
      m_editor(*this, [](char16_t c) { return QChar(c).isLetterOrNumber(); })
{
    // The accessibility factory is global to the process, so the static initialiser installs it
    // once, with the first view made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&HexEditAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;

    // Lines never wrap and there is no horizontal bar: the view follows the caret sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    // Reads the line count from the model, so it relies on m_editor being built already.
    UpdateScrollRange();
}

CHEXEdit::~CHEXEdit() = default;

void CHEXEdit::ShowHexDump(const uint8_t* data, uint32_t count)
{
    if (!data || count == 0)
        return;
    // The old text has to be taken now, since the next call replaces it. If that call throws, the
    // widget's own state has not been touched yet.
    const QString before = TextForNotice();
    if (!m_editor.ShowHexDump(data, count))
        return;
    // The dump font is applied here and not in the constructor. It precedes UpdateScrollRange
    // because the number of visible lines follows from the font's height.
    setFont(m_font);
    m_xOffset = 0;
    UpdateScrollRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    RestartBlink();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent changed(this, 0, before, TextForNotice());
        QAccessible::updateAccessibility(&changed);
        NotifyCaret();
    }
}

// ---- The text, as the model holds it ---------------------------------------------------------

QString CHEXEdit::LineText(qint64 line) const
{
    const std::u16string text = Model().LineText(line);
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

QString CHEXEdit::TextRange(qint64 start, qint64 end) const
{
    // Clamping comes before the length is computed, because the string is allocated uninitialised
    // and CopyRange must fill all of it. In a text of 100 characters, the range 90 to 250 yields
    // the last 10.
    start = std::clamp<qint64>(start, 0, Model().CharacterCount());
    end = std::clamp<qint64>(end, 0, Model().CharacterCount());
    if (end <= start)
        return {};
    // Straight into the string the toolkit takes: a copy of megabytes costs no second copy.
    QString text(end - start, Qt::Uninitialized);
    Model().CopyRange(start, end, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

// The caret lies before the anchor after a backward selection, so the two offsets are put in order
// first.
QString CHEXEdit::SelectedText() const
{
    const qint64 anchor = OffsetOf(Anchor());
    const qint64 caret = OffsetOf(Caret());
    return TextRange(std::min(anchor, caret), std::max(anchor, caret));
}

// ---- Edits, as the editor makes them ---------------------------------------------------------

namespace {

// The view borrows the string's characters without copying, so the string must outlive it and stay
// unchanged meanwhile.
std::u16string_view View(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

} // namespace

void CHEXEdit::ReplaceRange(qint64 start, qint64 end, const QString& text)
{
    // Both offsets are resolved against the text as it stands before the edit. The false marks
    // this as no typed run, so later typing does not join its undo step.
    m_editor.Replace(PositionAt(start), PositionAt(end), View(text), false);
}

void CHEXEdit::InsertText(const QString& text)
{
    m_editor.ReplaceSelection(View(text), false);
}

void CHEXEdit::DeleteSelection()
{
    m_editor.DeleteSelection();
}

void CHEXEdit::Undo()
{
    m_editor.Undo();
}

// The removed text can be read only before the edit, so it is kept in m_removedForNotice until
// Edited sends it. For a whole-text change the length test is skipped here, as TextForNotice
// applies the limit itself.
void CHEXEdit::AboutToEdit(int64_t start, int64_t end, bool whole)
{
    // Assistive technology hears what an edit took away and put in; an edit of more than the
    // whole-text bound goes unannounced, an Undo as the text before and after.
    m_noticeEdit = QAccessible::isActive() && (whole || end - start <= kWholeTextLimit);
    m_removedForNotice = !m_noticeEdit ? QString()
                         : whole       ? TextForNotice()
                                       : TextRange(start, end);
}

void CHEXEdit::Edited(int64_t offset, int64_t, std::u16string_view inserted, bool whole)
{
    // Runs ahead of the early return because scrolling and painting must follow the edit even when
    // no assistive technology listens.
    EditsChanged();
    if (!m_noticeEdit)
        return;
    const QString after = whole ? TextForNotice()
                                : QString(reinterpret_cast<const QChar*>(inserted.data()),
                                          static_cast<qsizetype>(inserted.size()));
    QAccessibleTextUpdateEvent changed(this, static_cast<int>(offset), m_removedForNotice, after);
    QAccessible::updateAccessibility(&changed);
    m_removedForNotice.clear();
    m_noticeEdit = false;
}

// The range is updated before the caret is brought into view, since the scroll bar clamps values
// to its range. With 20 lines visible and the text growing from 20 to 21, the maximum must become
// 1 before the bar can move to 1.
void CHEXEdit::EditsChanged()
{
    UpdateScrollRange();
    EnsureCaretVisible();
    viewport()->update();
    RestartBlink();
    NotifyCaret();
}

QString CHEXEdit::TextForNotice() const
{
    return QAccessible::isActive() && CharacterCount() <= kWholeTextLimit ? Text() : QString();
}

// ---- Caret, selection and the clipboard ------------------------------------------------------

void CHEXEdit::SetSelection(Position anchor, Position caret)
{
    m_editor.SetSelection(anchor, caret);
}

void CHEXEdit::SelectAll()
{
    m_editor.SelectAll();
}

// Without intoView the scroll position and blink phase stay as they are, but the selection may
// have changed, so the repaint and the notice still happen.
void CHEXEdit::CaretMoved(bool intoView)
{
    if (intoView) {
        EnsureCaretVisible();
        RestartBlink();
    }
    viewport()->update();
    NotifyCaret();
}

void CHEXEdit::Copy()
{
    m_editor.Copy();
}

void CHEXEdit::Cut()
{
    m_editor.Cut();
}

void CHEXEdit::Paste()
{
    m_editor.Paste();
}

bool CHEXEdit::CopyToClipboard(int64_t start, int64_t end)
{
    QGuiApplication::clipboard()->setText(TextRange(start, end));
    // The toolkit's setText reports no result, so there is no failure to pass on.
    return true;
}

std::u16string CHEXEdit::ClipboardText()
{
    // The named string keeps the characters alive until they are copied into the result.
    const QString text = QGuiApplication::clipboard()->text();
    return std::u16string(View(text));
}

bool CHEXEdit::CanPaste() const
{
    // Asks for text alone, so a clipboard holding just an image counts as nothing to paste.
    return !QGuiApplication::clipboard()->text().isEmpty();
}

// Sends the caret first, then the selection with its ends in ascending order. With no selection
// both ends equal the caret's offset, which tells listeners that an earlier selection is gone.
void CHEXEdit::NotifyCaret()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent moved(this, static_cast<int>(OffsetOf(Caret())));
    QAccessible::updateAccessibility(&moved);
    const qint64 a = OffsetOf(Anchor());
    const qint64 c = OffsetOf(Caret());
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

double CHEXEdit::XOf(int64_t line, int64_t column) const
{
    return ColumnX(LineText(line), column);
}

int64_t CHEXEdit::ColumnNearX(int64_t line, double x) const
{
    return ColumnAtX(LineText(line), x);
}

// Adds up the widths from the line's start, since a tab's width depends on where it begins. At 8
// pixels a character, the 34 characters before a dump line's tab end at 272, and the tab moves the
// next column to 320. A column beyond the line counts as its end.
qreal CHEXEdit::ColumnX(const QString& line, qsizetype column) const
{
    const QFontMetricsF metrics(font());
    qreal x = 0;
    column = std::min(column, line.size());
    for (qsizetype i = 0; i < column; ++i)
        x = line[i] == u'\t' ? NextTabStop(x) : x + metrics.horizontalAdvance(line[i]);
    return x;
}

// Inverse of ColumnX, rounding to the nearer edge of a character. For one spanning 16 to 24, x =
// 20 gives the column before it and 21 the column behind it. A negative x gives column 0, and an x
// past the text gives the line's length.
qsizetype CHEXEdit::ColumnAtX(const QString& line, qreal x) const
{
    const QFontMetricsF metrics(font());
    qreal left = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const qreal right =
            line[i] == u'\t' ? NextTabStop(left) : left + metrics.horizontalAdvance(line[i]);
        if (x < right)
            return x - left <= right - x ? i : i + 1;
        left = right;
    }
    return line.size();
}

// Counts whole lines only: a viewport 300 pixels high with 16-pixel lines gives 292 / 16, so 18.
// The minimum of 1 keeps paging and caret scrolling working in a viewport too low for a line.
int CHEXEdit::VisibleLines() const
{
    return std::max(1, static_cast<int>((viewport()->height() - 2 * kMargin) / LineHeight()));
}

qint64 CHEXEdit::FirstVisibleLine() const
{
    return verticalScrollBar()->value();
}

void CHEXEdit::ScrollToLine(qint64 line)
{
    verticalScrollBar()->setValue(
        static_cast<int>(std::clamp<qint64>(line, 0, Model().LineCount() - 1)));
}

// Must follow every change of the text, the font or the viewport's height. If the text shrinks,
// setRange also pulls the current value back into range.
void CHEXEdit::UpdateScrollRange()
{
    const int visible = VisibleLines();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(std::max<qint64>(0, Model().LineCount() - visible)));
    bar->setPageStep(visible);
}

void CHEXEdit::EnsureCaretVisible()
{
    QScrollBar* bar = verticalScrollBar();
    const int visible = VisibleLines();
    // Scrolls by the least that shows the caret: a caret above the view becomes its top line, one
    // below becomes its bottom line.
    if (Caret().line < bar->value())
        bar->setValue(static_cast<int>(Caret().line));
    else if (Caret().line >= bar->value() + visible)
        bar->setValue(static_cast<int>(Caret().line - visible + 1));

    // The caret is one pixel wide, hence the -1 and +1 at the right edge. With a width of 300 and
    // x = 350.4 the offset becomes 351 - 300 + 1 = 52, which puts the caret at 298.4, still
    // inside.
    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    const qreal x = ColumnX(LineText(Caret().line), Caret().column);
    if (x < m_xOffset)
        m_xOffset = static_cast<int>(std::floor(x));
    else if (x > m_xOffset + width - 1)
        m_xOffset = static_cast<int>(std::ceil(x)) - width + 1;
    viewport()->update();
}

// Behind the last character the cell is as wide as a blank, so an empty line still has one. A line
// out of sight gives a rectangle outside the viewport.
QRect CHEXEdit::CharacterRect(Position position) const
{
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
    QRect rect = CharacterRect(Caret());
    rect.setWidth(1);
    return rect;
}

CHEXEdit::Position CHEXEdit::PositionAtPoint(const QPoint& point) const
{
    const qint64 row = static_cast<qint64>(std::floor((point.y() - kMargin) / LineHeight()));
    const qint64 line = std::clamp<qint64>(FirstVisibleLine() + row, 0, Model().LineCount() - 1);
    return {line, ColumnAtX(LineText(line), point.x() - kMargin + m_xOffset)};
}

// ---- Painting --------------------------------------------------------------------------------

void CHEXEdit::DrawLine(QPainter& painter, const QString& text, qreal left, qreal baseline) const
{
    // Each run between tabs on its own, the tab advancing to the next stop.
    const QFontMetricsF metrics(font());
    qreal x = 0;
    qsizetype start = 0;
    // Runs one step past the last character so that the final run, which no tab ends, is drawn
    // too.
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
    // Lines outside the exposed area are skipped, so a caret blink does not redraw the whole view.
    const QRect area = event->rect();
    const QPalette& colours = palette();
    const Position from = std::min(Anchor(), Caret());
    const Position to = std::max(Anchor(), Caret());

    const qint64 first = FirstVisibleLine();
    for (qint64 line = first; line < Model().LineCount(); ++line) {
        const qreal top = kMargin + (line - first) * lineHeight;
        if (top > area.bottom())
            break;
        if (top + lineHeight < area.top())
            continue;
        const QString text = LineText(line);
        const bool inSelection = from != to && line >= from.line && line <= to.line;
        // Lines between the first and last selected ones take 0 and the full length. An empty line
        // there counts as a whole line and shows as one blank's width of highlight.
        const qsizetype selectedFrom = line == from.line ? from.column : 0;
        const qsizetype selectedTo = line == to.line ? to.column : text.size();
        // A line selected from end to end is drawn once, in the selection's colours: shaping
        // the text is what painting costs, and after Select All every line in sight is one.
        const bool wholeLine = inSelection && selectedFrom == 0 && selectedTo >= text.size();
        if (!wholeLine) {
            painter.setPen(colours.color(QPalette::Text));
            DrawLine(painter, text, left, top + metrics.ascent());
        }
        if (inSelection) {
            const qreal x0 = ColumnX(text, selectedFrom);
            qreal x1 = ColumnX(text, selectedTo);
            if (line != to.line) // the line end is selected too
                x1 += metrics.horizontalAdvance(u' ');
            const QRectF selected(left + x0, top, x1 - x0, lineHeight);
            painter.fillRect(selected, colours.brush(QPalette::Highlight));
            // The whole line is drawn again at the same position and clipped to the highlight, so
            // its characters stay exactly over those of the first pass. The restore lifts the clip
            // before the next line.
            painter.save();
            if (!wholeLine)
                painter.setClipRect(selected);
            painter.setPen(colours.color(QPalette::HighlightedText));
            DrawLine(painter, text, left, top + metrics.ascent());
            painter.restore();
        }
    }
    // Painted last so that neither text nor highlight covers the caret.
    if (m_caretShown && hasFocus())
        painter.fillRect(CaretRect(), colours.brush(QPalette::Text));
}

void CHEXEdit::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

// The scroll area calls this when a bar's value changes, so setting the bar is enough to scroll.
// FirstVisibleLine then gives the new top line to the repaint.
void CHEXEdit::scrollContentsBy(int, int)
{
    viewport()->update();
}

// The scroll range depends on the line height, so a font set from outside needs the same update as
// a resize.
void CHEXEdit::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateScrollRange();
        viewport()->update();
    }
}

// ---- Caret blink and focus -------------------------------------------------------------------

void CHEXEdit::RestartBlink()
{
    m_caretShown = true;
    // The flash time covers one shown and one hidden phase, so the timer takes half: 1000 ms
    // toggles every 500. Zero or less means no blinking, and the caret then stays on.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    viewport()->update();
}

void CHEXEdit::timerEvent(QTimerEvent* event)
{
    // Timers other than the blink belong to the base class and must reach it.
    if (event->timerId() != m_blink.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    viewport()->update(CaretRect());
}

void CHEXEdit::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
}

// The caret disappears with the focus, while the selection stays painted, since paintEvent checks
// the focus for the caret alone.
void CHEXEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    m_caretShown = false;
    viewport()->update();
}

} // namespace views
