// The Win32 data view: its window class, the lines it paints, its fonts and scroll bars, and the
// messages of an edit box that the dialogs around it send.
#include "views/win32/HexView.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <string_view>

#include "views/win32/HexViewWindow.h"

namespace views::win32 {

namespace {

constexpr wchar_t kClassName[] = L"MerakoHexView";
// Zero until registration succeeds. HexViewWindowOf compares a window's class atom with it before
// it reads that window's extra bytes.
ATOM g_atom = 0;

// The dump's fixed-pitch face at 14 pixels for 96 dots an inch; where the face is missing the
// font mapper gives the closest fixed-pitch one.
constexpr int kDumpPixels = 14;
constexpr wchar_t kDumpFace[] = L"Courier New";
// A text box's gap between the frame and the text, and its tab stops every 80 pixels from the
// text's left edge (at 96 dots an inch), so that the character column sits where it always has.
constexpr int kMarginPixels = 4;
constexpr int kTabStopPixels = 80;

// The view lives exactly between WM_NCCREATE and WM_NCDESTROY, and the window's extra bytes hold
// the only link to it from here. A message that comes before the first or after the second finds a
// null pointer there and goes to the system's default handling.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* view = new (std::nothrow) CHexViewWindow(window);
        if (!view)
            return FALSE;
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(view));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto* view = reinterpret_cast<CHexViewWindow*>(GetWindowLongPtrW(window, 0));
    if (!view)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The link goes before the object does: the destructor still makes calls about this
        // window, and a lookup through HexViewWindowOf during them must get null, not a view half
        // torn down.
        SetWindowLongPtrW(window, 0, 0);
        delete view;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return view->Message(message, wParam, lParam);
    } catch (const std::exception&) {
        // An edit that cannot get its memory is not made; nothing may unwind through the system.
        MessageBeep(MB_ICONWARNING);
        return 0;
    }
}

// Falls back to 96 when no device context can be had or the reported value is not positive, so
// callers can scale by the result without a check of their own.
int DpiOf(HWND window)
{
    HDC dc = GetDC(window);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        ReleaseDC(window, dc);
    return dpi > 0 ? dpi : 96;
}

} // namespace

// ---- The class -------------------------------------------------------------------------------

const wchar_t* RegisterHexView()
{
    // The atom is kept only when registration succeeds, so a later call tries again after a
    // failure. The name is returned in either case.
    if (!g_atom) {
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        // A global class: dialogs of any module of the process find it by name.
        type.style = CS_DBLCLKS | CS_GLOBALCLASS;
        type.lpfnWndProc = WindowProc;
        // Room for one pointer per window. The system fills the extra bytes with zeros, which is
        // what lets WindowProc tell a window that has no view yet.
        type.cbWndExtra = sizeof(CHexViewWindow*);
        type.hInstance = GetModuleHandleW(nullptr);
        type.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        type.lpszClassName = kClassName;
        g_atom = RegisterClassExW(&type);
    }
    return kClassName;
}

// The class is checked first because the extra bytes of another class's window would hold
// something else, or not exist. Even for a window of this class the result can be null, once
// WM_NCDESTROY has cleared the link.
CHexViewWindow* HexViewWindowOf(HWND window)
{
    if (!g_atom || !window || !IsWindow(window) ||
        static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM)) != g_atom)
        return nullptr;
    return reinterpret_cast<CHexViewWindow*>(GetWindowLongPtrW(window, 0));
}

ui::IDataView* HexViewOf(HWND window)
{
    return HexViewWindowOf(window);
}

// ---- Scroll positions ------------------------------------------------------------------------

int ScrollPositionOf(int64_t topLine, int64_t maxTopLine)
{
    topLine = std::clamp<int64_t>(topLine, 0, std::max<int64_t>(0, maxTopLine));
    if (maxTopLine <= kScrollRange)
        return static_cast<int>(topLine);
    // Multiplied in floating point, since the product of a large line number and the range could
    // overflow 64 bits.
    return static_cast<int>(static_cast<long double>(topLine) * kScrollRange / maxTopLine);
}

