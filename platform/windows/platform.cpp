#include "platform/platform.h"

#include "numbers.h"
#include "snapshot.h"

namespace ozm::platform {

std::unique_ptr<MemorySource> MakeMemorySource() { return std::make_unique<GlobalMemoryStatusSource>(); }
std::unique_ptr<NumberConventions> MakeNumberConventions() { return std::make_unique<UserLocaleNumbers>(); }

}  // namespace ozm::platform
