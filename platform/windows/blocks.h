#pragma once
#include <cstddef>

#include "core/ports.h"

namespace ozm::platform {

// Blocks of committed virtual memory. Windows charges a commit against RAM and the page
// file, so a commit that succeeds can always be written through; one that cannot be had is
// refused up front and the block is refused with it.
class VirtualBlockSource : public BlockSource {
public:
    VirtualBlockSource();

    std::optional<Block> Take(std::size_t size) override;
    // Decommits and frees at once, so the memory counts as available straight away.
    void Release(Block block) override;

    std::size_t PageSize() const { return pageSize_; }

private:
    std::size_t pageSize_;
};

}  // namespace ozm::platform
