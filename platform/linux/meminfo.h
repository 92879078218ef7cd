#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ports.h"

namespace ozm::platform {

// One field of /proc/meminfo to read: "MemTotal:       16318436 kB" gives kb 16318436.
struct MeminfoField {
    std::string_view name;
    std::optional<std::uint64_t> kb;
};

// Reads the named fields from the text; others are passed over, a missing one stays empty.
// False when a named field is garbled, too large to count in bytes, or stands twice.
bool ReadMeminfoFields(std::string_view text, MeminfoField* fields, std::size_t count);

// Fills load, total and available from the text of /proc/meminfo (MemTotal, MemAvailable).
// The load is worked out from the uncapped figures; the byte counts are then capped.
// Any missing field, garbage or impossible figure leaves the record as it was: false.
bool ParseMeminfo(std::string_view text, MEMORYSTATUS& status);

class MeminfoSource : public MemorySource {
public:
    explicit MeminfoSource(std::string path = "/proc/meminfo") : path_(std::move(path)) {}
    bool GlobalMemoryStatus(MEMORYSTATUS& status) override;

private:
    std::string path_;
};

}  // namespace ozm::platform
