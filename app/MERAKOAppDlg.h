#pragma once

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QIcon>
#include <QObject>
#include <QString>
#include <string>

#include "app/MERAKOTabCtrl.h"
#include "core/DeviceLink.h"
#include "res/ResourceIds.h"
#include "ui/Dialog.h"

namespace app {

// The About box. It names the link to the adapter (linkName), so that an operator can tell
// a simulated adapter from a real one.
class CAboutDlg final : public ui::CDialogBase {
public:
    using enum res::about_box::Id;

    explicit CAboutDlg(QString linkName = {});
    bool OnInitDialog() override;

private:
    QString m_linkName;
};

// What the panel says about the adapter that MERAKO_DEVICE names (device: its value).
struct LinkInfo {
    bool simulated = false; // the adapter simulated inside the process
    QString name;           // "simulated adapter", "tcp:HOST:PORT", "serial:PATH"
};
LinkInfo DescribeDevice(const std::string& device);

// The main window: a fixed-size dialog that carries the page tab control and nothing else.
class CMERAKOAppDlg final : public QObject,
#ifdef Q_OS_WIN
                            public QAbstractNativeEventFilter,
#endif
                            public ui::CDialogBase {
    Q_OBJECT

public:
    static constexpr unsigned kIdmAboutBox = 0x0010;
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
