/*
 * Builds one page per page table entry, gives each a tab and keeps one of them shown. The
 * constructor makes the page objects, and OnInitDialog later creates their windows and starts on
 * the first. From then on clicks, keys and Select all end in OnSelChange, which swaps the pages.
 * The same index serves the page table, the strip and m_pages.
 */
#include "app/MainWindow.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "core/TypedText.h"
#include "res/Strings.h"

namespace app {

CMERAKOAppDlg::CMERAKOAppDlg(core::IDeviceLink& link, LinkInfo linkInfo)
    : ui::CDialogBase(kMainTemplate), m_port(MakeMainWindowPort(*this)),
      m_linkInfo(std::move(linkInfo))
{
    // No bounds check is needed: PageTable.cpp asserts at compile time that the table fits
    // kMaxPages.
    for (const CPageEntry& entry : PageTable())
        m_pages[m_pageCount++] = entry.make(link);
}

CMERAKOAppDlg::~CMERAKOAppDlg() = default;

bool CMERAKOAppDlg::OnInitDialog()
{
    ui::CDialogBase::OnInitDialog();
    m_port->InitWindow(MainWindowTitle(m_linkInfo), res::LoadString(res::kIdsAboutBox));
    int index = 0;
    for (const CPageEntry& page : PageTable())
        m_port->Strip().InsertItem(index++, core::FromUtf8(page.caption));
    m_currentPage = 0;
    std::vector<ui::CDialogBase*> pages;
    for (int i = 0; i < m_pageCount; ++i) {
        m_pages[i]->Create(m_port->Strip().Area());
        pages.push_back(m_pages[i].get());
    }
    m_port->Strip().PlaceChildren(pages, m_currentPage);
    m_pages[m_currentPage]->FocusFirstControl();
    // The focus is in the first page already.
    return false;
}

void CMERAKOAppDlg::OnSysCommand(unsigned id)
{
    app::OnSysCommand(*this, m_linkInfo, id);
}

pages::CPageForm* CMERAKOAppDlg::Page(int index) const
{
    return index >= 0 && index < m_pageCount ? m_pages[index].get() : nullptr;
}

void CMERAKOAppDlg::Select(int index)
{
    if (index < 0 || index >= m_pageCount)
        return;
    m_port->Strip().SetCurSel(index);
    // If SetCurSel has already reported the change, index equals m_currentPage and this call
    // returns at once.
    OnSelChange(index); // in case the strip already showed it selected
}

void CMERAKOAppDlg::Step(int step)
{
    // Adding m_pageCount keeps the remainder from going negative: with 12 pages, -1 from page 0
    // gives 11, and 1 from page 11 gives 0.
    if (m_pageCount > 0)
        Select((m_currentPage + step + m_pageCount) % m_pageCount);
}

int CMERAKOAppDlg::PageStep(PageKey key, bool control, bool shift, bool otherModifier)
{
    if (!control || otherModifier)
        return 0;
    switch (key) {
    case PageKey::Tab:
        return shift ? -1 : 1;
    case PageKey::PageDown:
        return shift ? 0 : 1;
    case PageKey::PageUp:
        return shift ? 0 : -1;
    default:
        return 0;
    }
}

void CMERAKOAppDlg::OnSelChange(int index)
{
    if (index == m_currentPage || index < 0 || index >= m_pageCount)
        return;
    // The old page is hidden before m_currentPage moves, as the index is what finds it.
    m_port->Strip().ShowChild(*m_pages[m_currentPage], false);
    m_currentPage = index;
    m_port->Strip().ShowChild(*m_pages[m_currentPage], true);
    m_pages[m_currentPage]->FocusFirstControl();
}

ui::TabStripEvents CMERAKOAppDlg::StripEvents()
{
    return {
        .selChange = [this](int index) { OnSelChange(index); },
        .keyStep = &PageStep,
        .step = [this](int step) { Step(step); },
    };
}

void CMERAKOAppDlg::OnShown()
{
    // The first call sets m_shown even with no callback, so an onShown assigned later never runs.
    if (std::exchange(m_shown, true) || !onShown)
        return;
    RunHandler(onShown);
}

std::string ScreenshotStem(int index, std::string_view caption)
{
    char number[16];
    std::snprintf(number, sizeof number, "%02d-", index);
    std::string name = number;
    const std::size_t start = name.size();
    bool dash = false;
    // For index 5 and "I2S (Audio)" the result is "05-i2s-audio": the space and bracket leave one
    // pending dash, and the closing bracket's dash is never written.
    for (const char c : caption) {
        const bool digit = c >= '0' && c <= '9';
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        if (digit || upper || lower) {
            if (dash)
                name += '-';
            dash = false;
            name += static_cast<char>(upper ? c - 'A' + 'a' : c);
        } else if (name.size() > start) {
            dash = true; // written only if a letter or digit follows
        }
    }
    return name;
}

bool CMERAKOAppDlg::TakeScreenshots(const std::filesystem::path& folder)
{
    bool all = true;
    int index = 0;
    for (const CPageEntry& page : PageTable()) {
        Select(index);
        if (page.screenshotButton != ui::kNoId)
            m_port->Click(*m_pages[index], page.screenshotButton);
        // A failed picture does not end the loop; the remaining pages are still tried.
        if (!m_port->SavePicture(folder, ScreenshotStem(index, page.caption)))
            all = false;
        ++index;
    }
    std::fflush(stdout);
    return all;
}

} // namespace app
