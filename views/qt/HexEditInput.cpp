// The data view's input: keys, the input method, the mouse and the context menu, translated
// into the calls of its editor, which moves and edits.
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <optional>
#include <string_view>

#include "views/qt/HexEdit.h"

namespace views {

// ---- Keyboard --------------------------------------------------------------------------------

namespace {

using Key = CHexEditor::Key;
using Command = CHexEditor::Command;

// Enter and Escape come out as Other too; keyPressEvent tells them apart by their Qt codes.
Key KeyOf(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return Key::Left;
    case Qt::Key_Right:
        return Key::Right;
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Down:
        return Key::Down;
    case Qt::Key_Home:
        return Key::Home;
    case Qt::Key_End:
        return Key::End;
    case Qt::Key_PageUp:
        return Key::PageUp;
    case Qt::Key_PageDown:
        return Key::PageDown;
    case Qt::Key_Backspace:
        return Key::Backspace;
    case Qt::Key_Delete:
        return Key::Delete;
    case Qt::Key_Insert:
        return Key::Insert;
    default:
        // Letters make commands through the platform's key bindings (CommandOf below).
        return Key::Other;
    }
}

// A modifier without a line here, such as the keypad flag, leaves no bit in the result. On macOS
// Qt by default reports the Command key as ControlModifier and the Control key as MetaModifier, so
// kControl stands for Command there.
CHexEditor::Modifiers ModifiersOf(Qt::KeyboardModifiers modifiers)
{
    CHexEditor::Modifiers result = CHexEditor::kNone;
    if (modifiers & Qt::ShiftModifier)
        result |= CHexEditor::kShift;
    if (modifiers & Qt::ControlModifier)
        result |= CHexEditor::kControl;
    if (modifiers & Qt::AltModifier)
        result |= CHexEditor::kAlt;
    if (modifiers & Qt::MetaModifier)
        result |= CHexEditor::kOther;
    return result;
}

// The platform's bindings first, then those of any text box.
std::optional<Command> CommandOf(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll))
        return Command::SelectAll;
    if (event->matches(QKeySequence::Copy))
        return Command::Copy;
    if (event->matches(QKeySequence::Cut))
        return Command::Cut;
    if (event->matches(QKeySequence::Paste))
        return Command::Paste;
    if (event->matches(QKeySequence::Undo))
        return Command::Undo;
    // Reached when none of the five platform bindings matched. An empty result means that the key
    // is not a command.
    return CHexEditor::CommandOf(KeyOf(event->key()),
                                 ModifiersOf(event->modifiers() & ~Qt::KeypadModifier));
}

// The result points into the string and owns nothing, so the string must outlive it. The callers
// here pass a temporary's view straight into a call, where it lives until the call returns;
// storing the view would leave it dangling.
std::u16string_view TextOf(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

bool IsTyping(QKeyEvent* event)
{
    return CHexEditor::IsTyped(TextOf(event->text()), ModifiersOf(event->modifiers()));
}

} // namespace

bool CHEXEdit::event(QEvent* event)
{
    // The keys the view handles itself are not taken away by shortcuts of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt sends ShortcutOverride before it tries shortcuts, and accepting it makes the key
        // arrive as an ordinary key press. The three tests follow the steps of keyPressEvent:
        // commands, moving and deleting, typing. A key newly handled there needs to pass here as
        // well, or a window shortcut can take it.
        if (CommandOf(key) || CHexEditor::MovesOrDeletes(KeyOf(key->key())) || IsTyping(key)) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CHEXEdit::keyPressEvent(QKeyEvent* event)
{
    // Commands go first because a binding may use a key the editor also handles: on Windows
    // Shift+Delete is a binding for Cut, while KeyOf maps Delete to an editing key.
    if (const std::optional<Command> command = CommandOf(event)) {
        m_editor.Do(*command);
        return;
    }
    if (m_editor.KeyPress(KeyOf(event->key()),
                          ModifiersOf(event->modifiers() & ~Qt::KeypadModifier)))
        return;
    // Tested before Type, since these keys carry control characters as their text, a carriage
    // return for Enter.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The dialog around the view decides what Enter and Escape do.
        event->ignore();
        return;
    default:
        break;
    }
    // A key the editor does not take is ignored, so that Qt offers it to the parent widget.
    if (!m_editor.Type(TextOf(event->text()), ModifiersOf(event->modifiers())))
        event->ignore();
}

void CHEXEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text reaches the editor. An event that merely updates a composition in
    // progress has an empty commit string and changes nothing.
    if (!event->commitString().isEmpty())
        m_editor.ReplaceSelection(TextOf(event->commitString()), true);
    event->accept();
}

QVariant CHEXEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // CaretRect is relative to the viewport, but Qt wants the widget's coordinates, which
        // differ by the frame and margins.
        return QRect(viewport()->mapTo(this, CaretRect().topLeft()), CaretRect().size());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return static_cast<int>(Caret().column);
    case Qt::ImAnchorPosition:
        return static_cast<int>(Anchor().line == Caret().line ? Anchor().column : Caret().column);
    case Qt::ImSurroundingText:
        return LineText(Caret().line);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Mouse and context menu ------------------------------------------------------------------

void CHEXEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_editor.Press(PositionAtPoint(event->position().toPoint()),
                   event->modifiers() & Qt::ShiftModifier);
}

void CHEXEdit::mouseMoveEvent(QMouseEvent* event)
{
    // In a move event button() is always NoButton; the buttons held down are in buttons().
    if (event->buttons() & Qt::LeftButton)
        m_editor.Drag(PositionAtPoint(event->position().toPoint()));
}

void CHEXEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button in the middle of a drag does not end it.
    if (event->button() == Qt::LeftButton)
        m_editor.EndDrag();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CHEXEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so mousePressEvent does not run for it; the
    // release that follows still reaches EndDrag.
    if (event->button() != Qt::LeftButton)
        return;
    m_editor.DoubleClick(PositionAtPoint(event->position().toPoint()));
}

// The parent owns the menu. Whether an item is enabled is decided once, while the menu is built,
// so a menu kept and shown again later would give stale answers.
QMenu* CHEXEdit::CreateContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto add = [this, menu](const QString& text, Command command) {
        QAction* item = menu->addAction(text);
        item->setEnabled(m_editor.Enabled(command));
        // The command is captured by value, as the parameter is gone when the item is chosen.
        // Naming this as the context drops the connection if the view is destroyed before the
        // menu.
        connect(item, &QAction::triggered, this, [this, command] { m_editor.Do(command); });
    };
    add(tr("&Undo"), Command::Undo);
    menu->addSeparator();
    add(tr("Cu&t"), Command::Cut);
    add(tr("&Copy"), Command::Copy);
    add(tr("&Paste"), Command::Paste);
    add(tr("&Delete"), Command::Delete);
    menu->addSeparator();
    add(tr("Select &All"), Command::SelectAll);
    return menu;
}

void CHEXEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(this);
    // popup returns at once, so the menu cannot be deleted here. Without this attribute each menu
    // would stay until the view itself is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace views