int64_t TopLineOf(int scrollPosition, int64_t maxTopLine)
{
    if (maxTopLine <= 0)
        return 0;
    scrollPosition = std::clamp(scrollPosition, 0, kScrollRange);
    if (maxTopLine <= kScrollRange)
        return std::min<int64_t>(scrollPosition, maxTopLine);
    return std::llround(static_cast<long double>(scrollPosition) * maxTopLine / kScrollRange);
}

// ---- The view --------------------------------------------------------------------------------

CHexViewWindow::CHexViewWindow(HWND window) : m_window(window), m_editor(*this)
{
    // Both calls must be done before the first message is handled: the margin and tab stop come
    // from the first, and the line height and character widths that all the geometry divides by or
    // adds up come from the second.
    MakeDumpFont();
    UseFont(nullptr);
}

// Only the dump's font is deleted here. The font given by WM_SETFONT belongs to whoever sent it.
CHexViewWindow::~CHexViewWindow()
{
    ReleaseAccessible();
    if (m_dumpFont)
        DeleteObject(m_dumpFont);
}

void CHexViewWindow::MakeDumpFont()
{
    const int dpi = DpiOf(m_window);
    // A negative height asks for the height of the characters themselves, without the internal
    // leading. At 144 dots an inch the 14 pixels become 21, the margin 6 and the tab stop 120. If
    // no font can be made, ShowHexDump falls back to the page's font.
    m_dumpFont = CreateFontW(-MulDiv(kDumpPixels, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             FIXED_PITCH | FF_MODERN, kDumpFace);
    m_margin = MulDiv(kMarginPixels, dpi, 96);
    m_tabStop = MulDiv(kTabStopPixels, dpi, 96);
}

// Takes on a font and measures it again; null stands for the system font. It neither owns the font
// nor repaints or sets the scroll bars, so callers do that afterwards, when the new line height is
// known.
void CHexViewWindow::UseFont(HFONT font)
{
    m_font = font;
    HDC dc = GetDC(m_window);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // At least 1 even if the metrics could not be read, because VisibleLines and PositionAtPoint
    // divide by it.
    m_lineHeight = std::max<int>(1, metrics.tmHeight);
    m_ascent = metrics.tmAscent;
    // Widths are kept for the first 256 character codes only; CharWidth gives every other
    // character the width of a W. If the table cannot be read, all characters get the average
    // width, so drawing and measuring still agree.
    INT widths[256] = {};
    if (GetCharWidth32W(dc, 0, 255, widths))
        std::copy(std::begin(widths), std::end(widths), m_widths.begin());
    else
        m_widths.fill(std::max<int>(1, metrics.tmAveCharWidth));
    SelectObject(dc, old);
    ReleaseDC(m_window, dc);
    if (m_focused) { // the caret takes the new line height
        DestroyCaret();
        // The caret is 1 pixel wide for a margin of 4 and 2 for a margin of 8. A new caret starts
        // hidden, hence the ShowCaret after it has been placed.
        CreateCaret(m_window, nullptr, std::max(1, m_margin / 4), m_lineHeight);
        PlaceCaret();
        ShowCaret(m_window);
    }
}

void CHexViewWindow::ShowHexDump(const uint8_t* data, uint32_t count)
{
    if (!data || count == 0)
        return;
    // The model refuses or fails before it changes anything: the view stays as it was.
    if (!m_editor.ShowHexDump(data, count))
        return;
    // From here on WM_SETFONT only stores the page's font and no longer switches to it.
    m_dumpShown = true;
    // The font comes before the scroll bars, which are measured with its widths and line height.
    // The old content width is dropped for the same reason: it was taken from the former text,
    // perhaps in another font.
    UseFont(m_dumpFont ? m_dumpFont : m_pageFont);
    m_topLine = 0;
    m_xOffset = 0;
    m_contentWidth = 0;
    UpdateScrollBars();
    InvalidateRect(m_window, nullptr, FALSE);
    PlaceCaret();
    NotifyText();
    NotifyCaret();
}

// ---- Geometry --------------------------------------------------------------------------------

int CHexViewWindow::CharWidth(char16_t c) const
{
    return m_widths[c < 256 ? c : u'W'];
}

// Pixels from the text's left edge to the given column, without margin or scroll offset; a column
// past the end counts as the end. A tab always moves on to a later stop: with stops every 80
// pixels, x = 30 goes to 80, and x = 80 goes to 160. ColumnAtX and DrawLine must use the same
// rule, or the caret and the clicks would part from the drawn text.
int CHexViewWindow::ColumnX(const std::u16string& line, int64_t column) const
{
    int x = 0;
    column = std::min<int64_t>(column, static_cast<int64_t>(line.size()));
    for (int64_t i = 0; i < column; ++i)
        x = line[i] == u'\t' ? (x / m_tabStop + 1) * m_tabStop : x + CharWidth(line[i]);
    return x;
}

int64_t CHexViewWindow::ColumnAtX(const std::u16string& line, int x) const
{
    int left = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const int right =
            line[i] == u'\t' ? (left / m_tabStop + 1) * m_tabStop : left + CharWidth(line[i]);
        // The nearer edge of the character wins, and the left one on a tie. For a character from
        // 10 to 18, x = 14 gives the column before it and x = 15 the one after. An x left of the
        // text gives column 0.
        if (x < right)
            return static_cast<int64_t>(x - left <= right - x ? i : i + 1);
        left = right;
    }
    return static_cast<int64_t>(line.size());
}

