#pragma once
#include "core/ports.h"

namespace ozm::platform {

// The system's simple beep and its error sound. MessageBeep hands the sound to the system
// and returns at once, so the program may end straight after it without cutting it off.
class SystemBeep : public Sound {
public:
    void Beep() override;
    void ErrorBeep() override;
};

}  // namespace ozm::platform
