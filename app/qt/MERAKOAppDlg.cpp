#include "app/qt/MERAKOAppDlg.h"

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

#include "app/qt/AppIcon.h"
#include "res/Templates.h"
#include "ui/qt/QtDialog.h"

namespace app {

void PrepareAboutBox(CAboutDlg& box)
{
    QDialog* window = ui::qt::Widget(box);
    window->setWindowIcon(app::AppIcon());
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

void InitAboutBox(CAboutDlg& box)
{
    // A fixed frame on every platform, not only where the window manager honours the hint.
    QDialog* window = ui::qt::Widget(box);
    window->setFixedSize(window->size());
    // A long port name takes the second line of the label rather than being cut.
    if (auto* label = ui::qt::Item<QLabel>(box, CAboutDlg::kIdLink))
        label->setWordWrap(true);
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
    window->setWindowTitle(ui::qt::ToQString(MainWindowTitle(m_linkInfo)));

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
    // The focus is in the first page already.
    return false;
}

void CMERAKOAppDlg::OnSysCommand(unsigned id)
{
    app::OnSysCommand(*this, m_linkInfo, id);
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
