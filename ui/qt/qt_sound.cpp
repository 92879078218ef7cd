#include "qt_sound.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>

namespace ozm::qt {

void QtSound::Beep() {
    QApplication::beep();
    // Flushing only writes the queued request; it delivers no events, so no handler of ours
    // runs between the beep and an end of the program.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection()) xcb_flush(connection);
    }
}

}  // namespace ozm::qt
