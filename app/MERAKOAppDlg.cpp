#include "app/MERAKOAppDlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#ifdef Q_OS_WIN
#include <string>
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "app/AppIcon.h"
#include "res/Templates.h"
#include "ui/qt/QtDialog.h"
#include "wire/Address.h"

namespace app {

LinkInfo DescribeDevice(const std::string& device)
{
    // The library reads MERAKO_DEVICE with the same reader, so the two never disagree.
    const auto parsed = wire::ParseDeviceSpec(device);
    if (!parsed)
        return {false, QString::fromStdString(device)};
    return {parsed->kind == wire::DeviceKind::Simulated,
            QString::fromStdString(wire::DescribeLink(*parsed))};
}

CAboutDlg::CAboutDlg(QString linkName)
    : ui::CDialogBase(res::Template(res::kIdAboutBox)), m_linkName(std::move(linkName))
{
    QDialog* window = ui::qt::Widget(*this);
    window->setWindowIcon(app::AppIcon());
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

bool CAboutDlg::OnInitDialog()
{
    // A fixed frame on every platform, not only where the window manager honours the hint.
    QDialog* window = ui::qt::Widget(*this);
    window->setFixedSize(window->size());
    const bool result = ui::CDialogBase::OnInitDialog();
    // A long port name takes the second line of the label rather than being cut.
    if (auto* label = ui::qt::Item<QLabel>(*this, kIdLink))
        label->setWordWrap(true);
    SetDlgItemText(kIdLink, m_linkName.toStdU16String());
    return result;
}

CMERAKOAppDlg::CMERAKOAppDlg(core::IDeviceLink& link, LinkInfo linkInfo)
    : ui::CDialogBase(res::Template(res::kIdMainDialog)), m_icon(app::AppIcon()),
      m_linkInfo(std::move(linkInfo)), m_tabCtrl(link)
{
    ui::qt::Adopt(*this, kIdTabControl, &m_tabCtrl);
    QDialog* window = ui::qt::Widget(*this);
    window->installEventFilter(this);
    // Fixed size, no minimise or maximise box, kept above other windows.
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                           Qt::MSWindowsFixedSizeDialogHint);
}

CMERAKOAppDlg::~CMERAKOAppDlg()
{
    // The window outlives this object by the base's destructor, and while it is torn down it
    // still sends events (its deactivation): they must not reach a filter whose object is gone.
    if (QDialog* window = ui::qt::Widget(*this))
        window->removeEventFilter(this);
}

bool CMERAKOAppDlg::OnInitDialog()
{
    ui::CDialogBase::OnInitDialog();
    QDialog* window = ui::qt::Widget(*this);
    window->setFixedSize(window->size());
    // Nothing real answers a simulated adapter: the title says so, so that nobody takes an
    // "OK" from it for the work of the adapter on the bench.
    if (m_linkInfo.simulated)
        window->setWindowTitle(window->windowTitle() + QStringLiteral(" (simulated adapter)"));

    // The About item of the window menu. Where the platform offers no window menu of ours it is
    // the context menu of the window background and the tab strip.
    const QString aboutText = ui::qt::ToQString(res::LoadString(res::kIdsAboutBox));
    if (!aboutText.isEmpty()) {
        m_aboutAction = new QAction(aboutText, window);
        connect(m_aboutAction, &QAction::triggered, window,
                [this] { RunHandler([this] { OnSysCommand(kIdmAboutBox); }); });
#ifdef Q_OS_WIN
        // Windows has a system menu of its own: the item goes there, after a separator, and
        // nowhere else.
        if (HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(window->winId()), FALSE)) {
            const std::wstring text = aboutText.toStdWString();
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, kIdmAboutBox, text.c_str());
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
#else
        auto* separator = new QAction(window);
        separator->setSeparator(true);
        window->addAction(separator);
        window->addAction(m_aboutAction);
        window->setContextMenuPolicy(Qt::ActionsContextMenu);
#endif
    }

    window->setWindowIcon(m_icon);

    int index = 0;
    for (const CPageEntry& page : PageTable())
        m_tabCtrl.InsertItem(index++, QString::fromUtf8(page.caption));
    m_tabCtrl.CreatePages();
    // The focus is in the first page already: the tab strip is no tab stop.
    return false;
}

void CMERAKOAppDlg::OnSysCommand(unsigned id)
{
    if ((id & 0xFFF0) == kIdmAboutBox) {
        CAboutDlg about(m_linkInfo.name);
        about.DoModal(this);
    }
}

#ifdef Q_OS_WIN
bool CMERAKOAppDlg::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    const auto* msg = static_cast<const MSG*>(message);
    if (eventType == "windows_generic_MSG" && msg->message == WM_SYSCOMMAND &&
        msg->hwnd == reinterpret_cast<HWND>(ui::qt::Widget(*this)->winId()) &&
        (msg->wParam & 0xFFF0) == kIdmAboutBox) {
        RunHandler([this, id = static_cast<unsigned>(msg->wParam)] { OnSysCommand(id); });
        *result = 0;
        return true;
    }
    return false;
}
#endif

bool CMERAKOAppDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return false;
    QDialog* window = ui::qt::Widget(*this);
    if (watched != window || !window->isMinimized())
        return false;
    // Minimised by other means than a box of its own: the client area shows the icon.
    QPainter painter(window);
    const int size = window->style()->pixelMetric(QStyle::PM_LargeIconSize);
    painter.eraseRect(window->rect());
    const int x = (window->width() - size + 1) / 2;
    const int y = (window->height() - size + 1) / 2;
    m_icon.paint(&painter, x, y, size, size);
    return true;
}

} // namespace app
