/*
 * Places a window by its client area, working out the frame around it from the window's current
 * styles. PlaceClientArea measures the frame, lets PlaceOnScreen fit the framed window into the
 * work area of the nearest monitor, and PutClientArea carries out the move. A dpi change and a
 * display change both end in KeepWhole, which passes the client area's present origin back in as
 * the designed one.
 */
#include "layout.h"

#include "ui/desktop_rules.h"

namespace ozm::win32 {
namespace {

// Moves the client area into place and makes up, once, for a frame whose metrics at another
// monitor's dpi differ from the system's.
void PutClientArea(HWND hwnd, POINT origin, SIZE client) {
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_EXSTYLE));
    RECT r{origin.x, origin.y, origin.x + client.cx, origin.y + client.cy};
    ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    ::SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // The first move may land off target, so the real client area is measured. If the caption is 8
    // pixels taller than computed, the client area sits 8 too low and is 8 too short: dy is -8 and
    // dh is 8, and the second move lifts the window by 8 and makes it 8 taller.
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

}  // namespace

int ScreenDpi() {
    HDC screen = ::GetDC(nullptr);
    // Without a screen DC, or with a reading of 0, the result is 96, the dpi of 100% scaling, so
    // callers can divide by it.
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

void PlaceClientArea(HWND hwnd, POINT designed, SIZE client) {
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_EXSTYLE));
    // Adjusting an empty rectangle leaves just the frame: left and top come out negative, hence
    // the sign change. For example -3, -26, 3, 3 becomes margins of 3, 26, 3 and 3.
    RECT framed{0, 0, 0, 0};
    ::AdjustWindowRectEx(&framed, style, FALSE, exStyle);
    const FrameMargins frame{-framed.left, -framed.top, framed.right, framed.bottom};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    POINT at = designed;
    // The nearest monitor is used even when the point lies on none. If the query fails, the
    // designed place is kept as it is.
    if (::GetMonitorInfoW(::MonitorFromPoint(designed, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        const ScreenPoint placed = PlaceOnScreen({designed.x, designed.y}, client.cx, client.cy, frame,
                                                 {work.left, work.top, work.right - work.left, work.bottom - work.top});
        at = POINT{placed.x, placed.y};
    }
    PutClientArea(hwnd, at, client);
}

// The suggested rectangle is applied first so that KeepWhole reads an origin on the new monitor;
// the suggested size is then replaced by the one made from client.
void FollowDpiChange(HWND hwnd, const RECT& suggested, SIZE client) {
    ::SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    KeepWhole(hwnd, client);
}

void KeepWhole(HWND hwnd, SIZE client) {
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    PlaceClientArea(hwnd, origin, client);
}

}  // namespace ozm::win32
