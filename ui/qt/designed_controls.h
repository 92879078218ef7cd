#pragma once
// A window's controls built from its design, each kind the same way in either window.
#include <QColor>
#include <QObject>
#include <QWidget>
#include <functional>

#include "ui/desktop_rules.h"
#include "ui/window_design.h"

namespace ozm::qt {

QColor ToQColor(Rgb colour);

// Makes one widget a row, named as the row is, at its place; puts the slider and the buttons in
// the tab chain in the rows' order; and calls `onCommand` with a button's command when it is
// clicked. Gives back the first control to take the focus.
QWidget* BuildControls(QWidget& window, const design::Window& d, const std::function<void(design::Command)>& onCommand);

}  // namespace ozm::qt
