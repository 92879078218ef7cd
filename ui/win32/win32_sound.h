#pragma once
#include <optional>

#include "core/ports.h"

namespace ozm::win32 {

// The system's simple beep and its error sound. MessageBeep hands the sound to the system and
// returns at once; before the program ends, Finish gives it the time to be played.
class Win32Sound : public Sound {
public:
    void Beep() override;
    void ErrorBeep() override;
    void Finish() override;

private:
    std::optional<unsigned long> asked_;  // GetTickCount at the last sound asked for
};

}  // namespace ozm::win32
