#include <QApplication>

#include "desktop.h"
#include "look.h"
#include "platform/platform.h"
#include "program.h"
#include "qt_sound.h"

int main(int argc, char** argv) {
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
    // Closing Form1 ends the loop and the program, with no clean-out.
    return app.exec();
}
