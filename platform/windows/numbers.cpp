/*
 * Asks Windows for the user's thousands separator and converts it to UTF-8, giving an empty string
 * when either step fails.
 */
#include "numbers.h"

#include <windows.h>

namespace ozm::platform {

std::string UserLocaleNumbers::GroupSeparator() {
    wchar_t wide[8] = {};
    const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, wide, 8);
    // The count includes the terminating null: 0 is a failure, 1 an empty separator.
    if (n <= 1) return std::string();
    char utf8[32] = {};
    const int len = ::WideCharToMultiByte(CP_UTF8, 0, wide, n - 1, utf8, sizeof utf8, nullptr, nullptr);
    return len > 0 ? std::string(utf8, static_cast<std::size_t>(len)) : std::string();
}

}  // namespace ozm::platform
