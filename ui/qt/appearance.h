#pragma once
// The windows' fonts, icon and logo, and what a window takes from its design.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QWidget>

#include "ui/window_design.h"

namespace ozm::qt {

// "MS Sans Serif" 8.25 pt where it is installed with Cyrillic, else the installed face whose
// widths come closest to it and fit every fixed-size label (chosen once, after QApplication).
QFont DesignFont(bool bold = false);

// A window's name, caption, font and client area of fixed size, as its design gives them.
void ApplyDesign(QWidget& window, const design::Window& d);

// Makes the icon and the logo reachable under :/ozmirel/.
void UseResources();

// The program's icon in its 48, 32 and 16 pixel images.
QIcon ProgramIcon();

}  // namespace ozm::qt
