// The Qt program's sounds on a real X server: the plain beep is one bell, the error sound two
// bells far enough apart to be heard as two, each reaching the server before the call returns.
#include <gtest/gtest.h>
#include <poll.h>

#include <QApplication>
#include <vector>

#include "ui/qt/qt_sound.h"
// Last: Xlib's macros (None, Bool, Status) break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// The bells the X server rang, as another client on the display sees them.
class BellWatch {
public:
    BellWatch() : display_(XOpenDisplay(nullptr)) {
        int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (!display_ || !XkbQueryExtension(display_, &opcode, &event_, &error, &major, &minor)) return;
        XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
        XSync(display_, False);
        ready_ = true;
    }
    ~BellWatch() {
        if (display_) XCloseDisplay(display_);
    }
    bool Ready() const { return ready_; }

    // The server's times of the bells that arrive within the wait, in milliseconds.
    std::vector<unsigned long> Bells(int waitMs) {
        std::vector<unsigned long> times;
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        while (XPending(display_) > 0 || ::poll(&p, 1, waitMs) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
            const auto* xkb = reinterpret_cast<const XkbAnyEvent*>(&e);
            if (e.type == event_ && xkb->xkb_type == XkbBellNotify) times.push_back(xkb->time);
        }
        return times;
    }

private:
    Display* display_;
    int event_ = 0;
    bool ready_ = false;
};

}  // namespace

TEST(QtSound, PlainBeepIsOneBell) {
    BellWatch watch;
    ASSERT_TRUE(watch.Ready());
    ozm::qt::QtSound().Beep();
    EXPECT_EQ(watch.Bells(300).size(), 1u);
}

TEST(QtSound, ErrorSoundIsTwoBellsApart) {
    BellWatch watch;
    ASSERT_TRUE(watch.Ready());
    ozm::qt::QtSound().ErrorBeep();
    const auto bells = watch.Bells(300);
    ASSERT_EQ(bells.size(), 2u);
    EXPECT_GE(bells[1] - bells[0], 120u);
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
