#pragma once
// Where a slider's thumb stands, and mouse gestures on it.
#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

inline QRect ThumbRect(const QSlider& slider) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.subControls = QStyle::SC_All;
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    option.upsideDown = slider.invertedAppearance();
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
}

inline void MoveHeld(QWidget* widget, QPoint to) {
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Drags the thumb by dx and releases the button at `release`, relative to the slider; pressed
// at the thumb's middle, or `y` px down the slider under it.
inline void DragThumb(QSlider* slider, int dx, QPoint release, int y = -1) {
    QPoint from = ThumbRect(*slider).center();
    if (y >= 0) from.setY(y);
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    MoveHeld(slider, from + QPoint(dx / 2, 0));
    MoveHeld(slider, release);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, release);
}

// A click beside the thumb, towards its maximum end: on the channel, or `y` px down the slider.
inline void ClickBesideThumb(QSlider* slider, int y = -1) {
    const QRect thumb = ThumbRect(*slider);
    QTest::mouseClick(slider, Qt::LeftButton, {},
                      QPoint((thumb.right() + slider->width()) / 2, y >= 0 ? y : thumb.center().y()));
}
