/*
 * Reads chosen fields out of /proc/meminfo and turns them into a MEMORYSTATUS. ReadMeminfoFields
 * goes through the text line by line and fills the caller's table; ParseMeminfo checks the figures
 * against each other before it writes the record; MeminfoSource reads its file again on each call.
 */
#include "meminfo.h"

#include <algorithm>
#include <optional>

#include "kernel_files.h"

namespace ozm::platform {
namespace {

// "MemTotal:       16318436 kB" -> 16318436; nothing for anything else.
std::optional<std::uint64_t> Kilobytes(std::string_view rest) {
    std::size_t i = rest.find_first_not_of(' ');
    if (i == std::string_view::npos) return std::nullopt;
    std::uint64_t kb = 0;
    std::size_t digits = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i, ++digits) {
        // Leaves space for one more digit of up to 9, so kb never exceeds UINT64_MAX / 1024 and
        // callers can multiply by 1024 unchecked.
        if (kb > (UINT64_MAX / 1024 - 9) / 10) return std::nullopt;  // stays exact in bytes
        kb = kb * 10 + static_cast<std::uint64_t>(rest[i] - '0');
    }
    if (digits == 0 || rest.substr(i) != " kB") return std::nullopt;
    return kb;
}

}  // namespace

// Every kb must be empty on entry, as a filled one is taken for a repeated field. After false, the
// table may be partly filled.
bool ReadMeminfoFields(std::string_view text, MeminfoField* fields, std::size_t count) {
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        MeminfoField* field = std::find_if(fields, fields + count,
                                           [key = line.substr(0, colon)](const MeminfoField& f) { return f.name == key; });
        if (field == fields + count) continue;
        if (field->kb.has_value()) return false;  // a second figure for the same field
        field->kb = Kilobytes(line.substr(colon + 1));
        if (!field->kb.has_value()) return false;
    }
    return true;
}

bool ParseMeminfo(std::string_view text, MEMORYSTATUS& status) {
    MeminfoField fields[] = {{"MemTotal", {}}, {"MemAvailable", {}}};
    if (!ReadMeminfoFields(text, fields, 2)) return false;
    const std::optional<std::uint64_t> total = fields[0].kb, avail = fields[1].kb;
    // The zero check guards the division below, and avail <= total keeps the subtraction from
    // wrapping.
    if (!total || !avail || *total == 0 || *avail > *total) return false;

    const std::uint64_t totalBytes = *total * 1024, availBytes = *avail * 1024;
    // Whole percent in use, rounded to nearest; within 0..100 as avail <= total. Worked out in
    // kilobytes (the same figure) so that times 100 cannot wrap as it could in bytes.
    const std::uint64_t load = ((*total - *avail) * 100 + *total / 2) / *total;
    // With total 1000 and avail 334, (666 * 100 + 500) / 1000 gives 67.
    status.dwMemoryLoad = static_cast<std::uint32_t>(std::min<std::uint64_t>(load, 100));
    // Capped while still 64 bits wide: narrowing first would keep just the low 32 bits, and 4 GiB
    // would become 0.
    status.dwTotalPhys = static_cast<std::uint32_t>(std::min<std::uint64_t>(totalBytes, kByteCountCap));
    status.dwAvailPhys = static_cast<std::uint32_t>(std::min<std::uint64_t>(availBytes, kByteCountCap));
    return true;
}

bool MeminfoSource::GlobalMemoryStatus(MEMORYSTATUS& status) {
    const auto text = ReadWholeFile(path_);
    return text && ParseMeminfo(*text, status);
}

}  // namespace ozm::platform
