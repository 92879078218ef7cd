#pragma once
// The real ports of the system the program is built for; each platform folder defines them.
#include <memory>

#include "core/ports.h"

namespace ozm::platform {

std::unique_ptr<MemorySource> MakeMemorySource();
std::unique_ptr<NumberConventions> MakeNumberConventions();
std::unique_ptr<BlockSource> MakeBlockSource();
std::unique_ptr<Process> MakeProcess();

}  // namespace ozm::platform