// Whole lines only: a client height of 200 with a margin of 4 and lines of 16 gives 12. Never less
// than 1, so that paging moves and the scroll bar has a page even in a tiny window.
int CHexViewWindow::VisibleLines() const
{
    RECT client{};
    GetClientRect(m_window, &client);
    return std::max(1, static_cast<int>((client.bottom - 2 * m_margin) / m_lineHeight));
}

RECT CHexViewWindow::CharacterRect(Position position) const
{
    const std::u16string text = Model().LineText(position.line);
    const int x = ColumnX(text, position.column);
    // At the end of a line there is no character to measure, so the cell is one space wide.
    const int right = position.column < static_cast<int64_t>(text.size())
                          ? ColumnX(text, position.column + 1)
                          : x + CharWidth(u' ');
    const int64_t top = m_margin + (position.line - m_topLine) * m_lineHeight;
    // A line far from the visible ones can lie billions of pixels away. The limit keeps the value,
    // and the sums made with it, within an int, while still leaving it well off screen.
    const int clampedTop = static_cast<int>(std::clamp<int64_t>(top, -(1 << 28), 1 << 28));
    return RECT{m_margin - m_xOffset + x, clampedTop, m_margin - m_xOffset + right,
                clampedTop + m_lineHeight};
}

CHexViewWindow::Position CHexViewWindow::PositionAtPoint(POINT point) const
{
    // Rounded down, not toward zero, so that a point above the text gives a negative row: with a
    // margin of 4 and lines of 16, y = 2 gives row -1, where integer division would give 0. The
    // clamp below then keeps the line inside the text.
    const int64_t row =
        static_cast<int64_t>(std::floor(static_cast<double>(point.y - m_margin) / m_lineHeight));
    const int64_t line = std::clamp<int64_t>(m_topLine + row, 0, Model().LineCount() - 1);
    return {line, ColumnAtX(Model().LineText(line), point.x - m_margin + m_xOffset)};
}

// ---- Scrolling -------------------------------------------------------------------------------

