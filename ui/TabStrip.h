#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "ui/Window.h"

namespace ui {

class CDialogBase;

// The keys a tab strip watches for wherever the focus is in its window.
enum class TabKey { Tab, PageDown, PageUp, Other };

// What a tab strip tells the dialog it lies in.
struct TabStripEvents {
    // The selection moved, however it was moved: mouse, keyboard, program or screen reader.
    std::function<void(int index)> selChange;
    // How many tabs a key moves by (such as 1 for Ctrl+Tab); 0 leaves the key to the focus.
    std::function<int(TabKey key, bool control, bool shift, bool otherModifier)> keyStep;
    // A key of keyStep's was pressed.
    std::function<void(int step)> step;
};

// The tab control of a dialog's template as a strip of tabs over a display area, in which lie
// child dialogs (one a tab) of which one is shown. Each toolkit's strip is made with its dialog,
// before the window is built.
class ITabStrip {
public:
    virtual ~ITabStrip() = default;

    virtual void InsertItem(int index, std::u16string_view caption) = 0;
    // The window the child dialogs are made children of.
    virtual WindowHandle Area() const = 0;
    // Once the children are made: each fills the display area, and only current is shown and
    // selected.
    virtual void PlaceChildren(std::span<CDialogBase* const> children, int current) = 0;
    virtual void ShowChild(CDialogBase& child, bool shown) = 0;
    // Selects a tab; the strip then reports it as a click would (selChange).
    virtual void SetCurSel(int index) = 0;
};

} // namespace ui
