#include "ui/Dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>

#include "ui/GroupFrame.h"
#include "ui/MessageBox.h"
#include "ui/RadioButton.h"

namespace ui {

CDialogBase::CDialogBase(const DialogTemplate& dialogTemplate)
    : QDialog(nullptr), m_template(dialogTemplate),
      m_font(DialogFont(dialogTemplate.fontFace, dialogTemplate.fontPoints)), m_units(m_font)
{
}

CDialogBase::~CDialogBase() = default;

bool CDialogBase::Create(QWidget* parent)
{
    setParent(parent, Qt::Widget);
    setVisible(false);
    Build();
    return OnInitDialog();
}

int CDialogBase::DoModal(QWidget* parent)
{
    if (parent)
        setParent(parent, windowFlags() | Qt::Dialog);
    Build();
    if (OnInitDialog())
        FocusFirstControl();
    return exec();
}

void CDialogBase::EndDialog(int result)
{
    QDialog::done(result);
}

void CDialogBase::Build()
{
    if (m_built)
        return;
    m_built = true;
    setFont(m_font);
    if (m_template.caption && *m_template.caption)
        setWindowTitle(QString::fromUtf8(m_template.caption));
    resize(m_units.ToPixels(QSize(m_template.width, m_template.height)));

    QWidget* previousTabStop = nullptr;
    for (const ControlTemplate& control : m_template.controls) {
        QWidget* widget = CreateControl(control);
        if (control.id != kNoId)
            m_controls[control.id] = widget;
        if (control.style & style::kTabStop) {
            if (previousTabStop)
                QWidget::setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        }
    }
    // Frames and labels lie under the controls they surround, whatever their template order,
    // and never take a click meant for a control.
    for (QObject* child : children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && w->property("merako_passive").toBool())
            w->lower();
    }
    // The OK and Cancel buttons (IDs 1 and 2) end a dialog through its own OnOK and OnCancel.
    if (auto* ok = qobject_cast<QAbstractButton*>(GetDlgItem(kIdOk)))
        connect(ok, &QAbstractButton::clicked, this, [this] { RunHandler([this] { OnOK(); }); });
    if (auto* cancel = qobject_cast<QAbstractButton*>(GetDlgItem(kIdCancel)))
        connect(cancel, &QAbstractButton::clicked, this,
                [this] { RunHandler([this] { OnCancel(); }); });
    ConnectMessageMap();
}

