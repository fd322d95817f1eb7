#pragma once

#include <QRadioButton>

namespace ui {

// A dialog's radio button. It differs from Qt's only in what assistive technology gets: its
// press and toggle actions click it, so a screen reader that checks it runs the same handler
// as a mouse click, once.
class CRadioButton final : public QRadioButton {
    Q_OBJECT

public:
    CRadioButton(const QString& text, QWidget* parent);
};

} // namespace ui
