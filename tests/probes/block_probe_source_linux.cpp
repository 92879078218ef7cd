#include "block_probe_source.h"
#include "platform/linux/blocks.h"

std::unique_ptr<ozm::BlockSource> ozm::probe::CheckingBlockSource() {
    platform::KeepEndedChildrenUntilWaited();  // as the program's start does
    platform::MappedBlockSource::Options options;
    options.worker = OZM_TEST_WORKER;  // the worker of this build
    options.verify = true;
    auto source = std::make_unique<platform::MappedBlockSource>(options);
    source->GetReady();
    return source;
}
