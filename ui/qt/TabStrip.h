#pragma once

#include <QKeyEvent>
#include <QProxyStyle>
#include <QTabBar>
#include <QWidget>
#include <vector>

#include "ui/TabStrip.h"

namespace ui::qt {

// The platform's tab look with less room beside each caption.
class CCompactTabStyle final : public QProxyStyle {
public:
    static constexpr int kTrim = 6;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
};

// The tab strip on Qt: the widget the template's tab control becomes, a bar of tabs over the
// children's area, drawn as a tab widget's frame.
class CTabStrip final : public QWidget, public ITabStrip {
public:
    CTabStrip(CDialogBase& dialog, int id, TabStripEvents events);
    ~CTabStrip() override;

    void InsertItem(int index, std::u16string_view caption) override;
    WindowHandle Area() const override;
    void PlaceChildren(std::span<CDialogBase* const> children, int current) override;
    void ShowChild(CDialogBase& child, bool shown) override;
    void SetCurSel(int index) override;

    QTabBar* TabBar() const { return m_tabBar; }
    // The rectangle of a tab item, in this control's coordinates.
    QRect ItemRect(int index) const;
    // The step of a key press (TabStripEvents::keyStep).
    int KeyStep(const QKeyEvent& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutChildren();

    TabStripEvents m_events;
    CCompactTabStyle m_tabStyle;
    QTabBar* m_tabBar;
    std::vector<CDialogBase*> m_children;
};

} // namespace ui::qt
