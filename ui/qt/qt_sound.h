#pragma once
#include "core/ports.h"

namespace ozm::qt {

// The toolkit's system beep. The request is pushed to the display server before returning,
// so an Exit that ends the process straight after still sounds it.
class QtSound : public ozm::Sound {
public:
    void Beep() override;
};

}  // namespace ozm::qt
