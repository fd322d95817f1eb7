#pragma once

#include <QComboBox>

namespace ui {

// A dialog's drop-down list. It differs from Qt's only in what assistive technology gets: its
// name is the label the template gives it ("Pin 0:"), its value the item shown, where Qt's own
// interface on Linux names the list by its current item.
class CDropList final : public QComboBox {
    Q_OBJECT

public:
    explicit CDropList(QWidget* parent);
};

} // namespace ui
