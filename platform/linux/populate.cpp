#include "populate.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace ozm::platform {
namespace {

// Linux 5.14; the same number on every architecture, and older headers lack the name.
constexpr int kMadvPopulateWrite = 23;

// More than four threads on one block make the kernel's populate slower, not faster
// (bench/cleanout_bench shows it).
constexpr unsigned kMostThreads = 4;

// What one clean-out may have written since its look, all threads together.
constexpr std::size_t kInFlight = 32u << 20;
constexpr std::size_t kStep = 2u << 20;

std::size_t PageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

// Whole huge pages, so that no slice starts inside a page: 32 MiB for one thread, 8 for four.
std::size_t SliceFor(unsigned threads) {
    constexpr std::size_t kHuge = 2u << 20;
    return std::max(kHuge, kInFlight / threads / kHuge * kHuge);
}

}  // namespace

// One block's writing, shared by the threads of a crew.
class Populator {
public:
    Populator(unsigned char* data, std::size_t size, const FiguresReader& figures, const PopulateOptions& o,
              unsigned threads)
        : data_(data),
          size_(size),
          figures_(figures),
          o_(o),
          slice_(o.slice > 0 ? o.slice : SliceFor(threads)),
          kernel_(o.kernelPopulate) {}

    bool Written() const { return !stop_.load(); }

    void Work() {
        const std::size_t slices = (size_ + slice_ - 1) / slice_;
        for (;;) {
            if (stop_.load()) return;
            const std::size_t i = next_.fetch_add(1);
            if (i >= slices) return;
            const std::size_t at = i * slice_, len = std::min(slice_, size_ - at);
            if (!RoomForTheRest()) return Stop();
            // Counted as written a huge page at a time, so that a look sees little in flight.
            for (std::size_t step = 0; step < len; step += kStep) {
                const std::size_t n = std::min(kStep, len - step);
                if (!Slice(data_ + at + step, n)) return Stop();
                done_.fetch_add(n);
            }
            if (o_.pauseMs > 0 && done_.load() < size_) ::usleep(o_.pauseMs * 1000);
        }
    }

    // Whether all that is not yet written still fits. The figures count what is written; only
    // what was known written before they were read is taken off, for a thread held up before
    // its look must not count the slices others wrote meanwhile a second time, as still to
    // come. Where others wrote more than a slice during the read, it is read again: each time
    // a slice more is done, so this ends.
    //
    // A look beside another may read a group's statistics half brought up to date: the kernel
    // lets one reader of memory.stat gather them and the others by meanwhile, which then see,
    // say, none of the group's cache. So the threads look side by side, but a refusal stands
    // only on a look taken alone.
    bool RoomForTheRest() const {
        for (bool alone = false;;) {
            const std::size_t before = done_.load();
            const auto f = Look(alone);
            if (!f) return false;
            if (done_.load() - before > slice_) continue;
            if (size_ - before <= LargestSafeBlock(*f)) return true;
            if (alone) return false;
            alone = true;
        }
    }

    std::optional<MachineFigures> Look(bool alone) const {
        if (alone) {
            std::unique_lock<std::shared_mutex> lock(looks_);
            return figures_();
        }
        std::shared_lock<std::shared_mutex> lock(looks_);
        return figures_();
    }

    bool Slice(unsigned char* p, std::size_t len) {
        if (kernel_.load()) {
            // The kernel faults every page in writable, zeroed by the kernel itself.
            for (;;) {
                if (::madvise(p, len, kMadvPopulateWrite) == 0) return true;
                if (errno == EINTR || errno == EAGAIN) continue;
                if (errno != EINVAL) return false;  // ENOMEM, EFAULT: the block cannot be had
                kernel_.store(false);                // a kernel before 5.14
                break;
            }
        }
        // Volatile: nothing reads the block, and the writes are the point.
        volatile unsigned char* bytes = p;
        const std::size_t page = PageSize();
        for (std::size_t at = 0; at < len; at += page) bytes[at] = 0;
        return true;
    }

    void Stop() { stop_.store(true); }

    unsigned char* const data_;
    const std::size_t size_;
    const FiguresReader& figures_;
    const PopulateOptions& o_;
    const std::size_t slice_;
    std::atomic<bool> kernel_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> next_{0}, done_{0};
    mutable std::shared_mutex looks_;
};

PopulateCrew::PopulateCrew(unsigned threads) {
    try {
        for (unsigned i = 1; i < std::max(1u, threads); ++i) helpers_.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
        // No more threads to be had: those there are write the block.
    }
}

PopulateCrew::~PopulateCrew() {
    {
        std::lock_guard<std::mutex> lock(m_);
        ending_ = true;
    }
    wake_.notify_all();
    for (auto& t : helpers_) t.join();
}

void PopulateCrew::Help() {
    // The thread's own malloc arena, made now rather than at the first look of a block.
    void* volatile warm = std::malloc(64);
    std::free(warm);
    std::unique_lock<std::mutex> lock(m_);
    for (unsigned seen = 0;;) {
        wake_.wait(lock, [&] { return ending_ || round_ != seen; });
        if (ending_) return;
        seen = round_;
        Populator* job = job_;
        lock.unlock();
        job->Work();
        lock.lock();
        if (--working_ == 0) finished_.notify_one();
    }
}

bool PopulateCrew::Populate(void* data, std::size_t size, const FiguresReader& figures, const PopulateOptions& o) {
    if (size == 0) return true;
    const auto helpers = static_cast<unsigned>(helpers_.size());
    Populator job(static_cast<unsigned char*>(data), size, figures, o, helpers + 1);
    {
        std::lock_guard<std::mutex> lock(m_);
        job_ = &job;
        working_ = helpers;
        ++round_;
    }
    wake_.notify_all();
    job.Work();
    std::unique_lock<std::mutex> lock(m_);
    finished_.wait(lock, [&] { return working_ == 0; });
    job_ = nullptr;
    return job.Written();
}

bool PopulateGuarded(void* data, std::size_t size, const FiguresReader& figures, const PopulateOptions& options) {
    if (size == 0) return true;
    return PopulateCrew(options.threads).Populate(data, size, figures, options);
}

bool ResidentAndZero(const void* data, std::size_t size) {
    const std::size_t page = PageSize();
    std::vector<unsigned char> vec((size + page - 1) / page);
    if (::mincore(const_cast<void*>(data), size, vec.data()) != 0) return false;
    for (unsigned char v : vec)
        if ((v & 1) == 0) return false;
    const auto* p = static_cast<const unsigned char*>(data);
    return std::all_of(p, p + size, [](unsigned char c) { return c == 0; });
}

unsigned PopulateThreads() {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<unsigned>(std::clamp<long>(online, 1, kMostThreads));
}

}  // namespace ozm::platform
