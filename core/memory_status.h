#pragma once
#include <cstdint>

namespace ozm {

// The platform's memory-status record: eight little-endian uint32 fields, 32 bytes.
// Byte counts are capped at 2,147,483,647 so that the signed reading is never negative.
struct MEMORYSTATUS {
    std::uint32_t dwLength;
    std::uint32_t dwMemoryLoad;
    std::uint32_t dwTotalPhys;
    std::uint32_t dwAvailPhys;
    std::uint32_t dwTotalPageFile;
    std::uint32_t dwAvailPageFile;
    std::uint32_t dwTotalVirtual;
    std::uint32_t dwAvailVirtual;
};
static_assert(sizeof(MEMORYSTATUS) == 32, "MEMORYSTATUS must match the platform record");

constexpr std::uint32_t kByteCountCap = 2147483647u;

}  // namespace ozm
