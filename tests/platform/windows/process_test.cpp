// The end of the program, in a child: what runs after it and what it hands over.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

// A child that leaves behind a process of its own holding its standard handles, as Wine's
// explorer.exe does when the child makes a session's first window.
int StartHolderThenEnd() {
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --ozm-child=hold";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(exe, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return 2;
    std::printf("%lu", pi.dwProcessId);
    return 0;
}

int Hold() {
    ::Sleep(120000);
    return 0;
}

const bool holding =
    (testing::ChildBodies()["start-holder"] = StartHolderThenEnd, testing::ChildBodies()["hold"] = Hold, true);

// The child's run ends with the child, not with the last holder of its pipe: else a test
// waits as long as that process lives, for good where it lives as long as the test.
TEST(RunInChild, EndsWithTheChildWhileAProcessItStartedHoldsItsOutput) {
    ASSERT_TRUE(holding);
    const auto run = testing::RunInChild("start-holder");
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.code, 0u) << run.output;
    const DWORD holder = std::strtoul(run.output.c_str(), nullptr, 10);
    HANDLE h = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, holder);
    ASSERT_NE(h, nullptr) << "no process " << run.output;
    EXPECT_EQ(::WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the run waited until the holder had ended";
    ::TerminateProcess(h, 0);
    ::WaitForSingleObject(h, 5000);
    ::CloseHandle(h);
}

}  // namespace
}  // namespace ozm::platform
