#pragma once
// Line-oriented input for the probes: whitespace-separated fields, one output line each.
#include <cstdint>
#include <cstdlib>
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

inline std::optional<long long> Integer(const std::string& text, long long lo, long long hi,
                                        int base = 10) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, base);
    if (*end != '\0' || v < lo || v > hi) return std::nullopt;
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
