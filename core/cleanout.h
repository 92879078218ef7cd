#pragma once
#include <optional>

#include "ports.h"

namespace ozm {

// The main window's byte block. Only its size matters; every replacement releases the
// block held before taking the new one.
class MemBlock {
public:
    explicit MemBlock(BlockSource& source) : source_(source) {}
    ~MemBlock() { Clear(); }
    MemBlock(const MemBlock&) = delete;
    MemBlock& operator=(const MemBlock&) = delete;

    // False when the new block cannot be had; MemBlock then holds no block at all.
    bool Replace(std::size_t size);
    void Clear();
    std::optional<std::size_t> Size() const;

private:
    BlockSource& source_;
    ozm::Block block_;
};

// The Clean and Exit commands with SetFullAmount and CleanMemory.
class CleanOut {
public:
    CleanOut(Controls& controls, BlockSource& blocks, Sound& sound, Process& process)
        : controls_(controls), block_(blocks), sound_(sound), process_(process) {}

    void CleanCommand();
    void ExitCommand();
    void SetFullAmount();
    void CleanMemory();

    const MemBlock& Block() const { return block_; }

private:
    Controls& controls_;
    MemBlock block_;
    Sound& sound_;
    Process& process_;
    bool nested_ = false;
};

// amount x 1212 + 1 bytes, or nothing where the product leaves the signed 32-bit range.
std::optional<std::size_t> BlockSizeFor(std::int32_t amount);

}  // namespace ozm
