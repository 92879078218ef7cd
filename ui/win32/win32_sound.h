#pragma once
#include "core/ports.h"

namespace ozm::win32 {

// The system's simple beep and its error sound. MessageBeep hands the sound to the system
// and returns at once, so the program may end straight after it without cutting it off.
class Win32Sound : public Sound {
public:
    void Beep() override;
    void ErrorBeep() override;
};

}  // namespace ozm::win32
