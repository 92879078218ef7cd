#include "blocks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "meminfo.h"

namespace ozm::platform {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
// Linux 5.14; the same number on every architecture, and older headers lack the name.
constexpr int kMadvPopulateWrite = 23;

std::uint64_t SaturatingSub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::string_view Trim(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t\n");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\n") - b + 1);
}

std::optional<std::uint64_t> Decimal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

// Calls f(line) for every line of text.
template <typename F>
void ForEachLine(std::string_view text, F f) {
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        f(text.substr(0, eol));
        if (eol == std::string_view::npos) break;
        text.remove_prefix(eol + 1);
    }
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = s.find(sep);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string Unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() &&
            s.substr(i + 1, 3).find_first_not_of("01234567") == std::string_view::npos) {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::optional<std::string> ReadText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

bool WriteText(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

std::optional<std::uint64_t> ReadCgroupBytes(const std::string& path) {
    const auto text = ReadText(path);
    if (!text) return std::nullopt;
    return ParseCgroupBytes(*text);
}

// "/a/b" -> "/a", "/a" -> "/".
std::string Parent(const std::string& dir) {
    const std::size_t at = dir.rfind('/');
    return at == 0 || at == std::string::npos ? "/" : dir.substr(0, at);
}

void AddCgroupLimits(const CgroupDir& cg, std::vector<MachineFigures::Cgroup>& out) {
    const char* limitFile = cg.v2 ? "/memory.max" : "/memory.limit_in_bytes";
    const char* usageFile = cg.v2 ? "/memory.current" : "/memory.usage_in_bytes";
    for (std::string dir = cg.path;; dir = Parent(dir)) {
        const auto limit = ReadCgroupBytes(dir + limitFile);
        if (limit && *limit != UINT64_MAX) {
            // A limit whose usage cannot be read leaves no room.
            const auto usage = ReadCgroupBytes(dir + usageFile);
            out.push_back({*limit, usage.value_or(*limit)});
        }
        if (dir.size() <= cg.mountPoint.size() || dir == "/") break;
    }
}

}  // namespace

std::uint64_t SafetyMargin(std::uint64_t total) { return std::max<std::uint64_t>(64 * kMiB, total / 32); }

std::uint64_t LargestSafeBlock(const MachineFigures& f) {
    std::uint64_t room =
        SaturatingSub(SaturatingAdd(f.memAvailable, f.swapFree), SafetyMargin(f.memTotal));
    for (const auto& cg : f.cgroups)
        room = std::min(room, SaturatingSub(SaturatingSub(cg.limit, cg.usage), SafetyMargin(cg.limit)));
    return room;
}

bool ParseMachineMeminfo(std::string_view text, MachineFigures& figures) {
    MeminfoField fields[] = {{"MemTotal", {}}, {"MemAvailable", {}}, {"SwapFree", {}}};
    if (!ReadMeminfoFields(text, fields, 3) || !fields[0].kb || !fields[1].kb) return false;
    figures.memTotal = *fields[0].kb * 1024;
    figures.memAvailable = *fields[1].kb * 1024;
    figures.swapFree = fields[2].kb.value_or(0) * 1024;  // a kernel without swap may not say
    return true;
}

std::optional<std::uint64_t> ParseCgroupBytes(std::string_view text) {
    text = Trim(text);
    if (text == "max") return UINT64_MAX;
    return Decimal(text);
}

std::vector<CgroupDir> MemoryCgroupDirs(std::string_view selfCgroup, std::string_view mountinfo) {
    // "0::/user.slice/app.scope" (v2) and "4:cpu,memory:/docker/abc" (v1).
    std::optional<std::string_view> v2Path, v1Path;
    ForEachLine(selfCgroup, [&](std::string_view line) {
        const std::size_t a = line.find(':');
        const std::size_t b = a == std::string_view::npos ? a : line.find(':', a + 1);
        if (b == std::string_view::npos) return;
        const std::string_view id = line.substr(0, a), controllers = line.substr(a + 1, b - a - 1);
        const std::string_view path = line.substr(b + 1);
        if (id == "0" && controllers.empty()) {
            if (!v2Path) v2Path = path;
            return;
        }
        for (std::string_view c : Split(controllers, ','))
            if (c == "memory" && !v1Path) v1Path = path;
    });

    std::vector<CgroupDir> dirs;
    bool haveV2 = false, haveV1 = false;
    ForEachLine(mountinfo, [&](std::string_view line) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const std::vector<std::string_view> f = Split(line, ' ');
        const auto dash = std::find(f.begin(), f.end(), "-");
        if (dash == f.end() || f.end() - dash < 4 || dash - f.begin() < 6) return;
        const std::string_view type = dash[1];
        bool v2 = false;
        std::optional<std::string_view> path;
        if (type == "cgroup2" && !haveV2) {
            v2 = true;
            path = v2Path;
        } else if (type == "cgroup" && !haveV1) {
            const auto opts = Split(dash[3], ',');
            if (std::find(opts.begin(), opts.end(), "memory") == opts.end()) return;
            path = v1Path;
        }
        if (!path) return;
        // The mount may show only a subtree of the hierarchy, as in a container.
        const std::string root = Unescape(f[3]), mountPoint = Unescape(f[4]);
        std::string rel(*path);
        if (root != "/") {
            if (rel != root && rel.compare(0, root.size() + 1, root + "/") != 0) return;
            rel = rel.substr(root.size());
        }
        if (rel == "/") rel.clear();
        dirs.push_back({mountPoint + rel, mountPoint, v2});
        (v2 ? haveV2 : haveV1) = true;
    });
    return dirs;
}

