#include "platform/platform.h"

#include "meminfo.h"
#include "numbers.h"

namespace ozm::platform {

std::unique_ptr<MemorySource> MakeMemorySource() { return std::make_unique<MeminfoSource>(); }
std::unique_ptr<NumberConventions> MakeNumberConventions() { return std::make_unique<LocaleNumbers>(); }

}  // namespace ozm::platform
