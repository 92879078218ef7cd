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

}  // namespace
}  // namespace ozm::win32
