/*
 * Turns template captions into plain text, and names an edit field or drop list from its
 * neighbours in the controls array, so reordering a template can change those names.
 */
#include "ui/DialogTemplate.h"

#include "core/TypedText.h"

namespace ui {

std::u16string WithoutMnemonic(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "R&&D &Go" becomes "R&D Go": a pair is written once and skipped whole, a lone "&" is
        // dropped, also at the very end.
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&')
                out.push_back(u'&');
            else
                continue;
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

std::u16string FieldLabel(const DialogTemplate& dialogTemplate, std::size_t index)
{
    const std::span<const ControlTemplate> controls = dialogTemplate.controls;
    if (index >= controls.size())
        return {};
    const Kind kind = controls[index].kind;
    if (kind != Kind::Edit && kind != Kind::DropList)
        return {};
    auto labelText = [&](std::size_t at) -> const char* {
        const ControlTemplate& control = controls[at];
        return control.kind == Kind::Label && control.text && *control.text ? control.text
                                                                            : nullptr;
    };
    // The label before wins when both neighbours qualify; one with null or empty text counts as
    // none.
    const char* label = index > 0 ? labelText(index - 1) : nullptr;
    if (!label && index + 1 < controls.size())
        label = labelText(index + 1);
    return label ? WithoutMnemonic(core::FromUtf8(label)) : std::u16string();
}

} // namespace ui
