#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <functional>

#include "desktop.h"
#include "appearance.h"
#include "platform/linux/child_process.h"
#include "platform/platform.h"
#include "program.h"
#include "qt_sound.h"

namespace {

// Runs `then` once the widget has been painted for the first time, after that paint.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& widget, std::function<void()> then) : then_(std::move(then)) {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && then_) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, std::exchange(then_, nullptr));
        }
        return false;
    }

private:
    std::function<void()> then_;
};

}  // namespace

int main(int argc, char** argv) {
    // Before any child starts: a launcher may have left SIGCHLD ignored.
    ozm::platform::KeepEndedChildrenUntilWaited();
    ozm::qt::PreferX11WhereReachable();
    // The desktop id, as the window's class on X11 (WM_CLASS) and its app id on Wayland: shells
    // match the window to its launcher and icon by it.
    QCoreApplication::setApplicationName("org.example.Ozmirel");
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName("org.example.Ozmirel");
    QApplication::setWindowIcon(ozm::qt::ProgramIcon());

    auto memory = ozm::platform::MakeMemorySource();
    auto numbers = ozm::platform::MakeNumberConventions();
    auto blocks = ozm::platform::MakeBlockSource();
    auto process = ozm::platform::MakeProcess();
    ozm::qt::QtSound sound;

    ozm::qt::Program program({*memory, *numbers, *blocks, sound, *process});
    program.Start();
    // The clean-out's processes and threads come after the toolkit's, which the window needs
    // to show at all, where the user's limits leave room for only one of the two.
    AfterFirstPaint ready(program.Main(), [&] { blocks->GetReady(); });
    // Closing Form1 ends the loop and the program, with no clean-out.
    return app.exec();
}
