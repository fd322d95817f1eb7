#pragma once

#include <QIcon>
#include <QObject>
#include <functional>

#include "ui/Dialog.h"

namespace ui::qt {

// The frame of a main window on Qt: fixed in size, with no minimise or maximise box, kept above
// other windows, with an icon that its client area shows when it is minimised; and a notice of
// its first showing.
class CWindowFrame final : public QObject {
public:
    // Call before the window is built; shown runs once the window has been shown.
    CWindowFrame(CDialogBase& dialog, QIcon icon, std::function<void()> shown);
    ~CWindowFrame() override;

    // Once the window is built: its size as the template made it, and the icon.
    void Init();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CDialogBase& m_dialog;
    QIcon m_icon;
    std::function<void()> m_shown;
};

} // namespace ui::qt
