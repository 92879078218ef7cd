#pragma once
#include <istream>
#include <string>
#include <string_view>

#include "core/ports.h"

namespace ozm::platform {

// Fills load, total and available from the text of /proc/meminfo (MemTotal, MemAvailable).
// The load is worked out from the uncapped figures; the byte counts are then capped.
// Any missing field, garbage or impossible figure leaves the record as it was: false.
bool ParseMeminfo(std::string_view text, MEMORYSTATUS& status);
bool ParseMeminfo(std::istream& in, MEMORYSTATUS& status);

class MeminfoSource : public MemorySource {
public:
    explicit MeminfoSource(std::string path = "/proc/meminfo") : path_(std::move(path)) {}
    bool GlobalMemoryStatus(MEMORYSTATUS& status) override;

private:
    std::string path_;
};

}  // namespace ozm::platform
