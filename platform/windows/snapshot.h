#pragma once
#include "core/ports.h"

namespace ozm::platform {

// Counts read as unsigned and kept at or below 2,147,483,647, the 0xFFFFFFFF overflow mark
// included, so the signed reading is never negative; the load is kept within 0..100.
void ClampMemoryStatus(MEMORYSTATUS& status);

class GlobalMemoryStatusSource : public MemorySource {
public:
    bool GlobalMemoryStatus(MEMORYSTATUS& status) override;
};

}  // namespace ozm::platform
