#pragma once
// Small readers for the kernel's text files (/proc, /sys): lines, fields, numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ozm::platform::text {

// " 12 \n" -> "12"
std::string_view Trim(std::string_view s);

// "1048576" -> 1048576; nothing for an empty text, a non-digit or more than 64 bits.
std::optional<std::uint64_t> Decimal(std::string_view s);

// "a,b," -> {"a", "b", ""}
std::vector<std::string_view> Split(std::string_view s, char sep);

// mountinfo writes space, tab, newline and backslash as \ooo: "my\040dir" -> "my dir".
std::string Unescape(std::string_view s);

// Calls f(line) for every line of text, without its '\n'.
template <typename F>
void ForEachLine(std::string_view text, F f) {
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        f(text.substr(0, eol));
        if (eol == std::string_view::npos) break;
        text.remove_prefix(eol + 1);
    }
}

}  // namespace ozm::platform::text
