// The block source's readers of the cgroup texts, on any text: the input is the text of
// /proc/self/cgroup, a NUL byte, then the text of /proc/self/mountinfo (the first part also
// goes to ParseCgroupBytes as a memory file). Checked: at most one directory for each
// hierarchy, each inside its mount point or still to be found (empty), and a memory file read as "max" or as the number
// it spells, worked out here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/cgroups.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Surrounding blanks dropped, then "max" or nothing but digits that fit in 64 bits.
std::optional<std::uint64_t> Bytes(std::string_view s) {
    const char* blanks = " \t\n";
    const std::size_t b = s.find_first_not_of(blanks);
    s = b == std::string_view::npos ? std::string_view() : s.substr(b, s.find_last_not_of(blanks) - b + 1);
    if (s == "max") return UINT64_MAX;
    if (s.empty()) return std::nullopt;
    unsigned __int128 v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > UINT64_MAX) return std::nullopt;
    }
    return static_cast<std::uint64_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view self = input.substr(0, nul);
    const std::string_view mounts = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    Check(ozm::platform::ParseCgroupBytes(self) == Bytes(self));

    const auto dirs = ozm::platform::MemoryCgroupDirs(self, mounts);
    int v1 = 0, v2 = 0;
    for (const auto& d : dirs) {
        ++(d.v2 ? v2 : v1);
        Check(d.path.empty() || d.path.compare(0, d.mountPoint.size(), d.mountPoint) == 0);
    }
    Check(v1 <= 1 && v2 <= 1);
    return 0;
}
