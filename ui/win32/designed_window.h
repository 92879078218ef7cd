#pragma once
// What both windows do alike: made from their design at the screen's dpi, placed whole on the
// screen and kept so when the display changes, their controls laid out again at a new dpi, the
// focus kept as a dialog keeps it.
#include <windows.h>

#include <string>

#include "base_window.h"
#include "designed_controls.h"
#include "layout.h"
#include "utf16.h"

namespace ozm::win32 {

template <class Derived>
class DesignedWindow : public BaseWindow<Derived> {
public:
    // Creates the window hidden; its controls come with WM_CREATE.
    bool Create(HINSTANCE instance) {
        dpi_ = ScreenDpi();
        const std::wstring caption = Widen(d_.caption);
        return ::CreateWindowExW(Derived::kExStyle, Derived::kClass, caption.c_str(), Derived::kStyle, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                                 static_cast<Derived*>(this)) != nullptr;
    }
    // Shows it at its place, the first control that takes the focus with it.
    void Show() {
        ::ShowWindow(this->hwnd_, SW_SHOW);
        ::SetForegroundWindow(this->hwnd_);
    }
    int Dpi() const { return dpi_; }
    const DesignedControls& Controls() const { return designed_; }

protected:
    DesignedWindow(const design::Window& d, std::function<void(design::Command)> onCommand)
        : d_(d), designed_(d, std::move(onCommand)) {}

    // The messages both windows answer alike; true where `msg` was one of them. WM_CREATE makes
    // the controls and places the window; WM_DESTROY is left to the window as well.
    bool HandleDesigned(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
        if (designed_.Handle(msg, wp, lp, result)) return true;
        switch (msg) {
            case WM_CREATE:
                designed_.Create(this->hwnd_, dpi_);
                PlaceClientArea(this->hwnd_, POINT{Pixels(d_.client.left, dpi_), Pixels(d_.client.top, dpi_)},
                                ClientSize());
                return false;
            case WM_ACTIVATE:
                focus_.OnActivate(this->hwnd_, wp, designed_.First());
                result = 0;
                return true;
            case WM_DISPLAYCHANGE:
                KeepWhole(this->hwnd_, ClientSize());
                result = 0;
                return true;
            case WM_DPICHANGED:
                dpi_ = LOWORD(wp);
                designed_.Layout(dpi_);
                FollowDpiChange(this->hwnd_, *reinterpret_cast<const RECT*>(lp), ClientSize());
                ::InvalidateRect(this->hwnd_, nullptr, TRUE);
                result = 0;
                return true;
            case WM_DESTROY: designed_.Destroy(); return false;
        }
        return false;
    }

    SIZE ClientSize() const { return SIZE{Pixels(d_.client.width, dpi_), Pixels(d_.client.height, dpi_)}; }

    const design::Window& d_;
    int dpi_ = 96;
    DesignedControls designed_;
    FocusKeeper focus_;
};

}  // namespace ozm::win32
