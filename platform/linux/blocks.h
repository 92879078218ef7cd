#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "cgroups.h"
#include "core/ports.h"
#include "guard.h"

namespace ozm::platform {

// The clean-out worker: beside the program in the build tree, or where it is installed
// (libexec/ozmirel/ beside bin/); empty where neither holds it.
std::string FindWorker();

// Blocks from anonymous private mappings, every page resident and zero on return. A block of
// more than a page is taken and written by a short-lived worker process, which marks itself
// as the out-of-memory killer's first choice: if the kernel must act while the block is
// written or held, it ends the worker, and the program carries on. The program's own score
// is never raised. A worker that dies or is missing is a refused block.
// One worker stands by, started with the source and again as each block is given back, so
// that a clean-out does not wait for a process to start; it holds nothing until asked.
class MappedBlockSource : public BlockSource {
public:
    struct Options {
        std::string worker = FindWorker();
        bool verify = false;          // the worker checks every page resident and zero first
        bool kernelPopulate = true;   // false: the worker touches every page itself
        unsigned threads = 0;         // 0: the worker's own choice
        unsigned pauseMs = 0;         // the worker rests after each slice (tests only)
    };

    MappedBlockSource() : MappedBlockSource(Options{}) {}
    explicit MappedBlockSource(Options options);
    ~MappedBlockSource() override;
    MappedBlockSource(const MappedBlockSource&) = delete;
    MappedBlockSource& operator=(const MappedBlockSource&) = delete;

    std::optional<Block> Take(std::size_t size) override;
    void Release(Block block) override;

private:
    // A started worker: its pid, the socket it reads (the size, then the hold) and the pipe
    // it answers on.
    struct Worker {
        pid_t pid = -1;
        int hold = -1, reply = -1;
    };

    std::optional<Block> TakeHere(std::size_t size);
    std::optional<Block> TakeInWorker(std::size_t size);
    Worker Start() const;
    void StandBy();

    Options options_;
    std::size_t pageSize_;
    Worker standby_;
};

}  // namespace ozm::platform
