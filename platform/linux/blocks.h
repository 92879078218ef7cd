#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "child_process.h"
#include "core/ports.h"

namespace ozm::platform {

// The clean-out worker: beside the program in the build tree, or where it is installed
// (libexec/ozmirel/ beside bin/); empty where neither holds it.
std::string FindWorker();

// How long a worker may take to answer for a block of `size` bytes, and to be gone once it is
// let go: `floor`, plus a second for each GiB, which is ten times what the kernel's populate
// takes with one thread (bench/cleanout_bench), for a machine that must first push other
// programs' pages out.
std::chrono::milliseconds WorkerDeadline(std::size_t size, std::chrono::milliseconds floor);

// Blocks from anonymous private mappings, every page resident and zero on return. A block of
// more than a page is taken and written by a short-lived worker process, which marks itself
// as the out-of-memory killer's first choice: if the kernel must act while the block is
// written or held, it ends the worker, and the program carries on. The program's own score
// is never raised. A worker that dies, is missing, or does not answer within its deadline is a
// refused block; one that overstays its deadline is killed, and never waited for. Workers are
// held as ChildProcess holds them: no signal meant for one can reach another process.
// A worker standing by is one started ahead of a take, its threads ready and holding no
// memory, so that a clean-out does not wait for a process to start. Nothing is started until
// GetReady(), which the program calls once its window shows; after that one stands by again
// as each block is given back. Workers die with the thread that made the source: make it on
// the program's main thread.
class MappedBlockSource : public BlockSource {
public:
    struct Options {
        std::string worker = FindWorker();
        bool verify = false;          // the worker checks every page resident and zero first
        bool kernelPopulate = true;   // false: the worker touches every page itself
        unsigned threads = 0;         // 0: the worker's own choice
        unsigned pauseMs = 0;         // the worker rests after each slice (tests only)
        bool byHandle = true;         // false: workers held by number, as without pidfds (tests)
        std::chrono::milliseconds deadlineFloor{5000};
    };

    MappedBlockSource() : MappedBlockSource(Options{}) {}
    explicit MappedBlockSource(Options options);
    ~MappedBlockSource() override;
    MappedBlockSource(const MappedBlockSource&) = delete;
    MappedBlockSource& operator=(const MappedBlockSource&) = delete;

    Block Take(std::size_t size) override;
    void GetReady() override;

    // The bytes of a block of a page or less, which the program holds itself; null for one a
    // worker holds, or one from another source.
    void* Data(const Block& block) const;

private:
    // A started worker: its process, the socket it reads (the size, then the hold) and the
    // pipe it answers on, which stays open until it exits. A take is one block asked of a
    // worker: the size sent, the block written, the answer read. The block a worker holds
    // stays resident until the program closes the hold, and goes with the worker.
    struct Worker {
        ChildProcess process;
        Fd hold, reply;
        bool Started() const { return process.Held(); }
    };

    // The leases of the two kinds of block: a mapping of the program's own, and a worker's.
    struct Mapped;
    struct InWorker;

    Block TakeHere(std::size_t size);
    Block TakeInWorker(std::size_t size);
    // A worker's block given back: it ends, and another stands by.
    void GiveBack(Worker w, std::size_t size);
    Worker Start() const;
    void StandBy();
    // Waits for a worker that was let go to end, until the deadline; then kills it.
    void WaitForEnd(Worker& w, std::chrono::milliseconds deadline);
    // SIGKILL, and reaped now or later, never waited for.
    void Kill(Worker& w);
    void ReapTheKilled();

    Options options_;
    std::size_t pageSize_;
    bool ready_ = false;
    Worker standby_;
    std::vector<ChildProcess> killed_;  // killed, not yet reaped: one stuck in the kernel dies late
};

}  // namespace ozm::platform
