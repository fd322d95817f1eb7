#pragma once

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QTabBar>
#include <QWidget>

#include "app/MainWindow.h"

namespace app {

// The platform's tab look with less room beside each caption.
class CCompactTabStyle final : public QProxyStyle {
public:
    static constexpr int kTrim = 6;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
};

// The main window on Qt: the tab control of its template (a strip over the pages' area, drawn
// as a tab widget's frame) and the About item, in the context menu of the window background and
// the strip, for want of a window menu of our own.
class CMainWindowPort final : public QWidget, public IMainWindowPort {
    Q_OBJECT

public:
    explicit CMainWindowPort(CMERAKOAppDlg& window);
    ~CMainWindowPort() override;

    void InitWindow(std::u16string_view title, std::u16string_view aboutItem) override;
    void InsertItem(int index, std::u16string_view caption) override;
    ui::WindowHandle PageParent() const override;
    void PlacePages(std::span<const std::unique_ptr<pages::CPageForm>> pages, int current) override;
    void ShowPage(pages::CPageForm& page, bool shown) override;
    void SetCurSel(int index) override;
    void Click(ui::CDialogBase& page, int id) override;
    bool SavePicture(const std::filesystem::path& folder, const std::string& stem) override;

    QTabBar* TabBar() const { return m_tabBar; }
    QAction* AboutAction() const { return m_aboutAction; }
    // The rectangle of a tab item, in this control's coordinates.
    QRect ItemRect(int index) const;
    // The page step of a key press (CMERAKOAppDlg::PageStep).
    static int PageStep(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutPages();

    CMERAKOAppDlg& m_window;
    QIcon m_icon;
    CCompactTabStyle m_tabStyle;
    QTabBar* m_tabBar;
    QAction* m_aboutAction = nullptr;
    std::span<const std::unique_ptr<pages::CPageForm>> m_pages;
};

} // namespace app
