#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <unordered_map>

#include "ui/qt/DialogUnits.h"
#include "ui/qt/DropList.h"
#include "ui/qt/GroupFrame.h"
#include "ui/qt/QtDialog.h"
#include "ui/qt/RadioButton.h"
#include "views/qt/HexEdit.h"

namespace ui::qt {

QString ToQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text)
{
    return text.toStdU16String();
}

QWidget* FromHandle(WindowHandle handle)
{
    return static_cast<QWidget*>(handle.native);
}

WindowHandle ToHandle(QWidget* widget)
{
    return WindowHandle{widget};
}

void CQtDialog::accept()
{
    m_owner.OnOK();
}
void CQtDialog::reject()
{
    m_owner.OnCancel();
}

void CQtDialog::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            m_owner.OnOK();
            return;
        case Qt::Key_Escape:
            event->accept();
            m_owner.OnCancel();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

namespace {

// The data view as a page sees it: the hex dump view, through the page's two calls.
class CQtDataView final : public IDataView {
public:
    explicit CQtDataView(views::CHEXEdit* view) : m_view(view) {}
    void ShowHexDump(const uint8_t* data, uint32_t count) override
    {
        m_view->ShowHexDump(data, count);
    }
    std::u16string Text() const override { return FromQString(m_view->Text()); }
    views::CHEXEdit* View() const { return m_view; }

private:
    views::CHEXEdit* m_view;
};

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

class CQtDialogWindow final : public IDialogWindow {
public:
    explicit CQtDialogWindow(CDialogBase& dialog)
        : m_dialog(dialog), m_widget(new CQtDialog(dialog)), m_font(DialogFont()), m_units(m_font)
    {
    }
    ~CQtDialogWindow() override
    {
        // A window whose Qt parent went first is gone already, with its data views; a data view
        // of a window never built has no parent to take it.
        for (auto& entry : m_dataViews)
            if (!entry.second.View()->parent())
                delete entry.second.View();
        delete m_widget.data();
    }

    QDialog* Dialog() const { return m_widget.data(); }
    void AdoptWidget(int id, QWidget* widget) { m_controls[id] = widget; }
    QWidget* Control(int id) const
    {
        auto it = m_controls.find(id);
        return it == m_controls.end() ? nullptr : it->second;
    }

    WindowHandle Handle() const override { return ToHandle(m_widget.data()); }

    void MakeChild(WindowHandle parent) override
    {
        m_widget->setParent(FromHandle(parent), Qt::Widget);
        m_widget->setVisible(false);
    }

    int RunModal(WindowHandle parent) override
    {
        if (QWidget* p = FromHandle(parent))
            m_widget->setParent(p, m_widget->windowFlags() | Qt::Dialog);
        return m_widget->exec();
    }

    void End(int result) override { m_widget->done(result); }

    void Build() override;

    bool HasControl(int id) const override { return Control(id) != nullptr; }

    std::u16string Text(int id) const override
    {
        QWidget* w = Control(id);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return FromQString(edit->text());
        if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
            return FromQString(edit->toPlainText());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            return FromQString(button->text());
        if (auto* label = qobject_cast<QLabel*>(w))
            return FromQString(label->text());
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return FromQString(combo->currentText());
        if (auto* group = qobject_cast<CGroupFrame*>(w))
            return FromQString(group->Title());
        if (auto* view = qobject_cast<views::CHEXEdit*>(w))
            return FromQString(view->Text());
        return {};
    }

    void SetText(int id, std::u16string_view text) override
    {
        QWidget* w = Control(id);
        const QString value = ToQString(text);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(value);
            // A field whose text was just set shows it from its first character, as a platform
            // edit box does: a long answer must show its start, not its tail.
            edit->setCursorPosition(0);
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
            edit->setPlainText(value);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->setText(value);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            label->setText(value);
        }
    }

    bool Checked(int id) const override
    {
        auto* button = qobject_cast<QAbstractButton*>(Control(id));
        return button && button->isChecked();
    }
    void SetChecked(int id, bool checked) override
    {
        if (auto* button = qobject_cast<QAbstractButton*>(Control(id)))
            button->setChecked(checked);
    }

