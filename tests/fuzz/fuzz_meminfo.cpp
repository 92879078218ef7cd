// The two readers of /proc/meminfo on any text: ParseMeminfo for the snapshot and
// ParseMachineMeminfo for the block source's guard. Besides no crash and no sanitizer report:
// a refused text leaves the record exactly as it was, an accepted one writes only load, total
// and available, with the figures of its MemTotal and MemAvailable lines worked out here in
// 128 bits; where both readers accept a text they read the same figures, and the guard never
// offers more than is available plus free swap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/linux/guard.h"
#include "platform/linux/meminfo.h"

namespace {

using u128 = unsigned __int128;

void Check(bool ok) {
    if (!ok) std::abort();
}

// The figure of the first "Key:" line; an accepted text has exactly one.
u128 Kilobytes(std::string_view text, std::string_view key) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t eol = text.find('\n', at);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(at, eol - at);
        at = eol + 1;
        if (line.substr(0, key.size()) != key || line.size() <= key.size() || line[key.size()] != ':')
            continue;
        line.remove_prefix(key.size() + 1);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        u128 kb = 0;
        for (; !line.empty() && line.front() >= '0' && line.front() <= '9'; line.remove_prefix(1))
            kb = kb * 10 + static_cast<unsigned>(line.front() - '0');
        return kb;
    }
    std::abort();  // accepted without the line
}

std::uint32_t Capped(u128 bytes) {
    return static_cast<std::uint32_t>(bytes < ozm::kByteCountCap ? bytes : ozm::kByteCountCap);
}

void CheckMachineFigures(std::string_view text, bool snapshotAccepted) {
    ozm::platform::MachineFigures figures;
    figures.memTotal = figures.memAvailable = figures.swapFree = 7;
    if (!ozm::platform::ParseMachineMeminfo(text, figures)) {
        Check(figures.memTotal == 7 && figures.memAvailable == 7 && figures.swapFree == 7);
        return;
    }
    Check(figures.memTotal % 1024 == 0 && figures.memAvailable % 1024 == 0 && figures.swapFree % 1024 == 0);
    if (snapshotAccepted) {
        Check(figures.memTotal == Kilobytes(text, "MemTotal") * 1024);
        Check(figures.memAvailable == Kilobytes(text, "MemAvailable") * 1024);
    }
    const u128 room = static_cast<u128>(figures.memAvailable) + figures.swapFree;
    Check(ozm::platform::LargestSafeBlock(figures) <= room);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    ozm::MEMORYSTATUS before;
    std::memset(&before, 0xA5, sizeof before);
    ozm::MEMORYSTATUS status = before;
    const bool ok = ozm::platform::ParseMeminfo(text, status);

    CheckMachineFigures(text, ok);
    if (!ok) {
        Check(std::memcmp(&status, &before, sizeof status) == 0);
        return 0;
    }
    Check(status.dwLength == before.dwLength && status.dwTotalPageFile == before.dwTotalPageFile &&
          status.dwAvailPageFile == before.dwAvailPageFile &&
          status.dwTotalVirtual == before.dwTotalVirtual && status.dwAvailVirtual == before.dwAvailVirtual);

    const u128 total = Kilobytes(text, "MemTotal") * 1024;
    const u128 avail = Kilobytes(text, "MemAvailable") * 1024;
    Check(total > 0 && avail <= total);
    const u128 load = ((total - avail) * 100 + total / 2) / total;  // whole percent, to nearest
    Check(status.dwMemoryLoad <= 100 && status.dwMemoryLoad == load);
    Check(status.dwTotalPhys == Capped(total) && status.dwAvailPhys == Capped(avail));
    Check(status.dwAvailPhys <= status.dwTotalPhys);
    return 0;
}
