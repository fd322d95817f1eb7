#include "app/MERAKOAppDlg.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>

#ifdef Q_OS_WIN
#include <string>
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "res/Templates.h"
#include "wire/Address.h"

namespace app {

LinkInfo DescribeDevice(const std::string& device)
{
    // The library reads MERAKO_DEVICE with the same reader, so the two never disagree.
    const auto spec = wire::ParseDeviceSpec(device);
    if (!spec)
        return {false, QString::fromStdString(device)};
    return {spec->kind == wire::DeviceKind::Simulated,
            QString::fromStdString(wire::DescribeLink(*spec))};
}

CAboutDlg::CAboutDlg(QString linkName)
    : ui::CDialogBase(res::Template(res::kIdAboutBox)), m_linkName(std::move(linkName))
{
    setWindowIcon(res::AppIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

bool CAboutDlg::OnInitDialog()
{
    // A fixed frame on every platform, not only where the window manager honours the hint.
    setFixedSize(size());
    const bool result = ui::CDialogBase::OnInitDialog();
    // A long port name takes the second line of the label rather than being cut.
    if (auto* label = Item<QLabel>(kIdLink))
        label->setWordWrap(true);
    SetDlgItemText(kIdLink, m_linkName);
    return result;
}

CMERAKOAppDlg::CMERAKOAppDlg(device::IDeviceLink& link, LinkInfo linkInfo)
    : ui::CDialogBase(res::Template(res::kIdMainDialog)), m_icon(res::AppIcon()),
      m_linkInfo(std::move(linkInfo)), m_tabCtrl(link)
{
    AdoptControl(kIdTabControl, &m_tabCtrl);
    // Fixed size, no minimise or maximise box, kept above other windows.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                   Qt::MSWindowsFixedSizeDialogHint);
}

CMERAKOAppDlg::~CMERAKOAppDlg() = default;

bool CMERAKOAppDlg::OnInitDialog()
{
    ui::CDialogBase::OnInitDialog();
    setFixedSize(size());
    // Nothing real answers a simulated adapter: the title says so, so that nobody takes an
    // "OK" from it for the work of the adapter on the bench.
    if (m_linkInfo.simulated)
        setWindowTitle(windowTitle() + QStringLiteral(" (simulated adapter)"));

    // The About item of the window menu. Where the platform offers no window menu of ours it is
    // the context menu of the window background and the tab strip.
    const QString aboutText = res::LoadString(res::kIdsAboutBox);
    if (!aboutText.isEmpty()) {
        m_aboutAction = new QAction(aboutText, this);
        connect(m_aboutAction, &QAction::triggered, this,
                [this] { RunHandler([this] { OnSysCommand(kIdmAboutBox); }); });
#ifdef Q_OS_WIN
        // Windows has a system menu of its own: the item goes there, after a separator, and
        // nowhere else.
        if (HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE)) {
            const std::wstring text = aboutText.toStdWString();
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, kIdmAboutBox, text.c_str());
        }
#else
        auto* separator = new QAction(this);
        separator->setSeparator(true);
        addAction(separator);
        addAction(m_aboutAction);
        setContextMenuPolicy(Qt::ActionsContextMenu);
#endif
    }

    setWindowIcon(m_icon);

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
bool CMERAKOAppDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    const auto* msg = static_cast<const MSG*>(message);
    if (eventType == "windows_generic_MSG" && msg->message == WM_SYSCOMMAND &&
        (msg->wParam & 0xFFF0) == kIdmAboutBox) {
        RunHandler([this, id = static_cast<unsigned>(msg->wParam)] { OnSysCommand(id); });
        *result = 0;
        return true;
    }
    return ui::CDialogBase::nativeEvent(eventType, message, result);
}
#endif

void CMERAKOAppDlg::paintEvent(QPaintEvent* event)
{
    if (!isMinimized()) {
        ui::CDialogBase::paintEvent(event);
        return;
    }
    // Minimised by other means than a box of its own: the client area shows the icon.
    QPainter painter(this);
    const int size = style()->pixelMetric(QStyle::PM_LargeIconSize);
    painter.eraseRect(rect());
    const int x = (width() - size + 1) / 2;
    const int y = (height() - size + 1) / 2;
    m_icon.paint(&painter, x, y, size, size);
}

} // namespace app
