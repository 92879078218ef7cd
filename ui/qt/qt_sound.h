#pragma once
#include "core/ports.h"

namespace ozm::qt {

// The toolkit's system beep; the error sound is that bell twice with a short pause, which a
// person tells apart from the single bell. Each request is pushed to the display server
// before returning; before the end of the program the server is let ring what it was sent.
class QtSound : public ozm::Sound {
public:
    void Beep() override;
    void ErrorBeep() override;
    void Finish() override;
};

}  // namespace ozm::qt
