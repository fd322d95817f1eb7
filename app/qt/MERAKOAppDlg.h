#pragma once

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QIcon>
#include <QObject>

#include "app/AboutDlg.h"
#include "app/LinkInfo.h"
#include "app/qt/MERAKOTabCtrl.h"
#include "core/DeviceLink.h"
#include "res/ResourceIds.h"
#include "ui/Dialog.h"

namespace app {

// The main window: a fixed-size dialog that carries the page tab control and nothing else.
class CMERAKOAppDlg final : public QObject,
#ifdef Q_OS_WIN
                            public QAbstractNativeEventFilter,
#endif
                            public ui::CDialogBase {
    Q_OBJECT

public:
    static constexpr unsigned kIdmAboutBox = app::kIdmAboutBox;
    using enum res::main_dialog::Id;

    CMERAKOAppDlg(core::IDeviceLink& link, LinkInfo linkInfo);
    ~CMERAKOAppDlg() override;

    bool OnInitDialog() override;
    // Enter on the main window does nothing; Cancel (Escape, close box) ends the program.
    void OnOK() override
    {
    }

    // A command of the window menu: the About item, or the platform's own commands.
    void OnSysCommand(unsigned id);

    CMERAKOTabCtrl& TabCtrl()
    {
        return m_tabCtrl;
    }
    QAction* AboutAction() const
    {
        return m_aboutAction;
    }

protected:
    // Paints the icon into a minimised window's client area.
    bool eventFilter(QObject* watched, QEvent* event) override;
#ifdef Q_OS_WIN
    // The About item of the native system menu.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    QIcon m_icon;
    LinkInfo m_linkInfo;
    CMERAKOTabCtrl m_tabCtrl;
    QAction* m_aboutAction = nullptr;
};

} // namespace app
