#pragma once
#include "core/ports.h"

namespace ozm::qt {

// The toolkit's system beep; the error sound is that bell twice with a short pause, which a
// person tells apart from the single bell. Each request is pushed to the display server
// before returning, so an Exit that ends the process straight after still sounds it.
class QtSound : public ozm::Sound {
public:
    void Beep() override;
    void ErrorBeep() override;
};

}  // namespace ozm::qt
