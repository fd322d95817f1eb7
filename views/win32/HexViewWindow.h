#pragma once

// The Win32 data view's inside, shared by its painting, its input and its screen reader side.
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "ui/DataView.h"
#include "views/HexEditor.h"
#include "views/HexModel.h"

struct IRawElementProviderSimple;
struct IAccessible;

namespace views::win32 {

// The scroll bar takes 32-bit positions; the view counts lines in 64 bits. Up to kScrollRange
// lines a position is a line, beyond it positions are spread evenly over the lines.
constexpr int kScrollRange = 1 << 30;
int ScrollPositionOf(int64_t topLine, int64_t maxTopLine);
int64_t TopLineOf(int scrollPosition, int64_t maxTopLine);

// Up to this many characters the view's whole text goes with the MSAA value; beyond it a
// screen reader reads ranges through UI Automation's text pattern.
constexpr int64_t kWholeTextLimit = int64_t{1} << 20;

// The context menu's entries carry the messages that do what they say, as an edit box's do.
enum MenuCommand : UINT {
    kMenuUndo = WM_UNDO,
    kMenuCut = WM_CUT,
    kMenuCopy = WM_COPY,
    kMenuPaste = WM_PASTE,
    kMenuDelete = WM_CLEAR,
    kMenuSelectAll = EM_SETSEL,
};

class CHexViewWindow final : public ui::IDataView, private IHexEditorHost {
public:
    using Position = CHexModel::Position;

    explicit CHexViewWindow(HWND window);
    ~CHexViewWindow() override;
    CHexViewWindow(const CHexViewWindow&) = delete;
    CHexViewWindow& operator=(const CHexViewWindow&) = delete;

    // ui::IDataView
    void ShowHexDump(const uint8_t* data, uint32_t count) override;
    std::u16string Text() const override { return Model().Text(); }

    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);

    HWND Window() const { return m_window; }
    const CHexModel& Model() const { return m_editor.Model(); }
    CHexModel& Model() { return m_editor.Model(); }
    // The moves and edits, each followed by what the screen and screen readers must learn.
    CHexEditor& Editor() { return m_editor; }
    const CHexEditor& Editor() const { return m_editor; }

    // The context menu with the entries that apply enabled; the caller destroys it.
    HMENU CreateContextMenu() const;

    // The screen reader's objects, as WM_GETOBJECT hands them out (with a reference for the
    // caller): the UI Automation element with its text and value patterns, and the MSAA object.
    IRawElementProviderSimple* AutomationProvider();
    IAccessible* MsaaObject();
    // The name a screen reader gives the view: its label's text, the label being the static
    // control before it, as for an edit box.
    std::u16string AccessibleName() const;

    // Geometry in client coordinates.
    int64_t FirstVisibleLine() const { return m_topLine; }
    void ScrollToLine(int64_t line);
    int VisibleLines() const;
    int LineHeight() const { return m_lineHeight; }
    RECT CharacterRect(Position position) const;
    Position PositionAtPoint(POINT point) const;

private:
    // IHexEditorHost (HexViewEditing.cpp): the editor's view of the window.
    int PageLines() const override { return VisibleLines(); }
    int64_t TopLine() const override { return m_topLine; }
    void ScrollTopTo(int64_t line) override { ScrollToLine(line); }
    double XOf(int64_t line, int64_t column) const override;
    int64_t ColumnNearX(int64_t line, double x) const override;
    void CaretMoved(bool intoView) override;
    void AboutToEdit(int64_t, int64_t, bool) override {}
    void Edited(int64_t offset, int64_t removed, std::u16string_view inserted, bool whole) override;
    bool CopyToClipboard(int64_t start, int64_t end) override;
    std::u16string ClipboardText() override;
    bool CanPaste() const override;

    // HexView.cpp: painting, scrolling, fonts.
    void Paint(HDC dc, const RECT& area);
    void DrawLine(HDC dc, const std::u16string& text, int left, int top) const;
    int ColumnX(const std::u16string& line, int64_t column) const;
    int64_t ColumnAtX(const std::u16string& line, int x) const;
    int CharWidth(char16_t c) const;
    void UseFont(HFONT font);
    void MakeDumpFont();
    void UpdateScrollBars();
    void SetScrollBar(int which, const SCROLLINFO& bar, SCROLLINFO& shown);
    void ScrollVertically(int request);
    void ScrollHorizontally(int request);
    void SetXOffset(int x);
    void EnsureCaretVisible();
    void PlaceCaret();

    // HexViewEditing.cpp: the clipboard and the text messages of an edit box.
    void EditsChanged();
    LRESULT GetText(WPARAM size, wchar_t* buffer) const;
    LRESULT GetSelection(DWORD* start, DWORD* end) const;
    void SetSelectionOffsets(int64_t start, int64_t end);

    // HexViewInput.cpp: keys, characters, the mouse and the context menu, for the editor.
    bool KeyDown(WPARAM key);
    void Character(wchar_t c);
    void MouseDown(POINT point, bool shift);
    void MouseMove(POINT point);
    void DoubleClick(POINT point);
    void ContextMenu(POINT screen);

    // HexViewAccessible.cpp: the screen reader's objects (AutomationElement.h, MsaaObject.h),
    // made on first demand.
    LRESULT AccessibleObject(WPARAM flags, LPARAM id);
    void RunReaderCalls(); // what readers on other threads handed to this one
    void ReleaseAccessible();
    void NotifyCaret() const;
    void NotifyText() const;

    // The clipboard asks for the copied text when someone pastes it (WM_RENDERFORMAT), or when
    // the window goes while it still owns it (WM_RENDERALLFORMATS).
    void RenderCopied() const;

    HWND m_window;
    CHexEditor m_editor;
    // The text of the last Copy, as it was then, until the clipboard has taken it or has been
    // given to someone else. Handing megabytes to the clipboard at once costs a second copy of
    // them (under Wine, a transfer to its server) that a paste may never ask for.
    std::u16string m_copied;

    HFONT m_dumpFont = nullptr; // ours, made for the window's DPI
    HFONT m_pageFont = nullptr; // the dialog's, until the first dump (not ours)
    HFONT m_font = nullptr;     // the one in use
    bool m_dumpShown = false;
    int m_lineHeight = 16;
    int m_ascent = 12;
    int m_tabStop = 80;
    int m_margin = 4;
    std::array<int, 256> m_widths{}; // of Latin-1, the characters of a dump

    int64_t m_topLine = 0;
    int m_xOffset = 0;          // how far the text is scrolled sideways, in pixels
    int m_contentWidth = 0;     // the widest line seen since the last dump
    SCROLLINFO m_verticalBar{}; // as last set
    SCROLLINFO m_horizontalBar{};
    bool m_focused = false;

    struct Accessible;
    Accessible* m_accessible = nullptr;
};

// The message by which a screen reader's call on another thread reaches the view's thread.
UINT ReaderCallMessage();

// The view of a window of the class, or nullptr.
CHexViewWindow* HexViewWindowOf(HWND window);

} // namespace views::win32
