#include "qt_sound.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <chrono>
#include <thread>

namespace ozm::qt {
namespace {

// Long enough to hear two bells, short enough to feel like one sound.
constexpr auto kErrorPause = std::chrono::milliseconds(180);

void Bell() {
    QApplication::beep();
    // Flushing only writes the queued request; it delivers no events, so no handler of ours
    // runs between the beep and an end of the program.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection()) xcb_flush(connection);
    }
}

}  // namespace

void QtSound::Beep() { Bell(); }

void QtSound::ErrorBeep() {
    Bell();
    std::this_thread::sleep_for(kErrorPause);
    Bell();
}

}  // namespace ozm::qt
