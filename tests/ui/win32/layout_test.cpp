// Placing a client area where the frame is not what AdjustWindowRectEx says, as on a monitor
// whose dpi differs from the system's.
#include <windows.h>

#include <gtest/gtest.h>

#include "ui/win32/layout.h"

namespace ozm::win32 {
namespace {

// How far the window's own non-client handling moves the client area, and how much it narrows it.
int shiftX, shiftY, narrower;

LRESULT CALLBACK OddFrame(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const LRESULT result = ::DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCCALCSIZE) {
        RECT& client = wp ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : *reinterpret_cast<RECT*>(lp);
        ::OffsetRect(&client, shiftX, shiftY);
        client.right -= narrower;
    }
    return result;
}

TEST(PlaceClientArea, LandsExactlyWhereAskedWhateverTheFrame) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OddFrame;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OzmOddFrame";
    ASSERT_TRUE(::RegisterClassW(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    const struct { int x, y, narrower; } cases[] = {{0, 0, 0}, {3, 5, 0}, {0, 0, 4}, {2, 0, 6}};
    for (const auto& c : cases) {
        shiftX = c.x, shiftY = c.y, narrower = c.narrower;
        HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_CAPTION | WS_SYSMENU, 0, 0, 100, 100, nullptr,
                                      nullptr, wc.hInstance, nullptr);
        ASSERT_NE(hwnd, nullptr);
        PlaceClientArea(hwnd, POINT{100, 120}, SIZE{200, 150});
        RECT client{};
        POINT at{0, 0};
        ::GetClientRect(hwnd, &client);
        ::ClientToScreen(hwnd, &at);
        EXPECT_EQ(at.x, 100) << c.x << "," << c.y << " narrower by " << c.narrower;
        EXPECT_EQ(at.y, 120) << c.x << "," << c.y << " narrower by " << c.narrower;
        EXPECT_EQ(client.right, 200) << c.x << "," << c.y << " narrower by " << c.narrower;
        EXPECT_EQ(client.bottom, 150) << c.x << "," << c.y << " narrower by " << c.narrower;
        ::DestroyWindow(hwnd);
    }
}

// Designed past the screen's right and bottom edges: pulled back the least distance, whole onto
// the monitor's work area.
TEST(PlaceClientArea, KeepsTheFramedWindowWholeOnTheWorkArea) {
    HWND hwnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 100, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromPoint(POINT{30000, 30000}, MONITOR_DEFAULTTONEAREST), &monitor));
    PlaceClientArea(hwnd, POINT{30000, 30000}, SIZE{200, 150});
    RECT framed{};
    ::GetWindowRect(hwnd, &framed);
    EXPECT_EQ(framed.right, monitor.rcWork.right);
    EXPECT_EQ(framed.bottom, monitor.rcWork.bottom);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 150);
    ::DestroyWindow(hwnd);
}

}  // namespace
}  // namespace ozm::win32
