#pragma once
// Form1, the main window: its controls, Timer1 and the wiring of their events to the logic.
#include <windows.h>

#include <functional>

#include "base_window.h"
#include "designed_controls.h"
#include "figure_widgets.h"
#include "ui/main_controls.h"
#include "ui/window_logic.h"

namespace ozm::win32 {

class Form1 : public BaseWindow<Form1> {
public:
    static constexpr const wchar_t* kClass = L"OzmirelForm1";
    // No WS_CLIPCHILDREN: the group frame paints no inside of its own, the window does.
    static constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU;
    static constexpr DWORD kExStyle = 0;
    static bool Register(HINSTANCE instance);

    // onDestroyed: the window has gone by its close box, Close or Alt+F4.
    Form1(WindowLogic& logic, FigureWidgets& widgets, MainControls& controls, std::function<void()> onDestroyed)
        : logic_(logic),
          widgets_(widgets),
          controls_(controls),
          onDestroyed_(std::move(onDestroyed)),
          designed_(design::kForm1, [this](design::Command c) { logic_.Give(c); }) {}
    ~Form1();

    // Creates the window and its controls, starts Timer1 and runs Load; the window stays hidden.
    bool Create(HINSTANCE instance);
    // Shows it at its place, the slider with the focus.
    void Show();
    int Dpi() const { return dpi_; }
    const DesignedControls& Controls() const { return designed_; }
    // Timer1's id: a timer's, not a window's.
    static constexpr UINT_PTR kTimer1 = 1;

private:
    friend class BaseWindow<Form1>;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK SliderProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);

    void CreateControls();
    SIZE ClientSize() const;
    void OnDpiChanged(int dpi, const RECT& suggested);

    WindowLogic& logic_;
    FigureWidgets& widgets_;
    MainControls& controls_;
    std::function<void()> onDestroyed_;
    int dpi_ = 96;
    DesignedControls designed_;
    FocusKeeper focus_;
    bool sliderPressed_ = false;
};

}  // namespace ozm::win32
