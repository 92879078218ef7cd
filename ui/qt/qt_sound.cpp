#include "qt_sound.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QApplication>
#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace ozm::qt {
namespace {

// Long enough to hear two bells, short enough to feel like one sound.
constexpr auto kErrorPause = std::chrono::milliseconds(180);
constexpr auto kMostWait = std::chrono::milliseconds(300);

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

// The bell is the display server's to ring: once the server has answered a request sent after
// it, it has been rung, whenever this process ends. A server that does not answer is left.
void QtSound::Finish() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    const unsigned int request = xcb_get_input_focus(c).sequence;
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + kMostWait;
    // The toolkit's own thread reads the connection too: look for the answer, don't read for it.
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        const int answered = xcb_poll_for_reply(c, request, &reply, &error);
        free(reply);
        free(error);
        if (answered || xcb_connection_has_error(c) || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void QtSound::ErrorBeep() {
    Bell();
    std::this_thread::sleep_for(kErrorPause);
    Bell();
}

}  // namespace ozm::qt
