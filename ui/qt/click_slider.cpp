#include "click_slider.h"

#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace ozm::qt {
namespace {

// Styles take a press only over the groove and the thumb, drawn in the top half with the ticks
// below; here the slider's whole area takes it: a press anywhere counts as one on the groove's
// line at the nearest point along it, over the thumb where the thumb stands.
class WholeAreaTakesPress : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& at,
                                     const QWidget* widget) const override {
        QPoint on = at;
        if (control == CC_Slider && option->rect.contains(at)) {
            const QRect groove = subControlRect(CC_Slider, option, SC_SliderGroove, widget);
            if (groove.isValid()) on = {std::clamp(at.x(), groove.left(), groove.right()), groove.center().y()};
        }
        return QProxyStyle::hitTestComplexControl(control, option, on, widget);
    }
};

}  // namespace

ClickSlider::ClickSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setTickPosition(QSlider::TicksBelow);
    auto* whole = new WholeAreaTakesPress(style()->name());  // over the application's own style
    whole->setParent(this);
    setStyle(whole);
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
