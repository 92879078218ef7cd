#pragma once
#include "core/ports.h"

namespace ozm::platform {

// The system's simple beep. MessageBeep hands the sound to the system and returns at once,
// so the program may end straight after it without cutting the sound off.
class SystemBeep : public Sound {
public:
    void Beep() override;
};

}  // namespace ozm::platform
