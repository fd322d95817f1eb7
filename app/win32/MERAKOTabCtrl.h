#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "app/PageTable.h"
#include "core/DeviceLink.h"
#include "pages/PageForm.h"
#include "ui/win32/Win32Dialog.h"

namespace app {

// The main window's tab control (a SysTabControl32, control 1000 of the main template): owns
// the twelve pages, makes them child dialogs of itself in its display area, and shows the page
// of the selected tab.
class CMERAKOTabCtrl final {
public:
    static constexpr int kMaxPages = app::kMaxPages;

    explicit CMERAKOTabCtrl(core::IDeviceLink& link);
    ~CMERAKOTabCtrl();
    CMERAKOTabCtrl(const CMERAKOTabCtrl&) = delete;
    CMERAKOTabCtrl& operator=(const CMERAKOTabCtrl&) = delete;

    // Takes the control the main window's template made: a tab stop, and watched so that the
    // page follows a selection made without a notification (by accessibility tools).
    void Attach(HWND window);
    HWND Handle() const { return m_hwnd; }

    void InsertItem(int index, std::u16string_view caption);
    // Creates the page windows, shows the first page and places every page in the display area.
    void CreatePages();

    int PageCount() const { return m_pageCount; }
    int CurrentPage() const { return m_currentPage; }
    pages::CPageForm* Page(int index) const;
    // Where the pages lie: the display area under the tabs, in this control's client pixels.
    RECT DisplayArea() const;

    // TCN_SELCHANGE: the selected tab's page replaces the one shown and takes the focus.
    void OnSelChange();
    // Selects a tab as a click on it does: the selection, then its notification to the owner.
    void Select(int index);
    // Ctrl+Tab, Ctrl+PgDn (step 1) and Ctrl+Shift+Tab, Ctrl+PgUp (step -1): the next or previous
    // page, round the end.
    void Step(int step);
    // The keys above in a key message; true when it was one of them.
    bool OnKey(const MSG& msg);

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);

    HWND m_hwnd = nullptr;
    std::array<std::unique_ptr<pages::CPageForm>, kMaxPages> m_pages;
    int m_currentPage = 0;
    int m_pageCount = 0;
};

} // namespace app