    void AddItem(int id, std::u16string_view text, int32_t data) override
    {
        if (auto* combo = Combo(id))
            combo->addItem(ToQString(text), data);
    }
    int ItemCount(int id) const override
    {
        const auto* combo = Combo(id);
        return combo ? combo->count() : 0;
    }
    int CurrentIndex(int id) const override
    {
        const auto* combo = Combo(id);
        return combo ? combo->currentIndex() : -1;
    }
    void SetCurrentIndex(int id, int index) override
    {
        if (auto* combo = Combo(id))
            combo->setCurrentIndex(index);
    }
    int32_t ItemData(int id, int index) const override
    {
        const auto* combo = Combo(id);
        return combo ? combo->itemData(index).toInt() : 0;
    }

    void Enable(int id, bool enabled) override
    {
        if (QWidget* w = Control(id))
            w->setEnabled(enabled);
    }
    bool Enabled(int id) const override
    {
        const QWidget* w = Control(id);
        return w && w->isEnabled();
    }
    void Show(int id, bool shown) override
    {
        if (QWidget* w = Control(id))
            w->setVisible(shown);
    }
    bool Shown(int id) const override
    {
        const QWidget* w = Control(id);
        return w && !w->isHidden();
    }
    std::u16string AccessibleName(int id) const override
    {
        const QWidget* w = Control(id);
        return w ? FromQString(w->accessibleName()) : std::u16string();
    }

    IDataView* DataView(int id) override
    {
        auto it = m_dataViews.find(id);
        return it == m_dataViews.end() ? nullptr : &it->second;
    }

