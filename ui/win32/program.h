#pragma once
// The Win32 program: the one main window and, while it is up, the one About window, over the
// shared window logic; the platform's ports come from outside, so tests can plug in fakes.
#include <windows.h>

#include <functional>
#include <memory>

#include "about_window.h"
#include "figure_widgets.h"
#include "ui/main_controls.h"
#include "main_window.h"
#include "ui/window_logic.h"

namespace ozm::win32 {

class Program : public ozm::WindowSystem {
public:
    // onMainClosed: the main window has been closed by the user; the message loop should end.
    Program(HINSTANCE instance, PlatformPorts ports, std::function<void()> onMainClosed);
    ~Program() override;

    // Creates Form1, runs its Load and shows it. False when the window cannot be made.
    bool Start();
    // Tab, arrow and Space keys among the active window's controls; true when it took msg.
    bool PreTranslate(MSG& msg);

    HWND Main() const { return form1_ ? form1_->Hwnd() : nullptr; }
    HWND About() const { return form2_ ? form2_->Hwnd() : nullptr; }
    const Form1* MainWindow() const { return form1_.get(); }
    const Form2* AboutWindow() const { return form2_.get(); }
    const WindowLogic& Logic() const { return logic_; }
    const MainControls& Controls() const { return controls_; }

    void HideMain() override;
    void ShowMain() override;
    void ShowAbout() override;
    void UnloadAbout() override;

private:
    HINSTANCE instance_;
    FigureWidgets widgets_;
    MainControls controls_{widgets_};
    WindowLogic logic_;
    std::function<void()> onMainClosed_;
    std::unique_ptr<Form1> form1_;
    std::unique_ptr<Form2> form2_;
    // OK unloads Form2 from inside Form2's own handler: its window goes at once, the object
    // waits here until nothing of it is running.
    std::unique_ptr<Form2> unloaded_;
};

// The message loop; returns the exit status.
int RunMessageLoop(Program& program);

}  // namespace ozm::win32
