#pragma once
// Form2, the About window: its design's controls, and OK.
#include <windows.h>

#include "base_window.h"
#include "designed_controls.h"
#include "ui/window_logic.h"

namespace ozm::win32 {

class Form2 : public BaseWindow<Form2> {
public:
    static constexpr const wchar_t* kClass = L"OzmirelForm2";
    // A caption but no system menu, hence no close box and no icon; a thin fixed frame.
    static constexpr DWORD kStyle = WS_CAPTION | WS_CLIPCHILDREN;
    // No owner window: listed in the taskbar as a window of its own.
    static constexpr DWORD kExStyle = WS_EX_APPWINDOW;
    static bool Register(HINSTANCE instance);

    explicit Form2(WindowLogic& logic)
        : logic_(logic), designed_(design::kForm2, [this](design::Command c) { logic_.Give(c); }) {}
    ~Form2();

    // Loads it from its design at its fixed place, hidden.
    bool Create(HINSTANCE instance);
    void Show();
    const DesignedControls& Controls() const { return designed_; }
    HWND Tooltip() const { return designed_.Tooltip(); }

private:
    friend class BaseWindow<Form2>;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    SIZE ClientSize() const;

    WindowLogic& logic_;
    int dpi_ = 96;
    DesignedControls designed_;
    FocusKeeper focus_;
};

}  // namespace ozm::win32
