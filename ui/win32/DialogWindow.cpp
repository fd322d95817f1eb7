// The Win32 dialog layer: our templates become in-memory dialog templates that the platform's
// dialog manager builds, lays out in dialog units and keeps in tab order; control notifications
// reach the class's message map; the modal run is our own loop around the dialog manager.
#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/TypedText.h"
#include "ui/win32/TemplateBuilder.h"
#include "ui/win32/Win32Dialog.h"

namespace ui::win32 {

std::wstring Wide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

std::u16string FromWide(std::wstring_view text)
{
    return std::u16string(text.begin(), text.end());
}

namespace {

// The property that marks a window as a dialog of ours and leads to its window object.
constexpr wchar_t kDialogProperty[] = L"MerakoDialogWindow";

// What the application registered for the data view's class; a dialog that declares a data
// view cannot be built without it.
const ControlCreator& DataViewCreator()
{
    const ControlCreator* creator = ControlFactory::Find(kDataViewClass);
    if (!creator)
        throw std::logic_error("no control registered for class " + std::string(kDataViewClass));
    return *creator;
}

std::wstring WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

// Messages whose answer a dialog procedure returns itself rather than through DWLP_MSGRESULT.
bool AnswersDirectly(UINT message)
{
    return message == WM_QUERYDRAGICON || message == WM_COMPAREITEM || message == WM_VKEYTOITEM ||
           message == WM_CHARTOITEM ||
           (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class CWin32DialogWindow final : public IDialogWindow {
public:
    explicit CWin32DialogWindow(CDialogBase& dialog) : m_dialog(dialog) {}
    ~CWin32DialogWindow() override
    {
        if (HWND window = std::exchange(m_hwnd, nullptr)) {
            // Detached first: the messages of its destruction find no object of ours.
            RemovePropW(window, kDialogProperty);
            DestroyWindow(window);
        }
    }

    CDialogBase& Dialog() const { return m_dialog; }
    HWND Hwnd() const { return m_hwnd; }
    HWND Control(int id) const { return m_hwnd ? GetDlgItem(m_hwnd, id) : nullptr; }
    void SetHook(MessageHook hook) { m_hook = std::move(hook); }
    void SetKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }
    const KeyHook& GetKeyHook() const { return m_keyHook; }

    void Attach(HWND window)
    {
        m_hwnd = window;
        SetPropW(window, kDialogProperty, this);
    }

    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    WindowHandle Handle() const override { return WindowHandle{m_hwnd}; }

    void Build() override;

    void MakeChild(WindowHandle parent) override
    {
        m_parent = static_cast<HWND>(parent.native);
        m_child = true;
    }

    int RunModal(WindowHandle parent) override;

    void End(int result) override
    {
        m_result = result;
        m_ended = true;
        // Wakes the modal loop, which may be waiting for a message.
        if (m_hwnd)
            PostMessageW(m_hwnd, WM_NULL, 0, 0);
    }

    bool HasControl(int id) const override { return Control(id) != nullptr; }

    std::u16string Text(int id) const override
    {
        HWND control = Control(id);
        if (!control)
            return {};
        if (IDataView* view = const_cast<CWin32DialogWindow*>(this)->DataView(id))
            return view->Text();
        if (KindOf(id) == Kind::DropList) {
            const LRESULT index = SendMessageW(control, CB_GETCURSEL, 0, 0);
            if (index == CB_ERR)
                return {};
            const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, index, 0);
            if (length == CB_ERR)
                return {};
            std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
            SendMessageW(control, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<std::size_t>(length));
            return FromWide(text);
        }
        return FromWide(WindowText(control));
    }

    void SetText(int id, std::u16string_view text) override
    {
        HWND control = Control(id);
        if (!control || DataViewIdsHave(id) || KindOf(id) == Kind::DropList)
            return;
        SetWindowTextW(control, Wide(text).c_str());
    }

    bool Checked(int id) const override
    {
        HWND control = Control(id);
        return control && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    void SetChecked(int id, bool checked) override
    {
        if (HWND control = Control(id))
            SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    void AddItem(int id, std::u16string_view text, int32_t data) override
    {
        HWND control = Combo(id);
        if (!control)
            return;
        const std::wstring item = Wide(text);
        const LRESULT index =
            SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (index >= 0)
            SendMessageW(control, CB_SETITEMDATA, static_cast<WPARAM>(index),
                         static_cast<LPARAM>(data));
    }
    int ItemCount(int id) const override
    {
        HWND control = Combo(id);
        const LRESULT count = control ? SendMessageW(control, CB_GETCOUNT, 0, 0) : 0;
        return count > 0 ? static_cast<int>(count) : 0;
    }
    int CurrentIndex(int id) const override
    {
        HWND control = Combo(id);
        const LRESULT index = control ? SendMessageW(control, CB_GETCURSEL, 0, 0) : CB_ERR;
        return index < 0 ? -1 : static_cast<int>(index);
    }
    void SetCurrentIndex(int id, int index) override
    {
        if (HWND control = Combo(id))
            SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    int32_t ItemData(int id, int index) const override
    {
        HWND control = Combo(id);
        if (!control || index < 0 || index >= ItemCount(id))
            return 0;
        return static_cast<int32_t>(
            SendMessageW(control, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }

    void Enable(int id, bool enabled) override
    {
        if (HWND control = Control(id))
            EnableWindow(control, enabled);
    }
    bool Enabled(int id) const override
    {
        HWND control = Control(id);
        return control && IsWindowEnabled(control);
    }
    void Show(int id, bool shown) override
    {
        if (HWND control = Control(id))
            ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    }
    bool Shown(int id) const override
    {
        // The control's own flag, as a hidden page still has shown controls.
        HWND control = Control(id);
        return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
    }

    std::u16string AccessibleName(int id) const override
    {
        const DialogTemplate& dialogTemplate = m_dialog.Template();
        for (std::size_t index = 0; index < dialogTemplate.controls.size(); ++index) {
            const ControlTemplate& control = dialogTemplate.controls[index];
            if (control.id != id)
                continue;
            // A button says its own caption; a field the label that the template puts beside
            // it, the rule the Qt side gives its widgets too.
            if (control.kind == Kind::PushButton || control.kind == Kind::RadioButton)
                return WithoutMnemonic(core::FromUtf8(control.text ? control.text : ""));
            return FieldLabel(dialogTemplate, index);
        }
        return {};
    }

    IDataView* DataView(int id) override
    {
        if (!DataViewIdsHave(id))
            return nullptr;
        HWND control = Control(id);
        return control ? DataViewCreator().dataView(control) : nullptr;
    }

    void Focus(int id) override
    {
        if (!m_hwnd)
            return;
        HWND window = id == kNoId ? nullptr : Control(id);
        if (!window) {
            GiveFocus(m_hwnd);
            return;
        }
        GiveFocus(window);
        // As the Tab key does: a field reached this way has its text selected.
        if (KindOf(id) == Kind::Edit && !DataViewIdsHave(id))
            SendMessageW(window, EM_SETSEL, 0, -1);
    }

    void Connect(int id, Event event, std::function<void()> handler) override
    {
        m_handlers[{id, event}].push_back(std::move(handler));
    }

private:
    bool DataViewIdsHave(int id) const { return m_dialog.DataViewIds().count(id) != 0; }
    Kind KindOf(int id) const
    {
        for (const ControlTemplate& control : m_dialog.Template().controls)
            if (control.id == id)
                return control.kind;
        return Kind::Custom;
    }
    HWND Combo(int id) const { return KindOf(id) == Kind::DropList ? Control(id) : nullptr; }
    void CenterOver(HWND owner);
    void GiveFocus(HWND window);
    bool OnCommand(int id, int code);

    CDialogBase& m_dialog;
    HWND m_hwnd = nullptr;
    HWND m_parent = nullptr;
    bool m_child = false;
    bool m_built = false;
    bool m_ended = false;
    // The focus to give when this window is shown: given to a hidden window, it would activate
    // it before its modal run has set its owner.
    HWND m_focusOnShow = nullptr;
    int m_result = 0;
    MessageHook m_hook;
    KeyHook m_keyHook;
    std::map<std::pair<int, Event>, std::vector<std::function<void()>>> m_handlers;
};

CWin32DialogWindow* WindowObject(HWND window)
{
    return window ? static_cast<CWin32DialogWindow*>(GetPropW(window, kDialogProperty)) : nullptr;
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        reinterpret_cast<CWin32DialogWindow*>(lParam)->Attach(window);
        // The layer gives the focus itself, once the dialog's own initialisation has run.
        return FALSE;
    }
    CWin32DialogWindow* self = WindowObject(window);
    return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

namespace {

// A label laid out in dialog units holds its text in the font its template was drawn for; a
// system that substitutes a font with wider letters for the same average width (Wine gives
// Liberation Sans for the dialog font) breaks the text at a word, and the second line falls
// below the label's height: "PHY address:" showed "PHY". Such a label grows to the right to
// its text's width, within its dialog; it keeps its place, and a label that fits is not touched.
void FitLabelsToTheirText(HWND dialog)
{
    RECT area{};
    GetClientRect(dialog, &area);
    for (HWND label = GetWindow(dialog, GW_CHILD); label; label = GetWindow(label, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(label, name, 16);
        if (lstrcmpiW(name, L"Static") != 0 ||
            (GetWindowLongPtrW(label, GWL_STYLE) & SS_TYPEMASK) != SS_LEFT)
            continue;
        const int length = GetWindowTextLengthW(label);
        if (length <= 0)
            continue;
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(label, text.data(), length + 1)));
        RECT client{};
        GetClientRect(label, &client);
        HDC dc = GetDC(label);
        const HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
        RECT broken = client;
        DrawTextW(dc, text.c_str(), -1, &broken, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        RECT whole = client;
        DrawTextW(dc, text.c_str(), -1, &whole, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        if (broken.bottom <= client.bottom && broken.right <= client.right)
            continue;
        RECT place{};
        GetWindowRect(label, &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        const int width =
            (std::min)(static_cast<int>(whole.right - whole.left) +
                           static_cast<int>((place.right - place.left) - client.right),
                       static_cast<int>(area.right - place.left));
        if (width > place.right - place.left)
            SetWindowPos(label, nullptr, 0, 0, width, place.bottom - place.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace

void CWin32DialogWindow::Build()
{
    if (m_built)
        return;
    m_built = true;
    const CTemplateBuilder built(
        m_dialog.Template(), m_child ? Role::Child : Role::Popup,
        [this](int id) { return DataViewIdsHave(id) ? DataViewCreator().windowClass() : nullptr; });
    CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                               static_cast<LPCDLGTEMPLATEW>(built.Data()), m_parent, &DialogProc,
                               reinterpret_cast<LPARAM>(this));
    if (m_hwnd)
        FitLabelsToTheirText(m_hwnd);
    // A radio button's check is no window style: the template's is set here.
    for (const ControlTemplate& control : m_dialog.Template().controls)
        if (control.kind == Kind::RadioButton && (control.style & style::kChecked))
            SetChecked(control.id, true);
    m_dialog.ConnectMessageMap();
}

INT_PTR CWin32DialogWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_hook) {
        INT_PTR result = 0;
        if (m_hook(message, wParam, lParam, result)) {
            if (AnswersDirectly(message))
                return result;
            SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, result);
            return TRUE;
        }
    }
    switch (message) {
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_CLOSE:
        // The close box, the window menu's Close and Alt+F4; and Escape in a multi-line field,
        // which the field turns into this.
        m_dialog.RunHandler([this] { m_dialog.OnCancel(); });
        return TRUE;
    case DM_GETDEFID:
        // Enter in a field is the dialog's OK, never a click on whichever push button had the
        // focus last: the dialog's OnOK decides what Enter does.
        SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, MAKELONG(IDOK, DC_HASDEFID));
        return TRUE;
    case WM_NCDESTROY:
        RemovePropW(m_hwnd, kDialogProperty);
        m_hwnd = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

bool CWin32DialogWindow::OnCommand(int id, int code)
{
    // IDOK and IDCANCEL: the OK and Cancel buttons, and Enter and Escape from the dialog manager.
    if (id == kIdOk && code == BN_CLICKED) {
        m_dialog.RunHandler([this] { m_dialog.OnOK(); });
        return true;
    }
    if (id == kIdCancel && code == BN_CLICKED) {
        m_dialog.RunHandler([this] { m_dialog.OnCancel(); });
        return true;
    }
    // Notification codes belong to their control's class: BN_CLICKED of a button, CBN_SELCHANGE
    // of a drop list (a button's code 1 is another thing).
    const Kind kind = KindOf(id);
    Event event;
    if ((kind == Kind::PushButton || kind == Kind::RadioButton) && code == BN_CLICKED)
        event = Event::Clicked;
    else if (kind == Kind::DropList && code == CBN_SELCHANGE)
        event = Event::SelChange;
    else
        return false;
    auto it = m_handlers.find({id, event});
    if (it == m_handlers.end())
        return false;
    // A handler may add handlers: run a copy.
    const std::vector<std::function<void()>> handlers = it->second;
    for (const auto& handler : handlers)
        handler();
    return true;
}

void CWin32DialogWindow::GiveFocus(HWND window)
{
    HWND root = GetAncestor(m_hwnd, GA_ROOT);
    if (!IsWindowVisible(root)) {
        if (CWin32DialogWindow* top = WindowObject(root)) {
            top->m_focusOnShow = window;
            return;
        }
    }
    SetFocus(window);
}

void CWin32DialogWindow::CenterOver(HWND owner)
{
    RECT outer{}, own{};
    if (!GetWindowRect(owner, &outer) || !GetWindowRect(m_hwnd, &own))
        return;
    const int width = own.right - own.left, height = own.bottom - own.top;
    int x = outer.left + (outer.right - outer.left - width) / 2;
    int y = outer.top + (outer.bottom - outer.top - height) / 2;
    // Kept on the owner's monitor, caption and all.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        x = (std::max)(static_cast<int>(work.left),
                       (std::min)(x, static_cast<int>(work.right) - width));
        y = (std::max)(static_cast<int>(work.top),
                       (std::min)(y, static_cast<int>(work.bottom) - height));
    }
    SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWin32DialogWindow::RunModal(WindowHandle parent)
{
    if (!m_hwnd)
        return CDialogBase::kNoWindow; // the window could not be made: the run ends at once
    HWND owner = static_cast<HWND>(parent.native);
    if (owner) {
        owner = GetAncestor(owner, GA_ROOT);
        SetWindowLongPtrW(m_hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
        CenterOver(owner);
    }
    // The focus the dialog's initialisation gave, which its activation must not take away.
    HWND focus = std::exchange(m_focusOnShow, nullptr);
    if (!focus || !IsWindow(focus))
        focus = GetFocus();
    if (focus && !IsChild(m_hwnd, focus))
        focus = nullptr;
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, FALSE);
    ShowWindow(m_hwnd, SW_SHOW);
    SetActiveWindow(m_hwnd);
    if (focus && GetFocus() != focus)
        SetFocus(focus);

    while (!m_ended) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1)
            break;
        if (got == 0) {
            // Quit asked for: the loops outside this one end too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        DispatchDialogMessage(msg);
    }

    // The owner comes back before this window goes, so that it takes the activation.
    if (disableOwner)
        EnableWindow(owner, TRUE);
    if (m_hwnd) {
        ShowWindow(m_hwnd, SW_HIDE);
        if (owner)
            SetActiveWindow(owner);
    }
    const int result = m_ended ? m_result : -1;
    m_ended = false;
    return result;
}

CWin32DialogWindow& Win32Window(const CDialogBase& dialog)
{
    return static_cast<CWin32DialogWindow&>(dialog.Window());
}

} // namespace

HWND Handle(const CDialogBase& dialog)
{
    return Win32Window(dialog).Hwnd();
}

HWND Item(const CDialogBase& dialog, int id)
{
    return Win32Window(dialog).Control(id);
}

CDialogBase* DialogOf(HWND window)
{
    CWin32DialogWindow* object = WindowObject(window);
    return object ? &object->Dialog() : nullptr;
}

void SetMessageHook(CDialogBase& dialog, MessageHook hook)
{
    Win32Window(dialog).SetHook(std::move(hook));
}

void SetKeyHook(CDialogBase& dialog, KeyHook hook)
{
    Win32Window(dialog).SetKeyHook(std::move(hook));
}

void DispatchDialogMessage(MSG& msg)
{
    HWND start = GetFocus();
    if (!start)
        start = msg.hwnd;
    const bool keyDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    if (keyDown || msg.message == WM_CHAR) {
        HWND root = GetAncestor(start, GA_ROOT);
        CWin32DialogWindow* top = WindowObject(root);
        if (keyDown && top && top->GetKeyHook() && top->GetKeyHook()(msg))
            return;
        // Tab moves through the whole window, the tab strip included, as a dialog that holds
        // its pages as controls does; Enter and Escape still go to the innermost dialog below.
        const bool tabKey = (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) ||
                            (msg.message == WM_CHAR && msg.wParam == L'\t');
        if (tabKey && top && root != start && (GetKeyState(VK_CONTROL) & 0x8000) == 0 &&
            !(SendMessageW(start, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) &
              (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) &&
            IsDialogMessageW(root, &msg))
            return;
    }
    for (HWND window = start; window; window = GetAncestor(window, GA_PARENT)) {
        if (window == GetDesktopWindow())
            break;
        if (WindowObject(window) && IsDialogMessageW(window, &msg))
            return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

int PumpPendingMessages()
{
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        DispatchDialogMessage(msg);
        ++count;
    }
    return count;
}

} // namespace ui::win32

namespace ui {

std::unique_ptr<IDialogWindow> CreateDialogWindow(CDialogBase& dialog)
{
    return std::make_unique<win32::CWin32DialogWindow>(dialog);
}

} // namespace ui
