#include "sound.h"

#include <windows.h>

namespace ozm::platform {

// 0xFFFFFFFF: the simple beep, from the speaker where there is no sound card.
void SystemBeep::Beep() { ::MessageBeep(0xFFFFFFFFu); }

}  // namespace ozm::platform
