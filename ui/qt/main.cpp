#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Qt ends a program that can open no display with a fatal error: an abort, a core dump where a
// crash handler runs, after a few lines of its own. Until the application is made, what Qt says
// is kept back; with no display the program says so in one line and ends with status 1, and
// otherwise the kept lines are passed on as Qt would have written them.
class DisplayOrEnd {
public:
    DisplayOrEnd() { previous_ = qInstallMessageHandler(&Keep); }
    ~DisplayOrEnd() {
        qInstallMessageHandler(previous_);
        for (const Kept& m : kept_) {
            const QMessageLogContext context(nullptr, 0, nullptr, m.category.c_str());
            (previous_ ? previous_ : qt_message_output)(m.type, context, m.text);
        }
    }

private:
    struct Kept {
        QtMsgType type;
        std::string category;
        QString text;
    };
    static void Keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "ozmirel: no display could be opened (DISPLAY=%s, WAYLAND_DISPLAY=%s)\n",
                         Shown("DISPLAY"), Shown("WAYLAND_DISPLAY"));
            std::_Exit(1);
        }
        kept_.push_back({type, context.category ? context.category : "", text});
    }
    static const char* Shown(const char* name) {
        const char* value = std::getenv(name);
        return value && *value ? value : "(unset)";
    }
    static inline QtMessageHandler previous_ = nullptr;
    static inline std::vector<Kept> kept_;
};

}  // namespace

int main(int argc, char** argv) {
    // Before any child starts: a launcher may have left SIGCHLD ignored.
    ozm::platform::KeepEndedChildrenUntilWaited();
    ozm::qt::PreferX11WhereReachable();
    // The desktop id, as the window's class on X11 (WM_CLASS) and its app id on Wayland: shells
    // match the window to its launcher and icon by it.
    QCoreApplication::setApplicationName("org.example.Ozmirel");
    auto displayOrEnd = std::make_unique<DisplayOrEnd>();
    QApplication app(argc, argv);
    displayOrEnd.reset();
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
