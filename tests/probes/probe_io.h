#pragma once
// Line-oriented input for the probes: whitespace-separated fields, one output line each.
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ozm::probe {

// Output bytes exactly as written: no CR before LF on any system.
void RawStdout();

// The probes' main loop: one output line for each input line (a CR before its LF dropped),
// each flushed at once where the probe's caller waits for it line by line.
template <typename Run>
int RunLines(Run run, bool flushEach = false) {
    RawStdout();
    std::ios::sync_with_stdio(false);
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::cout << run(line) << '\n';
        if (flushEach) std::cout.flush();
    }
    std::cout.flush();
    return 0;
}

inline std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    return fields;
}

// A field as a number: every byte a digit of the base (a leading '-' only where lo is below
// 0) and the value within lo..hi. "40\0 96", "+5", "0x20", "" and "99999999999999999999" are
// none.
inline std::optional<long long> Integer(const std::string& text, long long lo, long long hi,
                                        int base = 10) {
    const bool negative = lo < 0 && !text.empty() && text[0] == '-';
    std::size_t i = negative ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    // The magnitude, up to that of the lowest long long.
    constexpr unsigned long long kMost = 9223372036854775808ull;
    unsigned long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned d;
        if (c >= '0' && c <= '9') {
            d = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            d = static_cast<unsigned>(c - 'A' + 10);
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            d = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        if (d >= static_cast<unsigned>(base) || magnitude > (kMost - d) / static_cast<unsigned>(base))
            return std::nullopt;
        magnitude = magnitude * static_cast<unsigned>(base) + d;
    }
    if (!negative && magnitude >= kMost) return std::nullopt;
    const long long v = !negative ? static_cast<long long>(magnitude)
                        : magnitude == kMost ? INT64_MIN
                                             : -static_cast<long long>(magnitude);
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// A code point as UTF-8.
inline std::string Utf8(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

}  // namespace ozm::probe
