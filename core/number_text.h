#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ozm {

// The number under the pattern "### ### ### ###", rounded half away from zero:
//   62 -> "   62"   1000 -> "  1 000"   2097152 -> " 2 097 152"   0 -> "   "
//   1234567890123 -> "1234 567 890 123"   -1000 -> "-  1 000"
std::string GroupedText(double x);

// Decimal digits, "-" for a negative number, no grouping: 327152 -> "327152".
std::string PlainText(double x);

// Reads a text of digits, spaces and the user's group separator back as a number:
//   "  523 760" with separator " " -> 523760;  "   62" under any separator -> 62;
//   "   " -> nothing;  "  523 760" with separator "," -> nothing.
// A plain space stands in for a no-break (U+00A0) or narrow no-break (U+202F) separator.
std::optional<double> ReadNumber(std::string_view text, std::string_view separator);
std::optional<float> ReadNumberSingle(std::string_view text, std::string_view separator);

}  // namespace ozm
