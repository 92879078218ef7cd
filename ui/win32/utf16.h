#pragma once
#include <string>

namespace ozm::win32 {

// The core's UTF-8 texts as UTF-16 for the W API.
std::wstring Widen(const std::string& utf8);

}  // namespace ozm::win32
