#pragma once
// Form1, the main window: its controls, Timer1 and the wiring of their events to the logic.
#include <windows.h>

#include <functional>

#include "accessible.h"
#include "base_window.h"
#include "fonts.h"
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
        : logic_(logic), widgets_(widgets), controls_(controls), onDestroyed_(std::move(onDestroyed)) {}
    ~Form1();

    // Creates the window and its controls, starts Timer1 and runs Load; the window stays hidden.
    bool Create(HINSTANCE instance);
    // Shows it at its place, the slider with the focus.
    void Show();
    int Dpi() const { return dpi_; }

private:
    friend class BaseWindow<Form1>;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK SliderProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);

    void CreateControls();
    void Layout();
    SIZE ClientSize() const;
    void OnCommand(int id, int code);
    void OnDpiChanged(int dpi, const RECT& suggested);
    HBRUSH OnCtlColorStatic(HDC dc, HWND control);

    WindowLogic& logic_;
    FigureWidgets& widgets_;
    MainControls& controls_;
    std::function<void()> onDestroyed_;
    int dpi_ = 96;
    WindowFonts fonts_;
    HBRUSH labelBrush_ = nullptr;
    AccessibleNames names_;
    FocusKeeper focus_;
    bool sliderPressed_ = false;
};

}  // namespace ozm::win32
