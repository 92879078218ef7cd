#include "about_window.h"

#include "layout.h"
#include "utf16.h"

namespace ozm::win32 {
namespace {
const design::Window& kDesign = design::kForm2;
}  // namespace

bool Form2::Register(HINSTANCE instance) { return RegisterClassFor(instance, kClass); }

Form2::~Form2() {
    if (hwnd_) ::DestroyWindow(hwnd_);
}

bool Form2::Create(HINSTANCE instance) {
    dpi_ = ScreenDpi();
    const std::wstring caption = Widen(kDesign.caption);
    return ::CreateWindowExW(kExStyle, kClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this) != nullptr;
}

void Form2::Show() {
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
}

SIZE Form2::ClientSize() const {
    return SIZE{Pixels(kDesign.client.width, dpi_), Pixels(kDesign.client.height, dpi_)};
}

LRESULT Form2::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (LRESULT result = 0; designed_.Handle(msg, wp, lp, result)) return result;
    switch (msg) {
        case WM_CREATE:
            designed_.Create(hwnd_, dpi_);
            PlaceClientArea(hwnd_, POINT{Pixels(kDesign.client.left, dpi_), Pixels(kDesign.client.top, dpi_)},
                            ClientSize());
            return 0;
        case WM_CLOSE:
            // Alt+F4 or the taskbar's Close: as OK, so the program is never left without a window.
            logic_.AboutClosed();
            return 0;
        case WM_ACTIVATE:
            focus_.OnActivate(hwnd_, wp, designed_.First());
            return 0;
        case WM_DISPLAYCHANGE:
            KeepWhole(hwnd_, ClientSize());
            return 0;
        case WM_DPICHANGED:
            dpi_ = LOWORD(wp);
            designed_.Layout(dpi_);
            FollowDpiChange(hwnd_, *reinterpret_cast<const RECT*>(lp), ClientSize());
            ::InvalidateRect(hwnd_, nullptr, TRUE);
            return 0;
        case WM_DESTROY:
            designed_.Destroy();
            return 0;
    }
    return Default(msg, wp, lp);
}

}  // namespace ozm::win32
