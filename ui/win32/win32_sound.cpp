#include "win32_sound.h"

#include <windows.h>

namespace ozm::win32 {

// 0xFFFFFFFF: the simple beep, from the speaker where there is no sound card.
void Win32Sound::Beep() { ::MessageBeep(0xFFFFFFFFu); }

// The sound the user has chosen for errors (Critical Stop).
void Win32Sound::ErrorBeep() { ::MessageBeep(MB_ICONHAND); }

}  // namespace ozm::win32
