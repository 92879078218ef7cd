#include "sound.h"

#include <windows.h>

namespace ozm::platform {

// 0xFFFFFFFF: the simple beep, from the speaker where there is no sound card.
void SystemBeep::Beep() { ::MessageBeep(0xFFFFFFFFu); }

// The sound the user has chosen for errors (Critical Stop).
void SystemBeep::ErrorBeep() { ::MessageBeep(MB_ICONHAND); }

}  // namespace ozm::platform
