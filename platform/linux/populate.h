#pragma once
// The clean-out worker's job: bring every page of a fresh mapping into memory, looking at the
// room again before each slice, so that a neighbour that grows meanwhile meets a refusal
// rather than the out-of-memory killer.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "guard.h"

namespace ozm::platform {

// A look: one read of the figures, taken before each slice; nothing where they cannot be had.
using FiguresReader = std::function<std::optional<MachineFigures>()>;

struct PopulateOptions {
    // A slice is what one thread writes between two looks. 0: all threads' slices in flight at
    // once come to 32 MiB. A look cannot see the rest of those, nor another clean-out's;
    // together they stay within the smallest safety margin.
    std::size_t slice = 0;
    unsigned threads = 1;
    bool kernelPopulate = true;  // false: touch every page, as on kernels before 5.14
    unsigned pauseMs = 0;        // after each slice: lets a test's neighbour grow meanwhile
};

// Populates [data, data + size) with zeroed pages, slice by slice, each thread taking the
// next slice left. Before each slice a read of the figures (again if the other threads wrote
// more than a slice during it): when what is not yet written no longer fits, it stops and says
// false. False too where the kernel refuses a page.
bool PopulateGuarded(void* data, std::size_t size, const FiguresReader& figures, const PopulateOptions& options);

class Populator;

// The threads that write blocks, started ahead of the block: a worker standing by has them
// ready, so that a take does not wait for threads to start. The calling thread is one of them.
class PopulateCrew {
public:
    explicit PopulateCrew(unsigned threads);
    ~PopulateCrew();
    PopulateCrew(const PopulateCrew&) = delete;
    PopulateCrew& operator=(const PopulateCrew&) = delete;

    // As PopulateGuarded, with this crew's threads (options.threads aside).
    bool Populate(void* data, std::size_t size, const FiguresReader& figures, const PopulateOptions& options);

private:
    void Help();

    std::mutex m_;
    std::condition_variable wake_, finished_;
    Populator* job_ = nullptr;
    unsigned round_ = 0, working_ = 0;
    bool ending_ = false;
    std::vector<std::thread> helpers_;
};

// Every page of [data, data + size) in physical memory and every byte 0.
bool ResidentAndZero(const void* data, std::size_t size);

// How many threads write a block here: the online processors, up to where more stop helping.
unsigned PopulateThreads();

}  // namespace ozm::platform
