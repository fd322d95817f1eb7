/*
 * Serialises a dialog description into the extended template layout that the dialog manager reads,
 * as one run of 16-bit words. The constructor does all the work: it writes the header, then one
 * item for each control in the order given. The format has no field offsets, so each write must
 * come in exactly this order, and strings are found by their terminating zero. Every helper
 * appends to the same word vector, whose length also decides the padding before an item.
 */
#include "ui/win32/TemplateBuilder.h"

#include <string>

#include <windows.h>

#include <commctrl.h>

namespace ui::win32 {

namespace {

// The predefined classes, by the ordinals the dialog manager knows them by.
constexpr uint16_t kButton = 0x0080;
constexpr uint16_t kEdit = 0x0081;
constexpr uint16_t kStatic = 0x0082;
constexpr uint16_t kComboBox = 0x0085;
// The application icon's resource number.
constexpr uint16_t kAppIcon = 128;
// A drop list's template height is that of the list dropped open: room for its items.
constexpr int kDroppedListHeight = 120;

std::u16string Utf16(const char* utf8)
{
    std::u16string out;
    if (!utf8)
        return out;
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    // The length counts the terminator, so "OK" gives 3. A result of 1 is an empty string and 0 a
    // failed conversion; both yield empty text.
    if (length <= 1)
        return out;
    std::wstring wide(static_cast<std::size_t>(length - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), length);
    return std::u16string(wide.begin(), wide.end());
}

} // namespace

CTemplateBuilder::CTemplateBuilder(const DialogTemplate& dialog, Role role,
                                   const ClassOverride& classOf)
{
    // DS_SETFONT is in both styles because the size, weight, charset and face words below are read
    // only when it is set; without it they would be taken for the first item.
    const DWORD style =
        role == Role::Popup
            ? (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER)
            : (WS_CHILD | DS_CONTROL | DS_SETFONT);
    Word(1);      // extended template
    Word(0xFFFF); // signature
    Dword(0);     // help ID
    // Lets Tab navigation in the parent window step into the page's own controls.
    Dword(role == Role::Child ? WS_EX_CONTROLPARENT : 0);
    Dword(style);
    // Must equal the number of items the loop below appends, as the reader relies on it to know
    // where to stop.
    Word(static_cast<uint16_t>(dialog.controls.size()));
    Word(0); // x
    Word(0); // y
    Word(static_cast<uint16_t>(dialog.width));
    Word(static_cast<uint16_t>(dialog.height));
    Word(0); // no menu
    Word(0); // the dialog class
    Text(dialog.caption);
    Word(static_cast<uint16_t>(kDialogFontPoints));
    Word(FW_NORMAL);
    Word(0x0100); // not italic; DEFAULT_CHARSET in the high byte
    Text(kDialogFontFace);
    for (const ControlTemplate& control : dialog.controls)
        Control(control, classOf);
}

void CTemplateBuilder::Dword(uint32_t value)
{
    // Low word first, as a little-endian DWORD lies in memory: 0x00010002 becomes 0x0002, 0x0001.
    Word(static_cast<uint16_t>(value & 0xFFFF));
    Word(static_cast<uint16_t>(value >> 16));
}

void CTemplateBuilder::Text(const char* utf8)
{
    for (const char16_t c : Utf16(utf8))
        Word(static_cast<uint16_t>(c));
    // Written even for null or empty text, which thus takes one zero word.
    Word(0);
}

void CTemplateBuilder::AlignToDword()
{
    // An odd count of words ends halfway through a DWORD: 15 words are 30 bytes, and one zero word
    // makes them 32.
    if (m_words.size() % 2)
        Word(0);
}

uint32_t CTemplateBuilder::ControlStyle(const ControlTemplate& control)
{
    DWORD style = WS_CHILD | WS_VISIBLE;
    const unsigned s = control.style;
    if (s & style::kTabStop)
        style |= WS_TABSTOP;
    if (s & style::kGroup)
        style |= WS_GROUP;
    if (s & style::kDisabled)
        style |= WS_DISABLED;
    if (s & style::kVScroll)
        style |= WS_VSCROLL;
    switch (control.kind) {
    case Kind::GroupBox:
        style |= BS_GROUPBOX;
        break;
    case Kind::Label:
        style |= SS_LEFT;
        break;
    case Kind::Icon:
        style |= SS_ICON;
        break;
    case Kind::Edit:
        style |= ES_LEFT;
        if (s & style::kBorder)
            style |= WS_BORDER;
        if (s & style::kAutoHScroll)
            style |= ES_AUTOHSCROLL;
        if (s & style::kAutoVScroll)
            style |= ES_AUTOVSCROLL;
        if (s & style::kMultiLine)
            style |= ES_MULTILINE;
        if (s & style::kReadOnly)
            style |= ES_READONLY;
        break;
    case Kind::PushButton:
        style |= (s & style::kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        break;
    case Kind::RadioButton:
        style |= BS_AUTORADIOBUTTON;
        break;
    case Kind::DropList:
        style |= CBS_DROPDOWNLIST | WS_VSCROLL;
        break;
    case Kind::Custom:
        if (s & style::kBorder)
            style |= WS_BORDER;
        break;
    }
    return style;
}

void CTemplateBuilder::ClassName(const wchar_t* name)
{
    for (; *name; ++name)
        Word(static_cast<uint16_t>(*name));
    Word(0);
}

void CTemplateBuilder::KindClass(Kind kind)
{
    switch (kind) {
    case Kind::GroupBox:
    case Kind::PushButton:
    case Kind::RadioButton:
        // 0xFFFF says that a class ordinal follows instead of a name.
        Word(0xFFFF);
        Word(kButton);
        break;
    case Kind::Label:
    case Kind::Icon:
        Word(0xFFFF);
        Word(kStatic);
        break;
    case Kind::Edit:
        Word(0xFFFF);
        Word(kEdit);
        break;
    case Kind::DropList:
        Word(0xFFFF);
        Word(kComboBox);
        break;
    case Kind::Custom:
        ClassName(WC_TABCONTROLW);
        break;
    }
}

void CTemplateBuilder::Control(const ControlTemplate& control, const ClassOverride& classOf)
{
    // Each item must start on a DWORD boundary, and the strings before it can end on either half.
    AlignToDword();
    Dword(0); // help ID
    Dword(control.kind == Kind::Edit && (control.style & style::kBorder) ? WS_EX_CLIENTEDGE : 0);
    Dword(ControlStyle(control));
    Word(static_cast<uint16_t>(control.x));
    Word(static_cast<uint16_t>(control.y));
    Word(static_cast<uint16_t>(control.w));
    Word(static_cast<uint16_t>(control.kind == Kind::DropList ? kDroppedListHeight : control.h));
    // The extended format has a 32-bit ID, so a control without one gets 0xFFFFFFFF.
    Dword(static_cast<uint32_t>(control.id == kNoId ? -1 : control.id));
    // An empty override is tested first, since calling an empty std::function throws.
    const wchar_t* own = classOf && control.id != kNoId ? classOf(control.id) : nullptr;
    if (own)
        ClassName(own);
    else
        KindClass(control.kind);
    // An icon's title is a resource ordinal, marked by 0xFFFF; its text is not used.
    if (control.kind == Kind::Icon) {
        Word(0xFFFF);
        Word(kAppIcon);
    } else {
        Text(control.text);
    }
    Word(0); // no creation data
}

} // namespace ui::win32
