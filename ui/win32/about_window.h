#pragma once
// Form2, the About window: pure layout, and OK.
#include <windows.h>

#include "base_window.h"
#include "fonts.h"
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

    explicit Form2(WindowLogic& logic) : logic_(logic) {}
    ~Form2();

    // Loads it from its design at its fixed place, hidden.
    bool Create(HINSTANCE instance);
    void Show();
    HWND Tooltip() const { return tooltip_; }

private:
    friend class BaseWindow<Form2>;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    void CreateControls();
    void Layout();
    void PaintLines(HDC dc);
    void OnDpiChanged(int dpi, const RECT& suggested);
    SIZE ClientSize() const;

    WindowLogic& logic_;
    int dpi_ = 96;
    WindowFonts fonts_;
    HBITMAP logo_ = nullptr;
    HWND tooltip_ = nullptr;
    FocusKeeper focus_;
};

}  // namespace ozm::win32
