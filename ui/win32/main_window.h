#pragma once
// Form1, the main window: its controls, Timer1 and the wiring of their events to the logic.
#include <windows.h>

#include <functional>

#include "designed_window.h"
#include "figure_widgets.h"
#include "ui/main_controls.h"
#include "ui/window_logic.h"

namespace ozm::win32 {

class Form1 : public DesignedWindow<Form1> {
public:
    static constexpr const wchar_t* kClass = L"OzmirelForm1";
    // No WS_CLIPCHILDREN: the group frame paints no inside of its own, the window does.
    static constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU;
    static constexpr DWORD kExStyle = 0;
    static bool Register(HINSTANCE instance);

    // onDestroyed: the window has gone by its close box, Close or Alt+F4.
    Form1(WindowLogic& logic, FigureWidgets& widgets, MainControls& controls, std::function<void()> onDestroyed)
        : DesignedWindow(design::kForm1, [this](design::Command c) { logic_.Give(c); }),
          logic_(logic),
          widgets_(widgets),
          controls_(controls),
          onDestroyed_(std::move(onDestroyed)) {}
    ~Form1();

    // Create() makes the window and its controls, starts Timer1 and runs Load; the window stays
    // hidden until Show().
    // Timer1's id: a timer's, not a window's.
    static constexpr UINT_PTR kTimer1 = 1;

private:
    friend class BaseWindow<Form1>;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK SliderProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);

    WindowLogic& logic_;
    FigureWidgets& widgets_;
    MainControls& controls_;
    std::function<void()> onDestroyed_;
    bool sliderPressed_ = false;
};

}  // namespace ozm::win32
