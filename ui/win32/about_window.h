#pragma once
// Form2, the About window: its design's controls, and OK.
#include <windows.h>

#include "designed_window.h"
#include "ui/window_logic.h"

namespace ozm::win32 {

class Form2 : public DesignedWindow<Form2> {
public:
    static constexpr const wchar_t* kClass = L"OzmirelForm2";
    // A caption but no system menu, hence no close box and no icon; a thin fixed frame. Its
    // class carries an empty icon, for window systems that look there.
    static constexpr DWORD kStyle = WS_CAPTION | WS_CLIPCHILDREN;
    // No owner window: listed in the taskbar as a window of its own.
    static constexpr DWORD kExStyle = WS_EX_APPWINDOW;
    static bool Register(HINSTANCE instance);

    explicit Form2(WindowLogic& logic)
        : DesignedWindow(design::kForm2, [this](design::Command c) { logic_.Give(c); }), logic_(logic) {}
    ~Form2();

    HWND Tooltip() const { return designed_.Tooltip(); }

private:
    friend class BaseWindow<Form2>;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    WindowLogic& logic_;
};

}  // namespace ozm::win32
