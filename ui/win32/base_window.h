#pragma once
// One C++ object per window, bound to its HWND at WM_NCCREATE; the object outlives its window.
#include <windows.h>

namespace ozm::win32 {

template <class Derived>
class BaseWindow {
public:
    HWND Hwnd() const { return hwnd_; }

protected:
    // The window's class: the button-face background, messages to Derived::HandleMessage.
    static bool RegisterClassFor(HINSTANCE instance, const wchar_t* name, HICON icon = nullptr,
                                 HICON smallIcon = nullptr, UINT style = 0) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = style;
        wc.lpfnWndProc = Proc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = name;
        wc.hIcon = icon;
        wc.hIconSm = smallIcon;
        return ::RegisterClassExW(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        Derived* self = nullptr;
        if (msg == WM_NCCREATE) {
            self = static_cast<Derived*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
            self->hwnd_ = hwnd;
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        } else {
            self = reinterpret_cast<Derived*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        }
        if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
        const LRESULT result = self->HandleMessage(msg, wp, lp);
        if (msg == WM_NCDESTROY) {
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->hwnd_ = nullptr;
        }
        return result;
    }

    LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) { return ::DefWindowProcW(hwnd_, msg, wp, lp); }

    HWND hwnd_ = nullptr;
};

// Remembers which child had the focus while the window was inactive, as a dialog does.
class FocusKeeper {
public:
    // WM_ACTIVATE; `first` takes the focus the first time.
    void OnActivate(HWND window, WPARAM wp, HWND first) {
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND focus = ::GetFocus();
            if (focus && ::IsChild(window, focus)) saved_ = focus;
        } else {
            ::SetFocus(saved_ && ::IsWindow(saved_) ? saved_ : first);
        }
    }

private:
    HWND saved_ = nullptr;
};

}  // namespace ozm::win32