void CHexViewWindow::UpdateScrollBars()
{
    const int visible = VisibleLines();
    const int64_t maxTop = std::max<int64_t>(0, Model().LineCount() - visible);
    // The top line is brought back into range here, so code that sets m_topLine directly, as
    // EnsureCaretVisible does, relies on this call. A taller window or a shorter text can also
    // leave the old value too large.
    m_topLine = std::clamp<int64_t>(m_topLine, 0, maxTop);

    // The widest line of those in sight and those seen before: lines are formatted on demand,
    // so the whole text is never measured.
    const int64_t last = std::min<int64_t>(Model().LineCount(), m_topLine + visible + 1);
    for (int64_t line = m_topLine; line < last; ++line) {
        const std::u16string text = Model().LineText(line);
        m_contentWidth = std::max(m_contentWidth, ColumnX(text, static_cast<int64_t>(text.size())));
    }
    const std::u16string caretLine = Model().LineText(Model().Caret().line);
    m_contentWidth =
        std::max(m_contentWidth, ColumnX(caretLine, static_cast<int64_t>(caretLine.size())));

    RECT client{};
    GetClientRect(m_window, &client);
    const LONG style = GetWindowLongW(m_window, GWL_STYLE);
    if (style & WS_VSCROLL) {
        // The last flag greys out a bar that has nothing to scroll instead of hiding it, so the
        // client area keeps its size while it is being measured.
        SCROLLINFO bar{sizeof bar, SIF_ALL | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
        if (maxTop <= kScrollRange) {
            // The system lets the thumb go no further than nMax - nPage + 1, which is maxTop here.
            // With 100 lines and 20 visible, maxTop is 80, nMax 99 and the page 20, so the last
            // position is 80.
            bar.nMax = static_cast<int>(maxTop) + visible - 1;
            bar.nPage = static_cast<UINT>(visible);
        } else {
            // The page shrinks in the same proportion as the positions, but not below 1, as a page
            // of 0 would lose the proportional thumb. The last position is then kScrollRange.
            const int page = static_cast<int>(std::max<int64_t>(
                1,
                static_cast<int64_t>(static_cast<long double>(visible) * kScrollRange / maxTop)));
            bar.nMax = kScrollRange + page - 1;
            bar.nPage = static_cast<UINT>(page);
        }
        bar.nPos = ScrollPositionOf(m_topLine, maxTop);
        SetScrollBar(SB_VERT, bar, m_verticalBar);
    }
    const int width = std::max<int>(1, client.right - 2 * m_margin);
    if (style & WS_HSCROLL) {
        SCROLLINFO bar{sizeof bar, SIF_ALL | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
        bar.nMax = m_contentWidth + m_widths[' '];
        bar.nPage = static_cast<UINT>(width);
        bar.nPos = m_xOffset;
        SetScrollBar(SB_HORZ, bar, m_horizontalBar);
    }
}

// The shown argument is the bar as last set, kept between calls. Its cbSize tells whether it was
// ever set, so the first call goes through even if all the values are zero.
void CHexViewWindow::SetScrollBar(int which, const SCROLLINFO& bar, SCROLLINFO& shown)
{
    // Setting a scroll bar redraws it, which costs more than a keystroke's whole edit: only
    // what changed is set.
    if (bar.nMin == shown.nMin && bar.nMax == shown.nMax && bar.nPage == shown.nPage &&
        bar.nPos == shown.nPos && shown.cbSize)
        return;
    SetScrollInfo(m_window, which, &bar, TRUE);
    shown = bar;
}

// The scrolling requests and the wheel go through here, and may ask for lines beyond either end:
// the clamp turns those into the nearest valid top line. When nothing changes there is no repaint.
void CHexViewWindow::ScrollToLine(int64_t line)
{
    const int64_t maxTop = std::max<int64_t>(0, Model().LineCount() - VisibleLines());
    line = std::clamp<int64_t>(line, 0, maxTop);
    if (line == m_topLine)
        return;
    m_topLine = line;
    UpdateScrollBars();
    InvalidateRect(m_window, nullptr, FALSE);
    // The caret belongs to the window, not the text, so it must be moved along with the scrolled
    // lines.
    PlaceCaret();
}

// Only the left end is bounded here. The requests that move right limit their target to maxX
// first.
void CHexViewWindow::SetXOffset(int x)
{
    x = std::max(0, x);
    if (x == m_xOffset)
        return;
    m_xOffset = x;
    UpdateScrollBars();
    InvalidateRect(m_window, nullptr, FALSE);
    PlaceCaret();
}

void CHexViewWindow::ScrollVertically(int request)
{
    const int visible = VisibleLines();
    const int64_t maxTop = std::max<int64_t>(0, Model().LineCount() - visible);
    switch (request) {
    case SB_LINEUP:
        ScrollToLine(m_topLine - 1);
        break;
    case SB_LINEDOWN:
        ScrollToLine(m_topLine + 1);
        break;
    case SB_PAGEUP:
        ScrollToLine(m_topLine - visible);
        break;
    case SB_PAGEDOWN:
        ScrollToLine(m_topLine + visible);
        break;
    case SB_TOP:
        ScrollToLine(0);
        break;
    case SB_BOTTOM:
        ScrollToLine(maxTop);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The 32-bit tracking position, not the message's 16 bits.
        SCROLLINFO bar{sizeof bar, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(m_window, SB_VERT, &bar);
        ScrollToLine(TopLineOf(bar.nTrackPos, maxTop));
        break;
    }
    default:
        break;
    }
}

// The furthest offset leaves one space free after the widest line measured so far, which gives the
// caret room at that line's end. If everything fits, maxX is 0.
void CHexViewWindow::ScrollHorizontally(int request)
{
    RECT client{};
    GetClientRect(m_window, &client);
    const int width = std::max<int>(1, client.right - 2 * m_margin);
    const int maxX = std::max(0, m_contentWidth + m_widths[' '] - width);
    switch (request) {
    case SB_LINELEFT:
        SetXOffset(m_xOffset - m_widths[' ']);
        break;
    case SB_LINERIGHT:
        SetXOffset(std::min(maxX, m_xOffset + m_widths[' ']));
        break;
    case SB_PAGELEFT:
        SetXOffset(m_xOffset - width);
        break;
    case SB_PAGERIGHT:
        SetXOffset(std::min(maxX, m_xOffset + width));
        break;
    case SB_LEFT:
        SetXOffset(0);
        break;
    case SB_RIGHT:
        SetXOffset(maxX);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO bar{sizeof bar, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(m_window, SB_HORZ, &bar);
        SetXOffset(std::min(maxX, bar.nTrackPos));
        break;
    }
    default:
        break;
    }
}

void CHexViewWindow::EnsureCaretVisible()
{
    const Position caret = Model().Caret();
    const int visible = VisibleLines();
    if (caret.line < m_topLine)
        m_topLine = caret.line;
    else if (caret.line >= m_topLine + visible)
        m_topLine = caret.line - visible + 1;

    RECT client{};
    GetClientRect(m_window, &client);
    const int width = std::max<int>(1, client.right - 2 * m_margin);
    const int x = ColumnX(Model().LineText(caret.line), caret.column);
    if (x < m_xOffset)
        m_xOffset = x;
    else if (x > m_xOffset + width - 1)
        m_xOffset = x - width + 1;
    UpdateScrollBars();
    InvalidateRect(m_window, nullptr, FALSE);
    PlaceCaret();
}

void CHexViewWindow::PlaceCaret()
{
    // The caret is shared by all windows of the thread's message queue, so it may be moved only
    // while this window has the focus.
    if (!m_focused)
        return;
    const RECT cell = CharacterRect(Model().Caret());
    SetCaretPos(cell.left, cell.top);
}

// ---- Painting --------------------------------------------------------------------------------

void CHexViewWindow::DrawLine(HDC dc, const std::u16string& text, int left, int top) const
{
    // Each run between tabs on its own, the tab advancing to the next stop; the advances given
    // are the ones the caret and the mouse measure with.
    std::vector<INT> advances;
    int x = 0;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the final run is drawn as well. With
    // characters 8 wide and stops every 80, "ab", a tab and "c" draw "ab" at 0 and "c" at 80.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\t')
            continue;
        if (i > start) {
            advances.clear();
            int width = 0;
            for (std::size_t j = start; j < i; ++j) {
                advances.push_back(CharWidth(text[j]));
                width += advances.back();
            }
            ExtTextOutW(dc, left + x, top, 0, nullptr,
                        reinterpret_cast<const wchar_t*>(text.data() + start),
                        static_cast<UINT>(i - start), advances.data());
            x += width;
        }
        if (i < text.size())
            x = (x / m_tabStop + 1) * m_tabStop;
        start = i + 1;
    }
}

// Draws what WM_PAINT and WM_PRINTCLIENT ask for. The bitmap covers the whole client area, so
// coordinates are the same on it and on the target, but only the lines touching the given area are
// drawn and only that area is copied.
void CHexViewWindow::Paint(HDC target, const RECT& area)
{
    RECT client{};
    GetClientRect(m_window, &client);
    const int width = std::max<int>(1, client.right);
    const int height = std::max<int>(1, client.bottom);
    // Drawn off screen and put on in one go, so that scrolling does not flicker.
    HDC dc = CreateCompatibleDC(target);
    // Made to match the target, not the new memory context, which starts out monochrome.
    HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, m_font ? m_font : GetStockObject(SYSTEM_FONT));
    const bool enabled = IsWindowEnabled(m_window);
    FillRect(dc, &client, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);

    const int left = m_margin - m_xOffset;
    // The anchor may lie after the caret when the selection was made backwards, so the two are put
    // in order first.
    const Position from = std::min(Model().Anchor(), Model().Caret());
    const Position to = std::max(Model().Anchor(), Model().Caret());
    for (int64_t line = m_topLine; line < Model().LineCount(); ++line) {
        const int64_t top = m_margin + (line - m_topLine) * m_lineHeight;
        if (top > area.bottom || top > client.bottom)
            break;
        if (top + m_lineHeight < area.top)
            continue;
        const int y = static_cast<int>(top);
        const std::u16string text = Model().LineText(line);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        DrawLine(dc, text, left, y);
        // A selected line is drawn twice: whole in the normal colour, then again over the
        // highlight, clipped to the selected part. Drawing from the line's start both times keeps
        // each character in its place. An empty line within the selection still shows a highlight
        // one space wide.
        if (from != to && line >= from.line && line <= to.line) {
            const int x0 = ColumnX(text, line == from.line ? from.column : 0);
            int x1 = ColumnX(text, line == to.line ? to.column : static_cast<int64_t>(text.size()));
            if (line != to.line) // the line end is selected too
                x1 += CharWidth(u' ');
            RECT selected{left + x0, y, left + x1, y + m_lineHeight};
            FillRect(dc, &selected, GetSysColorBrush(COLOR_HIGHLIGHT));
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, selected.left, selected.top, selected.right, selected.bottom);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            DrawLine(dc, text, left, y);
            RestoreDC(dc, saved);
        }
    }
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dc,
           area.left, area.top, SRCCOPY);
    SelectObject(dc, oldFont);
    // The bitmap must be out of the context before it is deleted, as an object still selected
    // cannot be.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

