#pragma once

#include <QWidget>

namespace ui {

// A dialog group box: an etched frame whose caption sits on its top line, as dialog templates
// lay controls out against it. Unlike QGroupBox it is not a container: the controls it frames
// are its siblings.
class CGroupFrame final : public QWidget {
    Q_OBJECT

public:
    CGroupFrame(const QString& title, QWidget* parent);
    QString Title() const { return m_title; }
    void SetTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};

} // namespace ui
