/*
 * Turns doubles into grouped or plain decimal text and reads such text back, keeping no state
 * between calls. GroupedText puts plain spaces between its groups, so ReadNumber takes back a
 * figure of four or more digits only when the separator is a space or one of the two no-break
 * spaces. Zero and negative figures do not survive the trip: zero is written as blanks and the
 * minus sign is refused.
 */
#include "number_text.h"

#include <cmath>
#include <cstdio>

namespace ozm {
namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kNarrowNoBreakSpace = "\xE2\x80\xAF";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits of a whole, non-negative double; zero has none.
std::string Digits(double whole) {
    std::string digits;
    if (whole < 1) return digits;
    // The largest finite double has 309 digits before the point, so 400 bytes hold it with sign
    // and terminator.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", whole);
    digits = buf;
    return digits;
}

}  // namespace

std::string GroupedText(double x) {
    if (!std::isfinite(x)) return "   ";
    const double whole = std::round(x);  // halves away from zero
    const bool negative = whole < 0;
    std::string digits = Digits(std::fabs(whole));

    // Fill four groups of three places from the right; surplus digits stay in front.
    std::string groups[4];
    std::size_t end = digits.size();
    for (int g = 3; g >= 0 && end > 0; --g) {
        // The leftmost group takes all that is left. For 2097152 the cuts give 152, 097 and 2,
        // after which end is 0 and groups[0] stays empty.
        const std::size_t begin = (g == 0 || end < 3) ? 0 : end - 3;
        groups[g] = digits.substr(begin, end - begin);
        end = begin;
    }
    std::string text = negative ? "-" : "";
    text += groups[0] + " " + groups[1] + " " + groups[2] + " " + groups[3];
    return text;
}

std::string PlainText(double x) {
    if (std::isnan(x) || std::isinf(x)) return x < 0 ? "-inf" : (x > 0 ? "inf" : "nan");
    char buf[400];
    if (x == std::trunc(x)) {
        // Negative zero equals 0 too, and would otherwise print as "-0".
        std::snprintf(buf, sizeof buf, "%.0f", x == 0 ? 0.0 : x);
    } else {
        std::snprintf(buf, sizeof buf, "%.15g", x);
    }
    return buf;
}

std::optional<double> ReadNumber(std::string_view text, std::string_view separator) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    std::size_t last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);

    const bool spaceStandsIn = separator == kNoBreakSpace || separator == kNarrowNoBreakSpace;
    double value = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsDigit(text[i])) {
            value = value * 10 + (text[i] - '0');
            ++i;
            continue;
        }
        // Anything between two digits must be exactly one separator.
        std::size_t skip = 0;
        if (!separator.empty() && text.substr(i, separator.size()) == separator) {
            skip = separator.size();
        } else if (spaceStandsIn && text[i] == ' ') {
            skip = 1;
        } else {
            return std::nullopt;
        }
        // "1 000" passes at i == 1; "1  000" fails there, because another space follows.
        if (i == 0 || !IsDigit(text[i - 1]) || i + skip >= text.size() || !IsDigit(text[i + skip]))
            return std::nullopt;
        i += skip;
    }
    // Too many digits drive value to infinity, which reads as nothing.
    if (!IsDigit(text.front()) || !IsDigit(text.back()) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<float> ReadNumberSingle(std::string_view text, std::string_view separator) {
    const auto value = ReadNumber(text, separator);
    if (!value) return std::nullopt;
    return static_cast<float>(*value);
}

}  // namespace ozm
