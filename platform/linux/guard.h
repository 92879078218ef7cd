#pragma once
// How large a block can be written through without waking the out-of-memory killer.
// Linux grants more than it can back, so blocks are sized against these figures.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cgroups.h"

namespace ozm::platform {

// What the machine can give a process, in bytes. The room is how much of it a block may take:
// what LargestSafeBlock makes of these figures.
struct MachineFigures {
    std::uint64_t memTotal = 0;
    std::uint64_t memAvailable = 0;
    std::uint64_t swapFree = 0;
    // Every limited memory cgroup on the way from the process's own one to the root.
    std::vector<CgroupLevel> cgroups;
    // An out-of-memory kill in one of those groups would end all of the group's processes.
    bool groupKill = false;
};

// Room left to the rest of the machine (or of a cgroup) of the given size:
// max(64 MiB, 1/32 of it), e.g. 64 MiB up to 2 GiB, 512 MiB of 16 GiB.
std::uint64_t SafetyMargin(std::uint64_t total);

// The largest block that can be written through without the OOM killer: available memory
// plus free swap, and what each limited cgroup has left counting its inactive file cache as
// room, each less its margin. A group using more than its hard limit says something is wrong
// with the figures: no room at all; past a throttle, its working set alone tells.
std::uint64_t LargestSafeBlock(const MachineFigures& figures);

// MemTotal, MemAvailable and SwapFree of /proc/meminfo; false when any is missing or garbled,
// or when more is available than there is.
bool ParseMachineMeminfo(std::string_view text, MachineFigures& figures);

// The figures of this machine and of the process's groups, read afresh on every Read(): a
// look, as the clean-out takes one before each slice it writes. The groups are looked for
// once, when it is made.
class RoomReader {
public:
    // Nothing where a memory hierarchy is mounted but the process's group is not found.
    static std::optional<RoomReader> ForThisProcess();
    explicit RoomReader(std::vector<CgroupDir> groups) : groups_(std::move(groups)) {}

    // Nothing without a readable /proc/meminfo.
    std::optional<MachineFigures> Read() const;

private:
    std::vector<CgroupDir> groups_;
};

}  // namespace ozm::platform
