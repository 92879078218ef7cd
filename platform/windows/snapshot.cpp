/*
 * Fills a memory snapshot from the Win32 call of the same name, then caps its figures before the
 * caller sees them.
 */
#include "snapshot.h"

#include <windows.h>

#include <cstring>

namespace ozm::platform {

// The record is copied byte for byte below; in a 64-bit build the Win32 fields widen, so the build
// stops here.
static_assert(sizeof(::MEMORYSTATUS) == sizeof(ozm::MEMORYSTATUS), "32-bit Windows record");

void ClampMemoryStatus(MEMORYSTATUS& s) {
    for (std::uint32_t* count : {&s.dwTotalPhys, &s.dwAvailPhys, &s.dwTotalPageFile,
                                 &s.dwAvailPageFile, &s.dwTotalVirtual, &s.dwAvailVirtual}) {
        if (*count > kByteCountCap) *count = kByteCountCap;
    }
    if (s.dwMemoryLoad > 100) s.dwMemoryLoad = 100;
}

bool GlobalMemoryStatusSource::GlobalMemoryStatus(MEMORYSTATUS& status) {
    ::MEMORYSTATUS record;
    std::memset(&record, 0, sizeof record);
    record.dwLength = sizeof record;
    ::GlobalMemoryStatus(&record);
    std::memcpy(&status, &record, sizeof status);
    ClampMemoryStatus(status);
    // The Win32 call returns no status, so there is no failure to pass on.
    return true;
}

}  // namespace ozm::platform
