// The sounds as the system is asked for them.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "import_swap.h"
#include "ui/win32/win32_sound.h"

namespace ozm::win32 {
namespace {

std::vector<UINT> asked;
// Must match MessageBeep's signature and calling convention, as callers jump to it through the
// import slot.
BOOL WINAPI RecordBeep(UINT type) {
    asked.push_back(type);
    return TRUE;
}

TEST(Win32Sound, PlainBeepAndCriticalStop) {
    test::ImportSwap swap("user32.dll", "MessageBeep", reinterpret_cast<void*>(&RecordBeep));
    ASSERT_TRUE(swap.Found()) << "the test program imports no MessageBeep";
    asked.clear();
    Win32Sound sound;
    sound.Beep();
    sound.ErrorBeep();
    // Order counts too: the plain beep's request comes first, then the critical stop's, with
    // nothing before, between or after.
    EXPECT_EQ(asked, (std::vector<UINT>{0xFFFFFFFFu, MB_ICONHAND}));
}

// The system's clock as the sound reads it, and the waits it asks for, in milliseconds.
DWORD now = 0;
std::vector<DWORD> waits;
DWORD WINAPI FakeTickCount() { return now; }
DWORD WINAPI RecordMsgWait(DWORD, const HANDLE*, DWORD ms, DWORD, DWORD) {
    waits.push_back(ms);
    return WAIT_TIMEOUT;
}
VOID WINAPI RecordSleep(DWORD ms) { waits.push_back(ms); }
BOOL WINAPI NoBeep(UINT) { return TRUE; }

// Before the end of the program the sound waits out the last one asked for, however long ago
// an earlier one was: each clean-out's sound sets the wait afresh.
TEST(Win32Sound, TheEndWaitsForTheLastSoundNotTheFirst) {
    test::ImportSwap clock("kernel32.dll", "GetTickCount", reinterpret_cast<void*>(&FakeTickCount));
    test::ImportSwap wait("user32.dll", "MsgWaitForMultipleObjectsEx", reinterpret_cast<void*>(&RecordMsgWait));
    test::ImportSwap sleep("kernel32.dll", "Sleep", reinterpret_cast<void*>(&RecordSleep));
    test::ImportSwap beep("user32.dll", "MessageBeep", reinterpret_cast<void*>(&NoBeep));
    ASSERT_TRUE(clock.Found() && wait.Found() && sleep.Found() && beep.Found());
    const struct {
        const char* name;
        DWORD first, second, end;  // when each sound is asked for, and the end
        std::vector<DWORD> waits;
    } rows[] = {
        {"a clean-out long ago, then Exit's", 1000, 60000, 60100, {500, 500}},
        {"two at once", 1000, 1000, 1200, {400, 400}},
        {"the last long done", 1000, 5000, 9000, {0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Win32Sound sound;
        waits.clear();
        now = r.first;
        sound.Beep();
        now = r.second;
        sound.ErrorBeep();
        now = r.end;
        sound.Finish();
        EXPECT_EQ(waits, r.waits);
    }
}

}  // namespace
}  // namespace ozm::win32
