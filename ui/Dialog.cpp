/*
 * Runs a dialog by driving the toolkit window it owns: the controls are built first, then
 * OnInitDialog may fill them, and then DoModal enters the modal loop while Create returns to its
 * caller. EndDialog supplies the result that DoModal hands back. Handlers connected here pass
 * through RunHandler, which turns an exception into an error box instead of letting it unwind into
 * the toolkit.
 */
#include "ui/Dialog.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "ui/MessageBox.h"

namespace ui {

// CreateDialogWindow receives the dialog before derived constructors have run; m_template and
// m_dataViews are declared ahead of m_window, so they are ready by then.
CDialogBase::CDialogBase(const DialogTemplate& dialogTemplate)
    : m_template(dialogTemplate), m_window(CreateDialogWindow(*this))
{
}

CDialogBase::~CDialogBase() = default;

bool CDialogBase::Create(WindowHandle parent)
{
    m_window->MakeChild(parent);
    m_window->Build();
    return OnInitDialog();
}

int CDialogBase::DoModal(Owner owner)
{
    const WindowHandle parent = owner.Dialog() ? owner.Dialog()->Window().Handle() : WindowHandle{};
    m_window->Build();
    // False from OnInitDialog leaves the focus as it is.
    if (OnInitDialog())
        FocusFirstControl();
    return m_window->RunModal(parent);
}

void CDialogBase::EndDialog(int result)
{
    m_window->End(result);
}

void CDialogBase::FocusFirstControl()
{
    // The control Tab would reach first: a hidden or disabled one is passed over.
    for (const ControlTemplate& control : m_template.controls) {
        if (!(control.style & style::kTabStop) || control.id == kNoId)
            continue;
        if (m_window->HasControl(control.id) && m_window->Enabled(control.id) &&
            m_window->Shown(control.id)) {
            m_window->Focus(control.id);
            return;
        }
    }
    m_window->Focus(kNoId);
}

bool CDialogBase::OnInitDialog()
{
    return true;
}
void CDialogBase::OnOK()
{
    EndDialog(kIdOk);
}
void CDialogBase::OnCancel()
{
    EndDialog(0); // a modal run that was cancelled returns 0, as a dialog without IDCANCEL does
}

void CDialogBase::ConnectHandler(int id, Event event, std::function<void()> handler)
{
    m_window->Connect(id, event, [this, handler = std::move(handler)] { RunHandler(handler); });
}

void CDialogBase::RunHandler(const std::function<void()>& handler)
{
    // bad_alloc and invalid_argument derive from std::exception, so they must be caught before it.
    try {
        handler();
    } catch (const std::bad_alloc&) {
        ReportException(this, "Out of memory.");
    } catch (const std::invalid_argument&) {
        ReportException(this, "Invalid argument.");
    } catch (const std::exception& e) {
        ReportException(this, e.what());
    } catch (...) {
        ReportException(this, nullptr);
    }
}

} // namespace ui
