#include "click_slider.h"

#include <QMouseEvent>

namespace ozm::qt {

ClickSlider::ClickSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setTickPosition(QSlider::TicksBelow);
}

void ClickSlider::mousePressEvent(QMouseEvent* event) {
    pressedHere_ = event->button() == Qt::LeftButton;
    QSlider::mousePressEvent(event);
}

void ClickSlider::mouseReleaseEvent(QMouseEvent* event) {
    // The base class settles the value first, so Click sees where the thumb stopped.
    QSlider::mouseReleaseEvent(event);
    const bool click = pressedHere_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) pressedHere_ = false;
    if (click) emit Click();
}

}  // namespace ozm::qt
