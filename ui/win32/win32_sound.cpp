#include "win32_sound.h"

#include <windows.h>

namespace ozm::win32 {
namespace {

// The system plays a message beep on its own and tells nothing of its end: the program waits
// this long after asking for one before it ends, enough for the usual system sounds.
constexpr DWORD kSoundLength = 600;

}  // namespace

// 0xFFFFFFFF: the simple beep, from the speaker where there is no sound card.
void Win32Sound::Beep() {
    asked_ = ::GetTickCount();
    ::MessageBeep(0xFFFFFFFFu);
}

// The sound the user has chosen for errors (Critical Stop).
void Win32Sound::ErrorBeep() {
    asked_ = ::GetTickCount();
    ::MessageBeep(MB_ICONHAND);
}

// A sound asked for asynchronously need not outlive the process that asked for it. The first
// wait lets the window system deliver what is queued for the display (Wine's bell among it) and
// takes no message off the queue, so no handler of the program runs; it may return early.
void Win32Sound::Finish() {
    if (!asked_) return;
    const auto left = [this] {
        const DWORD gone = ::GetTickCount() - *asked_;
        return gone < kSoundLength ? kSoundLength - gone : 0;
    };
    ::MsgWaitForMultipleObjectsEx(0, nullptr, left(), 0, 0);
    if (const DWORD rest = left()) ::Sleep(rest);
}

}  // namespace ozm::win32
