#include "qt_sound.h"

#include <QApplication>
#include <chrono>
#include <thread>

#include "x11.h"

namespace ozm::qt {
namespace {

// Long enough to hear two bells, short enough to feel like one sound.
constexpr auto kErrorPause = std::chrono::milliseconds(180);
constexpr auto kMostWait = std::chrono::milliseconds(300);

void Bell() {
    QApplication::beep();
    x11::Flush();  // before an end of the program straight after
}

}  // namespace

void QtSound::Beep() { Bell(); }

// The bell is the display server's to ring: once the server has answered a request sent after
// it, it has been rung, whenever this process ends.
void QtSound::Finish() { x11::WaitForServer(kMostWait); }

void QtSound::ErrorBeep() {
    Bell();
    std::this_thread::sleep_for(kErrorPause);
    Bell();
}

}  // namespace ozm::qt
