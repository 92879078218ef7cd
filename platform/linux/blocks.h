#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports.h"

namespace ozm::platform {

// What the machine can give a process, in bytes. Linux grants more than it can back, and
// writing through the excess wakes the OOM killer, so blocks are sized against these.
struct MachineFigures {
    std::uint64_t memTotal = 0;
    std::uint64_t memAvailable = 0;
    std::uint64_t swapFree = 0;
    struct Cgroup {
        std::uint64_t limit;
        std::uint64_t usage;
    };
    // Every limited memory cgroup on the way from the process's own one to the root.
    std::vector<Cgroup> cgroups;
};

// Room left to the rest of the machine (or of a cgroup) of the given size:
// max(64 MiB, 1/32 of it), e.g. 64 MiB up to 2 GiB, 512 MiB of 16 GiB.
std::uint64_t SafetyMargin(std::uint64_t total);

// The largest block that can be written through without the OOM killer:
// available memory plus free swap, and what each limited cgroup has left, each less its margin.
std::uint64_t LargestSafeBlock(const MachineFigures& figures);

// MemTotal, MemAvailable and SwapFree of /proc/meminfo; false when any is missing or garbled.
bool ParseMachineMeminfo(std::string_view text, MachineFigures& figures);

// A cgroup memory file: "1048576\n" -> 1048576, "max\n" -> UINT64_MAX, garbage -> nothing.
std::optional<std::uint64_t> ParseCgroupBytes(std::string_view text);

// Where the process's memory cgroup sits in the mounted hierarchies, from the texts of
// /proc/self/cgroup and /proc/self/mountinfo.
struct CgroupDir {
    std::string path;        // the process's own cgroup directory
    std::string mountPoint;  // where the walk up to the root stops
    bool v2;                 // memory.max/memory.current rather than the v1 files
};
std::vector<CgroupDir> MemoryCgroupDirs(std::string_view selfCgroup, std::string_view mountinfo);

// The figures of this machine and this process now; nothing without a readable /proc/meminfo.
std::optional<MachineFigures> ReadMachineFigures();

// Blocks from anonymous private mappings, every page resident and zero on return, given back
// with the mapping. While it holds a block of more than a page it makes the process the OOM
// killer's first choice: it holds no one's data.
class MappedBlockSource : public BlockSource {
public:
    using FiguresReader = std::function<std::optional<MachineFigures>()>;
    struct Options {
        FiguresReader figures = ReadMachineFigures;
        std::string oomScoreAdj = "/proc/self/oom_score_adj";
        // false: touch every page ourselves, as on kernels without MADV_POPULATE_WRITE.
        bool kernelPopulate = true;
    };

    MappedBlockSource() : MappedBlockSource(Options{}) {}
    explicit MappedBlockSource(Options options);

    std::optional<Block> Take(std::size_t size) override;
    void Release(Block block) override;

private:
    bool Populate(void* data, std::size_t size);
    void MarkOomVictim();
    void UnmarkOomVictim();

    Options options_;
    std::size_t pageSize_;
    int marked_ = 0;  // blocks held that keep the mark
    std::optional<std::string> savedOomScoreAdj_;
};

}  // namespace ozm::platform
