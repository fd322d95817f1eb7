// The data view's input: keys, the input method, the mouse and the context menu, each turned
// into a move or an edit of the view's model.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "views/HexEdit.h"

namespace views {

// ---- Keyboard --------------------------------------------------------------------------------

namespace {

// One control character rejects the whole text. Enter, Tab, Backspace and Escape can carry texts
// such as 0x0D or 0x1B, and these must not be inserted as characters. Codes from 0x80 up pass, and
// so do both halves of a surrogate pair.
bool IsTypedText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

enum class Command { None, SelectAll, Copy, Cut, Paste, Undo };

// Both event() and keyPressEvent() ask this function, so a key claimed from the window's shortcuts
// is the same key that later runs as a command.
Command CommandOf(QKeyEvent* event)
{
    // Keys of the numeric pad carry an extra flag. Without removing it, the exact comparisons
    // below would fail for the pad's Insert and Delete.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::SelectAll))
        return Command::SelectAll;
    // matches() follows the key bindings of the platform; the explicit pair makes Ctrl+Insert work
    // whether or not the platform binds it.
    if (event->matches(QKeySequence::Copy) ||
        (event->key() == Qt::Key_Insert && modifiers == Qt::ControlModifier))
        return Command::Copy;
    // Shift+Delete has to be recognised here, before keyPressEvent() reaches its Delete case,
    // which would remove the selection without copying it.
    if (event->matches(QKeySequence::Cut) ||
        (event->key() == Qt::Key_Delete && modifiers == Qt::ShiftModifier))
        return Command::Cut;
    if (event->matches(QKeySequence::Paste) ||
        (event->key() == Qt::Key_Insert && modifiers == Qt::ShiftModifier))
        return Command::Paste;
    if (event->matches(QKeySequence::Undo) ||
        (event->key() == Qt::Key_Backspace && modifiers == Qt::AltModifier))
        return Command::Undo;
    return Command::None;
}

// The list has to agree with the moves and deletions in keyPressEvent(). A key handled there but
// absent here could be taken by a window shortcut first. Enter and Escape stay out because the
// view passes them on.
bool IsEditingKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

bool IsTyping(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl alone makes a command, Ctrl with Alt (AltGr) a character.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier))
        return false;
    return IsTypedText(event->text());
}

} // namespace

// Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes the key
// arrive as an ordinary key press instead.
bool CHEXEdit::event(QEvent* event)
{
    // The keys the view handles itself are not taken away by shortcuts of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (CommandOf(key) != Command::None || IsEditingKey(key->key()) || IsTyping(key)) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Commands are tried first, then moves and deletions, then typed text. The order matters because
// one key can fit several groups. What fits none is ignored, so Qt offers it to the parent widget.
void CHEXEdit::keyPressEvent(QKeyEvent* event)
{
    switch (CommandOf(event)) {
    case Command::SelectAll:
        SelectAll();
        return;
    case Command::Copy:
        Copy();
        return;
    case Command::Cut:
        Cut();
        return;
    case Command::Paste:
        Paste();
        return;
    case Command::Undo:
        Undo();
        return;
    case Command::None:
        break;
    }

    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    // The caret may lie before the anchor after a backward selection, so the two ends are put in
    // text order.
    const Position from = std::min(Anchor(), Caret());
    const Position to = std::max(Anchor(), Caret());
    switch (event->key()) {
    // A plain Left with a selection goes to its start and no further: with the anchor at column 3
    // and the caret at 8, the caret lands on 3, and Right would leave it on 8. With Shift or Ctrl
    // the move starts from the caret instead.
    case Qt::Key_Left:
        if (HasSelection() && !shift && !control)
            MoveCaret(from, false);
        else
            MoveCaret(control ? m_model.PreviousWord(Caret()) : m_model.PreviousCharacter(Caret()),
                      shift);
        return;
    case Qt::Key_Right:
        if (HasSelection() && !shift && !control)
            MoveCaret(to, false);
        else
            MoveCaret(control ? m_model.NextWord(Caret()) : m_model.NextCharacter(Caret()), shift);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int visible = VisibleLines();
        qint64 step = 1;
        if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)
            step = visible;
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp)
            step = -step;
        const qint64 line = std::clamp<qint64>(Caret().line + step, 0, m_model.LineCount() - 1);
        // The horizontal place is measured just when none is remembered, from the line the caret
        // is still on. A short line passed on the way therefore does not replace it.
        if (m_desiredX < 0)
            m_desiredX = ColumnX(LineText(Caret().line), Caret().column);
        // This has to come before the caret moves, because the distance is taken from its old
        // line. After the clamp above, the view scrolls by 3 lines, not 10.
        if (std::abs(step) > 1) // a page moves the view with the caret
            ScrollToLine(FirstVisibleLine() + (line - Caret().line));
        MoveCaret({line, ColumnAtX(LineText(line), m_desiredX)}, shift, true);
        return;
    }
    case Qt::Key_Home:
        MoveCaret(control ? Position{} : Position{Caret().line, 0}, shift);
        return;
    case Qt::Key_End:
        MoveCaret(control ? m_model.EndPosition()
                          : Position{Caret().line, LineLength(Caret().line)},
                  shift);
        return;
    // A selection is deleted as a whole, even with Ctrl held. At the start of the text nothing is
    // left to delete, but the key still counts as handled.
    case Qt::Key_Backspace:
        if (HasSelection())
            DeleteSelection();
        else if (Caret() != Position{})
            Replace(control ? m_model.PreviousWord(Caret()) : m_model.PreviousCharacter(Caret()),
                    Caret(), QString(), false);
        return;
    case Qt::Key_Delete:
        if (HasSelection())
            DeleteSelection();
        else if (Caret() != m_model.EndPosition())
            Replace(Caret(), control ? m_model.NextWord(Caret()) : m_model.NextCharacter(Caret()),
                    QString(), false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The dialog around the view decides what Enter and Escape do.
        event->ignore();
        return;
    default:
        break;
    }
    // Anchor and caret bound the replaced range, so typing overwrites a selection; where they are
    // equal it inserts.
    if (IsTyping(event)) {
        Replace(Anchor(), Caret(), event->text(), true);
        return;
    }
    event->ignore();
}

void CHEXEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Text still being composed leaves the view's text alone; the committed string replaces the
    // selection.
    if (!event->commitString().isEmpty())
        Replace(Anchor(), Caret(), event->commitString(), true);
    event->accept();
}

QVariant CHEXEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // The caret's rectangle is converted from the viewport's coordinates to those of the
        // widget, which Qt expects here.
        return QRect(viewport()->mapTo(this, CaretRect().topLeft()), CaretRect().size());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return static_cast<int>(Caret().column);
    case Qt::ImAnchorPosition:
        // The surrounding text is the caret's line alone, and both positions are columns in it. An
        // anchor on another line has no column there, so the caret's is given and the input method
        // sees no selection.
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
    const Position position = PositionAtPoint(event->position().toPoint());
    MoveCaret(position, event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
}

void CHEXEdit::mouseMoveEvent(QMouseEvent* event)
{
    // The button state is tested besides m_dragging, so a drag whose release never arrived does
    // not go on selecting.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        MoveCaret(PositionAtPoint(event->position().toPoint()), true);
}

void CHEXEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CHEXEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Position position = PositionAtPoint(event->position().toPoint());
    // The model is moved directly to set the anchor at the word's start; the view's own
    // MoveCaret() then extends to its end.
    m_model.MoveCaret(WordStart(position), false);
    MoveCaret(WordEnd(position), true);
    // Moving the mouse while the second click is held leaves the selected word as it is.
    m_dragging = false;
}

// The enabled states are taken once, while the menu is built, so each opening needs a new menu. It
// belongs to the given parent.
QMenu* CHEXEdit::CreateContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto add = [this, menu](const QString& text, bool enabled, void (CHEXEdit::*action)()) {
        QAction* item = menu->addAction(text);
        item->setEnabled(enabled);
        // Passing the view as context ends the connection when the view is destroyed, so the
        // captured pointer is not used after that.
        connect(item, &QAction::triggered, this, [this, action] { (this->*action)(); });
        return item;
    };
    add(tr("&Undo"), CanUndo(), &CHEXEdit::Undo);
    menu->addSeparator();
    add(tr("Cu&t"), HasSelection(), &CHEXEdit::Cut);
    QAction* copy = menu->addAction(tr("&Copy"));
    copy->setEnabled(HasSelection());
    connect(copy, &QAction::triggered, this, [this] { Copy(); });
    add(tr("&Paste"), !QGuiApplication::clipboard()->text().isEmpty(), &CHEXEdit::Paste);
    add(tr("&Delete"), HasSelection(), &CHEXEdit::DeleteSelection);
    menu->addSeparator();
    // The entry is disabled for an empty text and for one already selected from start to end. With
    // the anchor at the end and the caret at the start it stays enabled.
    add(tr("Select &All"),
        m_model.CharacterCount() > 0 &&
            !(Anchor() == Position{} && Caret() == m_model.EndPosition()),
        &CHEXEdit::SelectAll);
    return menu;
}

void CHEXEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(this);
    // popup() returns at once while the menu is still open, so the menu has to delete itself when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace views
