/*
 * Chooses the Linux implementation behind each platform interface; every call makes a new object
 * that the caller owns.
 */
#include "platform/platform.h"

#include "blocks.h"
#include "meminfo.h"
#include "numbers.h"

namespace ozm::platform {

std::unique_ptr<MemorySource> MakeMemorySource() { return std::make_unique<MeminfoSource>(); }
std::unique_ptr<NumberConventions> MakeNumberConventions() { return std::make_unique<LocaleNumbers>(); }
std::unique_ptr<BlockSource> MakeBlockSource() { return std::make_unique<MappedBlockSource>(); }

}  // namespace ozm::platform
