#pragma once
#include <cstddef>

#include "core/ports.h"

namespace ozm::platform {

// Blocks of committed virtual memory. Windows charges a commit against RAM and the page
// file, so a commit that succeeds can always be written through; one that cannot be had is
// refused up front and the block is refused with it.
class VirtualBlockSource : public BlockSource {
public:
    struct Options {
        // Threads that bring the pages in, the calling one included; 0: chosen for the machine.
        unsigned threads = 0;
        // No thread gets less than this: below it, more threads only contend for the same locks.
        std::size_t minSliceBytes = std::size_t{2} << 20;
    };

    VirtualBlockSource() : VirtualBlockSource(Options{}) {}
    explicit VirtualBlockSource(Options options);

    // Every writer is joined before Take returns, so the caller's thread is the only one
    // left running the program.
    std::optional<Block> Take(std::size_t size) override;
    // Decommits and frees at once, so the memory counts as available straight away.
    void Release(Block block) override;

    std::size_t PageSize() const { return pageSize_; }
    unsigned Threads() const { return threads_; }

private:
    std::size_t pageSize_;
    unsigned threads_;
    std::size_t minSlicePages_;
};

// The writers for a machine with this many processors: page faults stop getting faster beyond
// a few threads (bench/block_take_bench measures where), and more only contend.
unsigned WriterThreadsFor(unsigned processors);

}  // namespace ozm::platform
