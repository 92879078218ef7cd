#pragma once
#include <cstddef>
#include <vector>

#include "core/ports.h"

namespace ozm::platform {

// One stretch of committed memory; a block is one or more of them.
struct Piece {
    void* data = nullptr;
    std::size_t size = 0;
};

// Blocks of committed virtual memory. Windows charges a commit against RAM and the page
// file, so a commit that succeeds can always be written through; one that cannot be had is
// refused up front and the block is refused with it.
//
// A 32-bit process's address space is cut up by the DLLs loaded into it, so the largest
// blocks do not fit in any one free stretch of it: such a block is taken in as many pieces
// as there are stretches, and the Block handed out stands for all of them.
class VirtualBlockSource : public BlockSource {
public:
    struct Options {
        // Threads that bring the pages in, the calling one included; 0: chosen for the machine.
        unsigned threads = 0;
        // No thread gets less than this: below it, more threads only contend for the same locks.
        std::size_t minSliceBytes = std::size_t{2} << 20;
        // No piece is larger than this (rounded to pages); 0: as large as the address space has.
        std::size_t maxPieceBytes = 0;
        // Every page is checked resident and zero before the block is given (probes only).
        bool verify = false;
    };

    VirtualBlockSource() : VirtualBlockSource(Options{}) {}
    explicit VirtualBlockSource(Options options);
    ~VirtualBlockSource() override;
    VirtualBlockSource(const VirtualBlockSource&) = delete;
    VirtualBlockSource& operator=(const VirtualBlockSource&) = delete;

    // Every writer is joined before Take returns, so the caller's thread is the only one
    // left running the program.
    // Given back, the block's pieces are decommitted and freed at once, so the memory counts
    // as available straight away.
    Block Take(std::size_t size) override;

    // The pieces of a block this source gave and has not taken back, in the order taken; none
    // for another source's.
    std::vector<Piece> Pieces(const Block& block) const;

    std::size_t PageSize() const { return pageSize_; }
    unsigned Threads() const { return threads_; }

private:
    struct Held;
    void Write(const Piece& piece) const;
    static void Free(const std::vector<Piece>& pieces);

    std::size_t pageSize_;
    std::size_t granularity_;
    unsigned threads_;
    std::size_t minSlicePages_;
    std::size_t maxPieceBytes_;
    bool verify_;
};

// The writers for a machine with this many processors: page faults stop getting faster beyond
// a few threads (bench/block_take_bench measures where), and more only contend.
unsigned WriterThreadsFor(unsigned processors);

// The largest stretch of free address space, from an allocation boundary; size 0 when none.
Piece LargestFreeStretch();

// Whether every page of the piece is in the working set and every byte of it zero.
bool ResidentAndZero(const Piece& piece);

}  // namespace ozm::platform
