#include "layout.h"

namespace ozm::win32 {

RECT ToPixels(const Twips& t, int dpi) {
    const int left = Px(t.left, dpi), top = Px(t.top, dpi);
    return RECT{left, top, left + Px(t.width, dpi), top + Px(t.height, dpi)};
}

int ScreenDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

void PlaceClientArea(HWND hwnd, POINT origin, SIZE client) {
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_EXSTYLE));
    RECT r{origin.x, origin.y, origin.x + client.cx, origin.y + client.cy};
    ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    ::SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame's metrics at another monitor's dpi may differ from the system's: measure and
    // make up the difference once.
    RECT got{};
    POINT at{0, 0};
    ::GetClientRect(hwnd, &got);
    ::ClientToScreen(hwnd, &at);
    const int dw = client.cx - got.right, dh = client.cy - got.bottom;
    const int dx = origin.x - at.x, dy = origin.y - at.y;
    if (dw || dh || dx || dy)
        ::SetWindowPos(hwnd, nullptr, r.left + dx, r.top + dy, r.right - r.left + dw, r.bottom - r.top + dh,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

void FollowDpiChange(HWND hwnd, const RECT& suggested, SIZE client) {
    ::SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    PlaceClientArea(hwnd, origin, client);
}

}  // namespace ozm::win32
