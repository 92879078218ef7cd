#pragma once
// The windows' stored design: places in twips, the fonts and the fixed colours.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QWidget>

#include "ui/window_design.h"

namespace ozm::qt {

// 15 twips to the pixel at 96 dpi; Qt scales these pixels on denser screens.
constexpr int Px(int twips) { return twips / 15; }
constexpr QRect Twips(int left, int top, int width, int height) {
    return {Px(left), Px(top), Px(width), Px(height)};
}
constexpr QRect Twips(const design::Twips& t) { return Twips(t.left, t.top, t.width, t.height); }

// "MS Sans Serif" 8.25 pt where it is installed with Cyrillic, else the installed face whose
// widths come closest to it and fit every fixed-size label (chosen once, after QApplication).
QFont DesignFont(bool bold = false);

// A window's name, caption, font and client area of fixed size, as its design gives them.
void TakeDesign(QWidget& window, const design::Window& d);

// Makes the icon and the logo reachable under :/ozmirel/.
void UseResources();

// The program's icon in its 48, 32 and 16 pixel images.
QIcon ProgramIcon();


}  // namespace ozm::qt
