#pragma once
#include <memory>

#include "core/ports.h"

namespace ozm::probe {

// The system's real block source, set to check every page of a block resident and zero
// before it grants it.
std::unique_ptr<BlockSource> CheckingBlockSource();

}  // namespace ozm::probe
