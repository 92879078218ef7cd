// The end of the program, in a child: what runs after it and what it hands over.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "child.h"
#include "platform/platform.h"

namespace ozm::platform {
namespace {

struct Witness {
    ~Witness() { std::fputs("[static destructor]", stdout); }
};

LRESULT CALLBACK WitnessWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE) std::fputs("[close]", stdout);
    if (msg == WM_DESTROY) std::fputs("[destroy]", stdout);
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

// A child with everything that a slower end would run: an atexit handler, a static
// destructor, a window and a timer. Output goes to a pipe, so stdio buffers it.
int BeepThenEnd() {
    static Witness witness;
    std::atexit([] { std::fputs("[atexit]", stdout); });
    WNDCLASSW wc{};
    wc.lpfnWndProc = WitnessWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OzmWitness";
    ::RegisterClassW(&wc);
    HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ::SetTimer(hwnd, 1, 1, nullptr);
    ::Sleep(20);  // a tick is due

    std::fputs("[before]", stdout);
    ::MessageBeep(0xFFFFFFFFu);  // the program's plain beep
    std::fputs("[beeped]", stdout);
    MakeProcess()->EndProgram();
    std::fputs("[after]", stdout);
    return 3;
}

const bool registered = (testing::ChildBodies()["beep-then-end"] = BeepThenEnd, true);

TEST(ImmediateExit, EndsAtOnceAfterTheBeepRunningNothingMore) {
    ASSERT_TRUE(registered);
    const auto run = testing::RunInChild("beep-then-end");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.code, 0u);
    // What was written before the end is handed over; nothing after it runs.
    EXPECT_EQ(run.output, "[before][beeped]");
}

}  // namespace
}  // namespace ozm::platform
