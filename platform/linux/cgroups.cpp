#include "cgroups.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "kernel_files.h"
#include "kernel_text.h"

namespace ozm::platform {
namespace {

std::optional<std::uint64_t> ReadCgroupBytes(const std::string& path) {
    const auto text = ReadWholeFile(path);
    if (!text) return std::nullopt;
    return ParseCgroupBytes(*text);
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ListsPid(const std::string& procsFile, pid_t pid) {
    const auto text = ReadWholeFile(procsFile);
    if (!text) return false;
    bool found = false;
    text::ForEachLine(*text, [&](std::string_view line) {
        found = found || text::Decimal(text::Trim(line)) == static_cast<std::uint64_t>(pid);
    });
    return found;
}

// "/a/b" -> "/a", "/a" -> "/".
std::string Parent(const std::string& dir) {
    const std::size_t at = dir.rfind('/');
    return at == 0 || at == std::string::npos ? "/" : dir.substr(0, at);
}

}  // namespace

// "max" becomes UINT64_MAX, which Limits later rejects, so an unlimited level adds no record.
std::optional<std::uint64_t> ParseCgroupBytes(std::string_view s) {
    s = text::Trim(s);
    if (s == "max") return UINT64_MAX;
    return text::Decimal(s);
}

std::optional<std::uint64_t> StatField(std::string_view stat, std::string_view name) {
    std::optional<std::uint64_t> value;
    text::ForEachLine(stat, [&](std::string_view line) {
        // The match starts at the line's first character, so "inactive_file" does not pick up
        // "total_inactive_file"; the space after it rules out longer names with the same
        // beginning.
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ' ')
            value = text::Decimal(text::Trim(line.substr(name.size())));
    });
    return value;
}

std::vector<CgroupDir> MemoryCgroupDirs(std::string_view selfCgroup, std::string_view mountinfo) {
    // "0::/user.slice/app.scope" (v2) and "4:cpu,memory:/docker/abc" (v1).
    std::optional<std::string_view> v2Path, v1Path;
    text::ForEachLine(selfCgroup, [&](std::string_view line) {
        // Only the first two colons divide the line, so a path that contains colons stays whole.
        const std::size_t a = line.find(':');
        const std::size_t b = a == std::string_view::npos ? a : line.find(':', a + 1);
        if (b == std::string_view::npos) return;
        const std::string_view id = line.substr(0, a), controllers = line.substr(a + 1, b - a - 1);
        const std::string_view path = line.substr(b + 1);
        if (id == "0" && controllers.empty()) {
            if (!v2Path) v2Path = path;
            return;
        }
        for (std::string_view c : text::Split(controllers, ','))
            if (c == "memory" && !v1Path) v1Path = path;
    });

    std::vector<CgroupDir> dirs;
    bool haveV2 = false, haveV1 = false;
    text::ForEachLine(mountinfo, [&](std::string_view line) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const std::vector<std::string_view> f = text::Split(line, ' ');
        const auto dash = std::find(f.begin(), f.end(), "-");
        // The distance to the end counts the dash itself, so 4 means dash, type, source and
        // super-options; dash[3] below depends on it.
        if (dash == f.end() || f.end() - dash < 4 || dash - f.begin() < 6) return;
        const std::string_view type = dash[1];
        bool v2 = false;
        std::optional<std::string_view> path;
        // The first suitable mount of each version wins. A v1 mount without the memory controller
        // returns before haveV1 is set, so a later one can still be chosen.
        if (type == "cgroup2" && !haveV2) {
            v2 = true;
            path = v2Path;
        } else if (type == "cgroup" && !haveV1) {
            const auto opts = text::Split(dash[3], ',');
            if (std::find(opts.begin(), opts.end(), "memory") == opts.end()) return;
            path = v1Path;
        } else {
            return;
        }
        // Decoding has to follow the split: an escaped space in a path would otherwise break one
        // field into two.
        const std::string root = text::Unescape(f[3]), mountPoint = text::Unescape(f[4]);
        (v2 ? haveV2 : haveV1) = true;
        if (!path) {
            // Mounted, but the process names no group in it: still to be found.
            dirs.push_back({"", mountPoint, v2});
            return;
        }
        // The mount may show only a subtree of the hierarchy, as in a container.
        std::string rel(*path);
        if (root != "/") {
            // With root "/docker/abc", the path "/docker/abc/x" leaves "/x", while "/docker/abcd"
            // is refused because of the added slash. A path outside the root cannot be placed
            // under this mount, so it is left to be searched for.
            if (rel != root && rel.compare(0, root.size() + 1, root + "/") != 0) {
                dirs.push_back({"", mountPoint, v2});
                return;
            }
            rel = rel.substr(root.size());
        }
        // A trailing slash would make the directory longer than the mount point, and
        // ReadCgroupLevels would read that same level twice.
        if (rel == "/") rel.clear();
        dirs.push_back({mountPoint + rel, mountPoint, v2});
    });
    return dirs;
}

