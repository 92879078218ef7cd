/*
 * Converts UTF-8 to UTF-16 in two passes: the first asks for the length, the second fills a string
 * of that size.
 */
#include "utf16.h"

#include <windows.h>

namespace ozm::win32 {

std::wstring Widen(const std::string& utf8) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (utf8.empty()) return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

}  // namespace ozm::win32