std::optional<MachineFigures> ReadMachineFigures() {
    MachineFigures figures;
    const auto meminfo = ReadText("/proc/meminfo");
    if (!meminfo || !ParseMachineMeminfo(*meminfo, figures)) return std::nullopt;
    const auto self = ReadText("/proc/self/cgroup");
    const auto mounts = ReadText("/proc/self/mountinfo");
    if (self && mounts)
        for (const CgroupDir& cg : MemoryCgroupDirs(*self, *mounts)) AddCgroupLimits(cg, figures.cgroups);
    return figures;
}

MappedBlockSource::MappedBlockSource(Options options)
    : options_(std::move(options)), pageSize_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {}

std::optional<Block> MappedBlockSource::Take(std::size_t size) {
    if (size == 0) return std::nullopt;
    const auto figures = options_.figures();
    if (!figures || size > LargestSafeBlock(*figures)) return std::nullopt;

    // Marked before the first page is claimed: the kernel may have to choose while we populate.
    const bool mark = size > pageSize_;
    if (mark) MarkOomVictim();
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) {
        if (mark) UnmarkOomVictim();
        return std::nullopt;
    }
    ::madvise(data, size, MADV_HUGEPAGE);  // fewer faults and page tables; fine if refused
    if (!Populate(data, size)) {
        ::munmap(data, size);
        if (mark) UnmarkOomVictim();
        return std::nullopt;
    }
    return Block{data, size};
}

void MappedBlockSource::Release(Block block) {
    ::munmap(block.data, block.size);
    if (block.size > pageSize_) UnmarkOomVictim();
}

bool MappedBlockSource::Populate(void* data, std::size_t size) {
    if (options_.kernelPopulate) {
        // The kernel faults every page in writable, zeroed by the kernel itself.
        if (::madvise(data, size, kMadvPopulateWrite) == 0) return true;
        if (errno != EINVAL) return false;  // ENOMEM, EFAULT, EINTR: the block cannot be had
        options_.kernelPopulate = false;    // a kernel before 5.14; it will not learn it later
    }
    // Volatile: nothing reads the block, and the writes are the point.
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t at = 0; at < size; at += pageSize_) bytes[at] = 0;
    return true;
}

void MappedBlockSource::MarkOomVictim() {
    if (marked_++ > 0) return;
    const auto old = ReadText(options_.oomScoreAdj);
    if (!old || !WriteText(options_.oomScoreAdj, "1000")) return;
    savedOomScoreAdj_ = std::string(Trim(*old));
}

void MappedBlockSource::UnmarkOomVictim() {
    if (marked_ == 0 || --marked_ > 0 || !savedOomScoreAdj_) return;
    // An unprivileged process may go back down to where it was; if not, it stays marked.
    WriteText(options_.oomScoreAdj, *savedOomScoreAdj_);
    savedOomScoreAdj_.reset();
}

}  // namespace ozm::platform
