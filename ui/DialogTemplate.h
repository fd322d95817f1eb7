#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace ui {

// What a template control becomes. Each kind maps to one control class of each toolkit (a Qt
// widget class, a Win32 window class).
enum class Kind {
    GroupBox,    // a frame with a caption
    Label,       // static text, left-aligned, wraps at word breaks like a dialog label
    Icon,        // the application icon
    Edit,        // single-line edit, or multi-line with style::kMultiLine
    PushButton,  // push button; style::kDefault makes it the default button
    RadioButton, // automatic radio button
    DropList,    // drop-down list combo box (no typing)
    Custom,      // a control the dialog supplies itself (adopted by the toolkit's layer), such as
                 // the tab control or the data view
};

namespace style {
constexpr unsigned kTabStop = 1u << 0;
constexpr unsigned kGroup = 1u << 1; // starts a group of controls
constexpr unsigned kDisabled = 1u << 2;
constexpr unsigned kBorder = 1u << 3;
constexpr unsigned kVScroll = 1u << 4;
constexpr unsigned kAutoHScroll = 1u << 5;
constexpr unsigned kAutoVScroll = 1u << 6;
constexpr unsigned kMultiLine = 1u << 7;
constexpr unsigned kReadOnly = 1u << 8;
constexpr unsigned kDefault = 1u << 9;  // the default push button
constexpr unsigned kChecked = 1u << 10; // a radio button checked when created
} // namespace style

// Controls without an ID of their own (labels, group boxes).
constexpr int kNoId = -1;
// The buttons that end a dialog through OnOK and OnCancel.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// One control of a dialog template: its position and size are in dialog units.
struct ControlTemplate {
    int id;
    Kind kind;
    const char* text; // UTF-8
    int x, y, w, h;
    unsigned style;
};

// The font of every dialog, in which its dialog units are measured: given here once, for every
// toolkit under the pages.
inline constexpr char kDialogFontFace[] = "MS Shell Dlg";
inline constexpr int kDialogFontPoints = 8;

// A dialog template: the data the dialog layer builds a dialog's controls from. The order of
// the controls is the tab order.
struct DialogTemplate {
    int id;
    const char* caption; // UTF-8; empty for a child page
    int width, height;   // dialog units
    std::span<const ControlTemplate> controls;
};

// The name assistive technology gives an edit field or a drop list: the text of its label, the
// label just before it in template order or, where the template places the label after its
// field, the one just after it; a mnemonic's "&" removed. Empty for any other control and for a
// field without a label beside it. Buttons and radios are named by their own text.
std::u16string FieldLabel(const DialogTemplate& dialogTemplate, std::size_t index);

// A caption as it is read out: the "&" that marks a mnemonic letter dropped, "&&" read as "&".
std::u16string WithoutMnemonic(std::u16string_view text);

} // namespace ui
