#pragma once
#include <QAbstractButton>

namespace ozm::qt {

// The skinned push button of both windows: a painted gold face with hover, pressed and
// focus states and the caption centred. Clicks come from the mouse and from Space, as with
// any QAbstractButton, and from Enter while it has the focus; no window has a default button.
class GoldButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit GoldButton(const QString& caption, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ozm::qt
