#include "guard.h"

#include <unistd.h>

#include <algorithm>

#include "kernel_files.h"
#include "meminfo.h"

namespace ozm::platform {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// Stops at 0: unsigned wrap-around would turn a shortfall into a huge room.
std::uint64_t SaturatingSub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

std::uint64_t SafetyMargin(std::uint64_t total) { return std::max<std::uint64_t>(64 * kMiB, total / 32); }

std::uint64_t LargestSafeBlock(const MachineFigures& f) {
    std::uint64_t room =
        SaturatingSub(SaturatingAdd(f.memAvailable, f.swapFree), SafetyMargin(f.memTotal));
    for (const auto& cg : f.cgroups) {
        // Past a throttle the kernel reclaims as it goes (the block's own writing takes usage
        // there), so only the working set tells; past a hard limit the figures are wrong.
        if (!cg.throttle && cg.usage > cg.limit) return 0;
        const std::uint64_t workingSet = SaturatingSub(cg.usage, cg.inactiveFile);
        room = std::min(room, SaturatingSub(SaturatingSub(cg.limit, workingSet), SafetyMargin(cg.limit)));
    }
    return room;
}

bool ParseMachineMeminfo(std::string_view text, MachineFigures& figures) {
    MeminfoField fields[] = {{"MemTotal", {}}, {"MemAvailable", {}}, {"SwapFree", {}}};
    // All checks come before the first assignment, so a refused text leaves figures untouched.
    if (!ReadMeminfoFields(text, fields, 3) || !fields[0].kb || !fields[1].kb || *fields[1].kb > *fields[0].kb)
        return false;
    figures.memTotal = *fields[0].kb * 1024;
    figures.memAvailable = *fields[1].kb * 1024;
    figures.swapFree = fields[2].kb.value_or(0) * 1024;  // a kernel without swap may not say
    return true;
}

std::optional<RoomReader> RoomReader::ForThisProcess() {
    const auto self = ReadWholeFile("/proc/self/cgroup");
    const auto mounts = ReadWholeFile("/proc/self/mountinfo");
    // A kernel without cgroups has no /proc/self/cgroup: the machine alone counts. With it,
    // a mount table that cannot be read may hide a limit.
    if (!self) return RoomReader({});
    if (!mounts) return std::nullopt;
    auto groups = ResolveMemoryGroups(MemoryCgroupDirs(*self, *mounts), ::getpid());
    if (!groups) return std::nullopt;
    return RoomReader(std::move(*groups));
}

std::optional<MachineFigures> RoomReader::Read() const {
    MachineFigures figures;
    const auto meminfo = ReadWholeFile("/proc/meminfo");
    if (!meminfo || !ParseMachineMeminfo(*meminfo, figures)) return std::nullopt;
    for (const CgroupDir& cg : groups_) {
        ReadCgroupLevels(cg, figures.cgroups);
        figures.groupKill = figures.groupKill || GroupKillReaches(cg);
    }
    return figures;
}

}  // namespace ozm::platform
