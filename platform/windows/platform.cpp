/*
 * Binds three of the ports to their Windows classes; each call makes a new object that the caller
 * owns, the block source with its default options.
 */
#include "platform/platform.h"

#include "blocks.h"
#include "numbers.h"
#include "snapshot.h"

namespace ozm::platform {

std::unique_ptr<MemorySource> MakeMemorySource() { return std::make_unique<GlobalMemoryStatusSource>(); }
std::unique_ptr<NumberConventions> MakeNumberConventions() { return std::make_unique<UserLocaleNumbers>(); }
std::unique_ptr<BlockSource> MakeBlockSource() { return std::make_unique<VirtualBlockSource>(); }

}  // namespace ozm::platform