    void FocusFirstControl() override
    {
        for (const ControlTemplate& control : m_dialog.Template().controls) {
            if (!(control.style & style::kTabStop) || control.id == kNoId)
                continue;
            QWidget* w = Control(control.id);
            if (w && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        m_widget->setFocus(Qt::OtherFocusReason);
    }

    void Connect(int id, Event event, std::function<void()> handler) override
    {
        QWidget* w = Control(id);
        switch (event) {
        case Event::Clicked:
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                QObject::connect(button, &QAbstractButton::clicked, m_widget.data(),
                                 [handler] { handler(); });
            break;
        case Event::SelChange:
            if (auto* combo = qobject_cast<QComboBox*>(w))
                QObject::connect(combo, &QComboBox::activated, m_widget.data(),
                                 [handler] { handler(); });
            break;
        }
    }

private:
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(Control(id)); }
    QWidget* CreateControl(const ControlTemplate& control);

    CDialogBase& m_dialog;
    QPointer<CQtDialog> m_widget;
    QFont m_font;
    CDialogUnits m_units;
    bool m_built = false;
    std::unordered_map<int, QWidget*> m_controls;
    std::unordered_map<int, CQtDataView> m_dataViews;
};

void CQtDialogWindow::Build()
{
    if (m_built)
        return;
    m_built = true;
    QDialog* self = m_widget.data();
    const DialogTemplate& dialogTemplate = m_dialog.Template();
    self->setFont(m_font);
    if (dialogTemplate.caption && *dialogTemplate.caption)
        self->setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    self->resize(m_units.ToPixels(QSize(dialogTemplate.width, dialogTemplate.height)));

    // The page's data views are the hex dump view, adopted as the page's own controls were.
    for (int id : m_dialog.DataViewIds()) {
        // Made without a parent, so that the template puts it in its place among the controls.
        auto* view = new views::CHEXEdit;
        m_controls[id] = view;
        m_dataViews.emplace(id, CQtDataView(view));
    }

    QWidget* previousTabStop = nullptr;
    for (std::size_t index = 0; index < dialogTemplate.controls.size(); ++index) {
        const ControlTemplate& control = dialogTemplate.controls[index];
        QWidget* widget = CreateControl(control);
        // A field says what it is for, as its label tells a sighted operator.
        if (const std::u16string name = FieldLabel(dialogTemplate, index); !name.empty())
            widget->setAccessibleName(ToQString(name));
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
    for (QObject* child : self->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && w->property("merako_passive").toBool())
            w->lower();
    }
    // The OK and Cancel buttons (IDs 1 and 2) end a dialog through its own OnOK and OnCancel.
    CDialogBase& dialog = m_dialog;
    if (auto* ok = qobject_cast<QAbstractButton*>(Control(kIdOk)))
        QObject::connect(ok, &QAbstractButton::clicked, self,
                         [&dialog] { dialog.RunHandler([&dialog] { dialog.OnOK(); }); });
    if (auto* cancel = qobject_cast<QAbstractButton*>(Control(kIdCancel)))
        QObject::connect(cancel, &QAbstractButton::clicked, self,
                         [&dialog] { dialog.RunHandler([&dialog] { dialog.OnCancel(); }); });
    m_dialog.ConnectMessageMap();
}

QWidget* CQtDialogWindow::CreateControl(const ControlTemplate& control)
{
    QDialog* self = m_widget.data();
    const QString text = QString::fromUtf8(control.text ? control.text : "");
    QRect rect = m_units.ToPixels(control.x, control.y, control.w, control.h);
    QWidget* widget = nullptr;
    bool passive = false;

    if (auto it = m_controls.find(control.id); control.id != kNoId && it != m_controls.end()) {
        // Adopted: the dialog's own object stands for this control.
        widget = it->second;
        widget->setParent(self);
        if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
            SetUpMultiLineEdit(edit, control.style);
        else if (auto* view = qobject_cast<QAbstractScrollArea*>(widget))
            SetUpScrollBars(view, control.style); // a view that draws its own text
    } else {
        switch (control.kind) {
        case Kind::Custom:
            widget = new QWidget(self);
            break;
        case Kind::GroupBox:
            widget = new CGroupFrame(text, self);
            passive = true;
            break;
        case Kind::Label: {
            auto* label = new QLabel(text, self);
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
            auto* label = new QLabel(self);
            label->setPixmap(self->windowIcon().pixmap(rect.size()));
            widget = label;
            passive = true;
            break;
        }
        case Kind::Edit: {
            if (control.style & style::kMultiLine) {
                auto* edit = new QPlainTextEdit(self);
                SetUpMultiLineEdit(edit, control.style);
                widget = edit;
            } else {
                auto* edit = new QLineEdit(self);
                edit->setReadOnly(control.style & style::kReadOnly);
                edit->setFrame(control.style & style::kBorder);
                // A single-line edit taller than its line shows the text at the top, as the
                // platform's edit control does, not in the middle.
                if (rect.height() > edit->sizeHint().height())
                    edit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                widget = edit;
            }
            break;
        }
        case Kind::PushButton: {
            auto* button = new QPushButton(text, self);
            // Enter in a field must not click a button: the dialog's OnOK decides what Enter does.
            button->setAutoDefault(false);
            button->setDefault(control.style & style::kDefault);
            widget = button;
            break;
        }
        case Kind::RadioButton: {
            auto* radio = new CRadioButton(text, self);
            radio->setChecked(control.style & style::kChecked);
            widget = radio;
            break;
        }
        case Kind::DropList: {
            auto* combo = new CDropList(self);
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

CQtDialogWindow& QtWindow(const CDialogBase& dialog)
{
    return static_cast<CQtDialogWindow&>(dialog.Window());
}

} // namespace

QDialog* Widget(const CDialogBase& dialog)
{
    return QtWindow(dialog).Dialog();
}

QWidget* Item(const CDialogBase& dialog, int id)
{
    return QtWindow(dialog).Control(id);
}

void Adopt(CDialogBase& dialog, int id, QWidget* widget)
{
    QtWindow(dialog).AdoptWidget(id, widget);
}

} // namespace ui::qt

namespace ui {

std::unique_ptr<IDialogWindow> CreateDialogWindow(CDialogBase& dialog)
{
    return std::make_unique<qt::CQtDialogWindow>(dialog);
}

} // namespace ui
