#pragma once
// Where the process's memory cgroups are, and what each level of them has left.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ozm::platform {

// A cgroup memory file: "1048576\n" -> 1048576, "max\n" -> UINT64_MAX, garbage -> nothing.
std::optional<std::uint64_t> ParseCgroupBytes(std::string_view text);

// One "name value" line of memory.stat: ("cache 4096\ninactive_file 8192\n", "inactive_file")
// -> 8192; nothing where the field is missing or garbled.
std::optional<std::uint64_t> StatField(std::string_view stat, std::string_view name);

// A mounted memory hierarchy and the process's group in it.
struct CgroupDir {
    std::string path;        // the process's own group; empty where the texts do not tell it
    std::string mountPoint;  // where the walk up to the root stops
    bool v2;                 // memory.max/memory.current rather than the v1 files
};

// From the texts of /proc/self/cgroup and /proc/self/mountinfo. A mount that shows a part of
// the hierarchy the process's path does not lie in (a cgroup namespace with an inherited
// mount shows its root as "/..") gives an empty path: the group is still to be found.
std::vector<CgroupDir> MemoryCgroupDirs(std::string_view selfCgroup, std::string_view mountinfo);

// The directory under mountPoint whose cgroup.procs lists pid; nothing where none does.
std::optional<std::string> FindGroupOf(const std::string& mountPoint, pid_t pid);

// Fills in every path the texts left open, and drops cgroup2 mounts without the memory
// controller. Nothing where a memory hierarchy is mounted but pid's group is not in it:
// its room is unknown.
std::optional<std::vector<CgroupDir>> ResolveMemoryGroups(std::vector<CgroupDir> dirs, pid_t pid);

// One limited level of a memory group, in bytes. The inactive file pages are cache the
// kernel gives up before it would kill anything. A throttle (memory.high) is a limit that
// usage may pass for a moment: the kernel lets an allocation through and reclaims after it.
struct CgroupLevel {
    std::uint64_t limit;
    std::uint64_t usage;
    std::uint64_t inactiveFile = 0;
    bool throttle = false;
};

// Every limited level from the group up to and including its mount point, read now; a limit
// whose usage cannot be read is taken as full. A level's limit is the lower of memory.max and
// memory.high (v2; v1 has no such throttle), a throttle where memory.high is the lower.
void ReadCgroupLevels(const CgroupDir& dir, std::vector<CgroupLevel>& out);

// Whether some level from the group up has memory.oom.group set (v2): an out-of-memory kill
// of any process below that level then ends every process below it, the process's own group
// included, whichever group below it the victim was in.
bool GroupKillReaches(const CgroupDir& dir);

}  // namespace ozm::platform