namespace {

// The scroll bars of a multi-line edit as a template describes it: a vertical bar only where
// the style asks for one, and never a horizontal bar (automatic horizontal scrolling).
void SetUpScrollBars(QAbstractScrollArea* area, unsigned controlStyle)
{
    area->setVerticalScrollBarPolicy((controlStyle & style::kVScroll) ? Qt::ScrollBarAlwaysOn
                                                                      : Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// A multi-line edit: lines never wrap, scroll bars as above.
void SetUpMultiLineEdit(QPlainTextEdit* edit, unsigned controlStyle)
{
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setReadOnly(controlStyle & style::kReadOnly);
    SetUpScrollBars(edit, controlStyle);
}

} // namespace

QWidget* CDialogBase::CreateControl(const ControlTemplate& control)
{
    const QString text = QString::fromUtf8(control.text ? control.text : "");
    QRect rect = m_units.ToPixels(control.x, control.y, control.w, control.h);
    QWidget* widget = nullptr;
    bool passive = false;

    if (auto it = m_controls.find(control.id); control.id != kNoId && it != m_controls.end()) {
        // Adopted: the dialog's own member object stands for this control.
        widget = it->second;
        widget->setParent(this);
        if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
            SetUpMultiLineEdit(edit, control.style);
        else if (auto* view = qobject_cast<QAbstractScrollArea*>(widget))
            SetUpScrollBars(view, control.style); // a view that draws its own text
    } else {
        switch (control.kind) {
        case Kind::Custom:
            widget = new QWidget(this);
            break;
        case Kind::GroupBox:
            widget = new CGroupFrame(text, this);
            passive = true;
            break;
        case Kind::Label: {
            auto* label = new QLabel(text, this);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // The stand-in for the dialog font can run a pixel or two wider than the face a layout
            // was made for: a label one line high grows to its text rather than wrap it out of
            // sight.
            if (rect.height() < 2 * QFontMetrics(m_font).height() &&
                !text.contains(QLatin1Char('\n')))
                rect.setWidth(std::max(rect.width(), label->sizeHint().width()));
            else
                label->setWordWrap(true);
            widget = label;
            passive = true;
            break;
        }
        case Kind::Icon: {
            auto* label = new QLabel(this);
            label->setPixmap(windowIcon().pixmap(rect.size()));
            widget = label;
            passive = true;
            break;
        }
        case Kind::Edit: {
            if (control.style & style::kMultiLine) {
                auto* edit = new QPlainTextEdit(this);
                SetUpMultiLineEdit(edit, control.style);
                widget = edit;
            } else {
                auto* edit = new QLineEdit(this);
                edit->setReadOnly(control.style & style::kReadOnly);
                edit->setFrame(control.style & style::kBorder);
                widget = edit;
            }
            break;
        }
        case Kind::PushButton: {
            auto* button = new QPushButton(text, this);
            // Enter in a field must not click a button: the dialog's OnOK decides what Enter does.
            button->setAutoDefault(false);
            button->setDefault(control.style & style::kDefault);
            widget = button;
            break;
        }
        case Kind::RadioButton: {
            auto* radio = new CRadioButton(text, this);
            radio->setChecked(control.style & style::kChecked);
            widget = radio;
            break;
        }
        case Kind::DropList: {
            auto* combo = new QComboBox(this);
            combo->setEditable(false);
            // The template gives the height of the opened list; the closed box has its own height.
            rect.setHeight(combo->sizeHint().height());
            widget = combo;
            break;
        }
        }
    }

    widget->setGeometry(rect);
    widget->setEnabled(!(control.style & style::kDisabled));
    if (passive) {
        widget->setProperty("merako_passive", true);
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget->setFocusPolicy(Qt::NoFocus);
    } else {
        widget->setFocusPolicy((control.style & style::kTabStop) ? Qt::StrongFocus
                                                                 : Qt::ClickFocus);
    }
    if (control.id != kNoId)
        widget->setProperty("merako_id", control.id);
    widget->show();
    return widget;
}

void CDialogBase::AdoptControl(int id, QWidget* widget)
{
    m_controls[id] = widget;
}

QWidget* CDialogBase::GetDlgItem(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

QString CDialogBase::GetDlgItemText(int id) const
{
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
        return edit->toPlainText();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* group = qobject_cast<CGroupFrame*>(w))
        return group->Title();
    return {};
}

void CDialogBase::SetDlgItemText(int id, const QString& text)
{
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
        // A field whose text was just set shows it from its first character, as a platform
        // edit box does: a long answer must show its start, not its tail.
        edit->setCursorPosition(0);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        edit->setPlainText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
}

bool CDialogBase::IsDlgButtonChecked(int id) const
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return button && button->isChecked();
}

void CDialogBase::CheckDlgButton(int id, bool checked)
{
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        button->setChecked(checked);
}

void CDialogBase::FocusFirstControl()
{
    for (const ControlTemplate& control : m_template.controls) {
        if (!(control.style & style::kTabStop) || control.id == kNoId)
            continue;
        QWidget* w = GetDlgItem(control.id);
        if (w && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

bool CDialogBase::OnInitDialog()
{
    return true;
}
void CDialogBase::OnOK()
{
    QDialog::accept();
}
void CDialogBase::OnCancel()
{
    QDialog::reject();
}

void CDialogBase::accept()
{
    OnOK();
}
void CDialogBase::reject()
{
    OnCancel();
}

void CDialogBase::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            OnOK();
            return;
        case Qt::Key_Escape:
            event->accept();
            OnCancel();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void CDialogBase::ConnectHandler(int id, Event event, std::function<void()> handler)
{
    QWidget* w = GetDlgItem(id);
    auto run = [this, handler = std::move(handler)] { RunHandler(handler); };
    switch (event) {
    case Event::Clicked:
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            connect(button, &QAbstractButton::clicked, this, run);
        break;
    case Event::SelChange:
        if (auto* combo = qobject_cast<QComboBox*>(w))
            connect(combo, &QComboBox::activated, this, run);
        break;
    }
}

void CDialogBase::RunHandler(const std::function<void()>& handler)
{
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