// Searches the tree with an explicit stack, testing each directory before its children are queued.
// Directories that cannot be opened are passed over, and the first group listing the pid ends the
// search.
std::optional<std::string> FindGroupOf(const std::string& mountPoint, pid_t pid) {
    std::vector<std::string> pending{mountPoint};
    while (!pending.empty()) {
        const std::string dir = std::move(pending.back());
        pending.pop_back();
        if (ListsPid(dir + "/cgroup.procs", pid)) return dir;
        DIR* d = ::opendir(dir.c_str());
        if (!d) continue;
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            // d_type is DT_DIR on cgroupfs; look closer only where the file system does not say.
            if (e->d_type == DT_DIR || (e->d_type == DT_UNKNOWN && IsDirectory(dir + "/" + name)))
                pending.push_back(dir + "/" + name);
        }
        ::closedir(d);
    }
    return std::nullopt;
}

// Returns nothing as soon as one group cannot be located, which a caller can tell apart from an
// empty list, where no memory hierarchy applies.
std::optional<std::vector<CgroupDir>> ResolveMemoryGroups(std::vector<CgroupDir> dirs, pid_t pid) {
    std::vector<CgroupDir> out;
    for (CgroupDir& dir : dirs) {
        if (dir.v2) {
            // A cgroup2 hierarchy limits memory only where its controller is enabled.
            const auto controllers = ReadWholeFile(dir.mountPoint + "/cgroup.controllers");
            // When the controller list cannot be read, the hierarchy is kept rather than assumed
            // to set no limit.
            if (controllers) {
                const auto names = text::Split(text::Trim(*controllers), ' ');
                if (std::find(names.begin(), names.end(), "memory") == names.end()) continue;
            }
        }
        // A path taken from the text may not exist under this mount, so it gets the same search as
        // an empty one.
        if (dir.path.empty() || !IsDirectory(dir.path)) {
            auto found = FindGroupOf(dir.mountPoint, pid);
            if (!found) return std::nullopt;
            dir.path = std::move(*found);
        }
        out.push_back(std::move(dir));
    }
    return out;
}

// v1 writes "no limit" as the largest count of pages it can hold (9223372036854771712 with
// 4 KiB pages). No machine has a quarter of that, so such a level limits nothing, and its usage
// and statistics, costly to read, need not be read before every slice of a clean-out.
namespace {
bool Limits(std::uint64_t limit) { return limit < (std::uint64_t{1} << 62); }
}  // namespace

void ReadCgroupLevels(const CgroupDir& cg, std::vector<CgroupLevel>& out) {
    const char* limitFile = cg.v2 ? "/memory.max" : "/memory.limit_in_bytes";
    const char* usageFile = cg.v2 ? "/memory.current" : "/memory.usage_in_bytes";
    const char* inactiveField = cg.v2 ? "inactive_file" : "total_inactive_file";
    for (std::string dir = cg.path;; dir = Parent(dir)) {
        auto limit = ReadCgroupBytes(dir + limitFile);
        // Above memory.high the kernel does not refuse: it throttles every allocation of the
        // group, the window's included, for as long as the block is written.
        bool throttle = false;
        if (cg.v2) {
            const auto high = ReadCgroupBytes(dir + "/memory.high");
            if (high && (!limit || *high < *limit)) {
                limit = high;
                throttle = true;
            }
        }
        if (limit && Limits(*limit)) {
            const auto usage = ReadCgroupBytes(dir + usageFile);
            const auto stat = usage ? ReadWholeFile(dir + "/memory.stat") : std::nullopt;
            const auto inactive = stat ? StatField(*stat, inactiveField) : std::nullopt;
            out.push_back({*limit, usage.value_or(*limit), inactive.value_or(0), throttle});
        }
        if (dir.size() <= cg.mountPoint.size() || dir == "/") break;
    }
}

bool GroupKillReaches(const CgroupDir& cg) {
    if (!cg.v2) return false;
    for (std::string dir = cg.path;; dir = Parent(dir)) {
        // The root has no such file, and no group kill.
        const auto text = ReadWholeFile(dir + "/memory.oom.group");
        if (text && text::Trim(*text) != "0") return true;
        if (dir.size() <= cg.mountPoint.size() || dir == "/") break;
    }
    return false;
}

}  // namespace ozm::platform
