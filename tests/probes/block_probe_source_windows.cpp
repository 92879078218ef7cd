/*
 * Builds the virtual block source with verification on and its other options at their defaults.
 */
#include "block_probe_source.h"
#include "platform/windows/blocks.h"

std::unique_ptr<ozm::BlockSource> ozm::probe::CheckingBlockSource() {
    platform::VirtualBlockSource::Options options;
    options.verify = true;
    return std::make_unique<platform::VirtualBlockSource>(options);
}
