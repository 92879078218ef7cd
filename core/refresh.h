#pragma once
#include "ports.h"

namespace ozm {

// One snapshot turned into the captions of L1..L4, the slider's maximum and the two bars.
// Each step is guarded on its own: a failed step changes nothing and the next one runs.
void RefreshMemoryInfo(Controls& controls, MemorySource& memory, NumberConventions& numbers);

}  // namespace ozm
