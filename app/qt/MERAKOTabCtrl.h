#pragma once

#include <QKeyEvent>
#include <QProxyStyle>
#include <QString>
#include <QTabBar>
#include <QWidget>
#include <array>
#include <memory>

#include "app/PageTable.h"
#include "core/DeviceLink.h"
#include "pages/PageForm.h"

namespace app {

// The platform's tab look with less room beside each caption.
class CCompactTabStyle final : public QProxyStyle {
public:
    static constexpr int kTrim = 6;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
};

// The main window's tab control: owns the twelve pages, lays them out under the tab strip, and
// shows the page of the selected tab.
class CMERAKOTabCtrl final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxPages = app::kMaxPages;

    explicit CMERAKOTabCtrl(core::IDeviceLink& link);
    ~CMERAKOTabCtrl() override;

    void InsertItem(int index, const QString& caption);
    // Creates the page windows, shows the first page and places every page under the tabs.
    void CreatePages();

    int PageCount() const { return m_pageCount; }
    int CurrentPage() const { return m_currentPage; }
    pages::CPageForm* Page(int index) const;
    QTabBar* TabBar() const { return m_tabBar; }
    // The rectangle of a tab item, in this control's coordinates.
    QRect ItemRect(int index) const;
    // The next (1) or previous (-1) page, round the end.
    void Step(int step);
    // Ctrl+Tab and Ctrl+PgDn: 1; Ctrl+Shift+Tab and Ctrl+PgUp: -1; any other key: 0.
    static int PageStep(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSelectionChanged(int index);
    void LayoutPages();

    CCompactTabStyle m_tabStyle;
    QTabBar* m_tabBar;
    std::array<std::unique_ptr<pages::CPageForm>, kMaxPages> m_pages;
    int m_currentPage = 0;
    int m_pageCount = 0;
};

} // namespace app
