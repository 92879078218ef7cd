#pragma once
// Whole-file reads and writes for /proc and /sys, which build their text afresh per read.
#include <optional>
#include <string>
#include <string_view>

namespace ozm::platform {

// The whole file, however long; a read interrupted by a signal is retried.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes the text in one write(2), as the kernel's control files expect.
bool WriteWholeFile(const std::string& path, std::string_view text);

}  // namespace ozm::platform
