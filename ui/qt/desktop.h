#pragma once
// How the two windows meet the desktop around them: the X11 path where a display is
// reachable, the window manager's hints, a place on the screen, and the accessibility roles.
#include <QPoint>

class QWidget;

namespace ozm::qt {

// Before the QApplication is made: where an X display is reachable and no platform was asked
// for, take the X11 path (XWayland in a Wayland session), where the windows keep their places,
// their decorations and the bell.
void PreferX11WhereReachable();

// Screen readers meet Form1 as a frame and Form2 as a dialog, each named by its title.
void UseWindowRoles();

enum class TitleBar { SystemMenuAndClose, TitleOnly };

// Asks the window manager for a title bar as given and no resizing, minimizing or maximizing,
// with no icon where there is no system menu. Shown the first time, and when its screen or the
// screen's size changes, the window is made whole on its screen: at `designed` (then where it
// stands) where it fits, else moved the least distance. Shown again, it comes back where it was
// when hidden.
void FitToDesktop(QWidget& window, TitleBar bar, QPoint designed);

}  // namespace ozm::qt
