#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/DialogTemplate.h"

namespace ui::win32 {

// How a dialog is shown: the main window and the About box are pop-ups with a caption and a
// system menu; a page is a child control of the tab control.
enum class Role { Popup, Child };

// The window class a control is created with instead of its kind's, by control ID (the data
// view a page adopts for an edit field); null keeps the kind's class. A Custom control without
// one is a tab control, the only custom control our templates hold.
using ClassOverride = std::function<const wchar_t*(int id)>;

// An in-memory extended dialog template built from one of our templates, so that the platform
// itself lays the controls out in dialog units of the dialog font and keeps their tab order.
// Aligned as the dialog manager wants it: pass Data() to CreateDialogIndirectParamW.
class CTemplateBuilder {
public:
    CTemplateBuilder(const DialogTemplate& dialog, Role role, const ClassOverride& classOf = {});

    const void* Data() const { return m_words.data(); }
    std::size_t Size() const { return m_words.size() * sizeof(uint16_t); }

    // The window style a control of this kind and style is created with.
    static uint32_t ControlStyle(const ControlTemplate& control);

private:
    void Word(uint16_t value) { m_words.push_back(value); }
    void Dword(uint32_t value);
    void Text(const char* utf8);
    void AlignToDword();
    void Control(const ControlTemplate& control, const ClassOverride& classOf);
    void ClassName(const wchar_t* name);
    void KindClass(Kind kind);

    std::vector<uint16_t> m_words;
};

} // namespace ui::win32
