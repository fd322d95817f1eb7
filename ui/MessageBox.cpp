/*
 * Funnels message boxes through one process-wide presenter pointer, falling back to the toolkit's
 * own presenter while it is null. The pointer is neither owned nor locked here, so an installed
 * presenter must stay alive until it is replaced.
 */
#include "ui/MessageBox.h"

#include "core/TypedText.h"

namespace ui {

namespace {

IMessagePresenter* g_presenter = nullptr;

IMessagePresenter& Presenter()
{
    return g_presenter ? *g_presenter : ToolkitMessagePresenter();
}

} // namespace

void MessageBox(Owner owner, std::u16string_view text, std::u16string_view title, Icon icon)
{
    Presenter().Show(owner, text, title, icon);
}

void ErrorBox(Owner owner, std::u16string_view text)
{
    MessageBox(owner, text, u"Error", Icon::Warning);
}

IMessagePresenter* SetMessagePresenter(IMessagePresenter* presenter)
{
    IMessagePresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

void ReportException(Owner owner, const char* what)
{
    // Null and empty both get the fallback sentence.
    const std::u16string text =
        core::FromUtf8(what && *what ? what : "An unsupported operation was attempted.");
    MessageBox(owner, text, ApplicationName(), Icon::Warning);
}

} // namespace ui