LRESULT CHexViewWindow::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tested ahead of the switch because the message number comes from a call, not a constant.
    if (message == ReaderCallMessage()) {
        RunReaderCalls();
        return 0;
    }
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The window's title at creation is the first text, as with an edit box. A value that is a
        // resource number in place of a pointer must not be read as a string.
        if (create->lpszName && !IS_INTRESOURCE(create->lpszName) && *create->lpszName) {
            const std::wstring_view text(create->lpszName);
            Model().Replace({}, Model().EndPosition(),
                            {reinterpret_cast<const char16_t*>(text.data()), text.size()}, false);
        }
        UpdateScrollBars();
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(m_window, &paint);
        Paint(dc, paint.rcPaint);
        EndPaint(m_window, &paint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT client{};
        GetClientRect(m_window, &client);
        Paint(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reported as erased, because Paint fills the background itself; erasing first would bring
        // flicker back.
        return 1;
    case WM_SIZE:
        UpdateScrollBars();
        InvalidateRect(m_window, nullptr, FALSE);
        PlaceCaret();
        return 0;
    case WM_VSCROLL:
        ScrollVertically(LOWORD(wParam));
        return 0;
    case WM_HSCROLL:
        ScrollHorizontally(LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        if (lines == WHEEL_PAGESCROLL)
            ScrollToLine(m_topLine - static_cast<int64_t>(notches) * VisibleLines());
        else
            ScrollToLine(m_topLine - static_cast<int64_t>(notches) * lines);
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(m_window, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        // Set before PlaceCaret, which does nothing without it.
        m_focused = true;
        CreateCaret(m_window, nullptr, std::max(1, m_margin / 4), m_lineHeight);
        PlaceCaret();
        ShowCaret(m_window);
        NotifyCaret();
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        m_editor.EndDrag();
        DestroyCaret();
        return 0;
    case WM_SETFONT:
        // The dialog's font shows until the first dump; from then on, the dump's.
        m_pageFont = reinterpret_cast<HFONT>(wParam);
        if (!m_dumpShown)
            UseFont(m_pageFont);
        UpdateScrollBars();
        if (LOWORD(lParam))
            InvalidateRect(m_window, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_GETTEXT:
        return GetText(wParam, reinterpret_cast<wchar_t*>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(Model().CharacterCount());
    // A null text empties the view. The caret and both scroll offsets go back to the start before
    // EditsChanged, which scrolls the caret into view, tells the screen readers and sends the
    // parent EN_CHANGE.
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        const std::wstring_view view = text ? std::wstring_view(text) : std::wstring_view();
        CHexModel& model = Model();
        model.SetSelection({}, model.EndPosition());
        model.Replace({}, model.EndPosition(),
                      {reinterpret_cast<const char16_t*>(view.data()), view.size()}, false);
        model.MoveCaret({}, false);
        m_editor.ForgetColumn();
        m_topLine = 0;
        m_xOffset = 0;
        EditsChanged();
        return TRUE;
    }
    case WM_GETDLGCODE:
        // As a multi-line edit box in a dialog, except that Tab and Enter stay the dialog's:
        // Tab moves on, Enter reaches the default button.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
    case EM_GETSEL:
        return GetSelection(reinterpret_cast<DWORD*>(wParam), reinterpret_cast<DWORD*>(lParam));
    case EM_SETSEL:
        // The cast to int keeps the -1 that callers pass: a negative start removes the selection,
        // and a negative end means the end of the text.
        SetSelectionOffsets(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(Model().LineCount());
    case EM_GETFIRSTVISIBLELINE:
        return static_cast<LRESULT>(m_topLine);
    case EM_CANUNDO:
        return Model().CanUndo();
    case EM_UNDO:
    case WM_UNDO: {
        return m_editor.Undo();
    }
    case WM_COPY:
        m_editor.Copy();
        return 0;
    case WM_RENDERFORMAT:
        // The program that asks for the text already has the clipboard open, so it is not opened
        // here, unlike in the case below.
        if (wParam == CF_UNICODETEXT)
            RenderCopied();
        return 0;
    case WM_RENDERALLFORMATS:
        // The window goes while the clipboard still waits for its text: it is given now, unless
        // someone else has taken the clipboard meanwhile.
        if (OpenClipboard(m_window)) {
            if (GetClipboardOwner() == m_window)
                RenderCopied();
            CloseClipboard();
        }
        return 0;
    case WM_DESTROYCLIPBOARD:
        // CopyToClipboard empties the clipboard before it stores its new text, because this
        // message arrives during that call and would otherwise wipe it. Assigning a new string
        // lets go of the memory too.
        m_copied = std::u16string();
        return 0;
    case WM_CUT:
        m_editor.Cut();
        return 0;
    case WM_PASTE:
        m_editor.Paste();
        return 0;
    case WM_CLEAR:
        m_editor.DeleteSelection();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Keys the view does not use go on to the system, which needs them for menus and Alt
        // combinations.
        if (KeyDown(wParam))
            return 0;
        break;
    case WM_CHAR:
        Character(static_cast<wchar_t>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        MouseDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, wParam & MK_SHIFT);
        return 0;
    case WM_MOUSEMOVE:
        MouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        if (m_editor.Dragging()) {
            // ReleaseCapture sends WM_CAPTURECHANGED before it returns, so EndDrag runs a second
            // time there. That case also ends a drag when another window takes the capture.
            m_editor.EndDrag();
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        m_editor.EndDrag();
        return 0;
    case WM_LBUTTONDBLCLK:
        DoubleClick({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_CONTEXTMENU:
        ContextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_GETOBJECT:
        return AccessibleObject(wParam, lParam);
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

} // namespace views::win32
