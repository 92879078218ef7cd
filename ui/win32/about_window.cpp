#include "about_window.h"

#include <vector>

namespace ozm::win32 {

namespace {

// A wholly transparent icon in colour (a monochrome one is not read as an image by all): where
// the system would put its own for a window with none (Wine's window-manager hints), nothing shows.
HICON EmptyIcon(int size) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, size, size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP colour = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);  // zeros: no alpha
    const std::vector<BYTE> transparent(static_cast<std::size_t>(size * size / 8), 0xFF);
    HBITMAP mask = ::CreateBitmap(size, size, 1, 1, transparent.data());
    ICONINFO ii{TRUE, 0, 0, mask, colour};
    HICON icon = colour && mask ? ::CreateIconIndirect(&ii) : nullptr;
    if (colour) ::DeleteObject(colour);
    if (mask) ::DeleteObject(mask);
    return icon;
}

}  // namespace

bool Form2::Register(HINSTANCE instance) {
    // Once for the program: the class keeps them while it is registered.
    static const HICON big = EmptyIcon(32), small = EmptyIcon(16);
    // Close stays allowed: with no system menu Windows draws no close box, but Alt+F4 still comes
    // as SC_CLOSE, and a window manager's close box (Wine offers one) as a close request.
    return RegisterClassFor(instance, kClass, big, small);
}

Form2::~Form2() {
    if (hwnd_) ::DestroyWindow(hwnd_);
}

LRESULT Form2::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (LRESULT result = 0; HandleDesigned(msg, wp, lp, result)) return result;
    switch (msg) {
        case WM_CREATE:
        case WM_DESTROY:
            return 0;
        case WM_CLOSE:
            // Alt+F4, a window manager's close box or the taskbar's Close: as OK, so the program
            // is never left without a window.
            logic_.AboutClosed();
            return 0;
    }
    return Default(msg, wp, lp);
}

}  // namespace ozm::win32
