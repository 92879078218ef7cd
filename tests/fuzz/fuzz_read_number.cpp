// ReadNumber with any text and separator. Input: one byte whose value modulo 5 gives the
// separator's length, the separator, then the text.
// Checked: the reading agrees with the rule written out plainly below (spaces round the
// number ignored, digits joined by exactly one separator, a plain space standing in for a
// no-break one); the single-precision reading is the double one narrowed; and what was read
// comes back through GroupedText and PlainText.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/number_text.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Expected {
    bool readable;
    std::string digits;
};

// Split into digit runs and the gaps between them; every gap must be the separator.
Expected Rule(std::string_view text, std::string_view sep) {
    const bool spaceStandsIn = sep == "\xC2\xA0" || sep == "\xE2\x80\xAF";
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {false, ""};
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (!IsDigit(text.front()) || !IsDigit(text.back())) return {false, ""};
    Expected e{true, ""};
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && IsDigit(text[j])) ++j;
        e.digits.append(text.substr(i, j - i));
        if (j == text.size()) break;
        std::size_t k = j;
        while (!IsDigit(text[k])) ++k;
        const std::string_view gap = text.substr(j, k - j);
        if (!(gap == sep && !sep.empty()) && !(spaceStandsIn && gap == " ")) return {false, ""};
        i = k;
    }
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view sep = rest.substr(0, data[0] % 5);
    const std::string_view text = rest.substr(sep.size());

    const std::optional<double> value = ozm::ReadNumber(text, sep);
    const std::optional<float> single = ozm::ReadNumberSingle(text, sep);
    Check(value.has_value() == single.has_value());
    if (value) {
        Check(std::isfinite(*value) && *value >= 0 && *value == std::floor(*value));
        Check(*single == static_cast<float>(*value));
    }

    // A separator holding digits cannot be told from the digits round it.
    bool sepHasDigit = false;
    for (char c : sep) sepHasDigit = sepHasDigit || IsDigit(c);
    if (!sepHasDigit) {
        const Expected e = Rule(text, sep);
        // Hundreds of digits overflow a double; around that edge the two may differ.
        if (e.digits.size() < 300) {
            Check(value.has_value() == e.readable);
            // Up to 15 digits a double holds the number exactly.
            if (value && e.digits.size() <= 15) Check(*value == std::stod(e.digits));
            if (value && e.digits.size() > 15)
                Check(std::fabs(*value - std::stod(e.digits)) <= 1e-12 * *value);
        }
    }

    // Back through the two number texts: the pattern reads back under a space, and its
    // one to three digit texts under any separator; a plain text reads back as it stands.
    if (value && *value < 1e15) {
        const std::string grouped = ozm::GroupedText(*value);
        const auto again = ozm::ReadNumber(grouped, " ");
        Check(*value == 0 ? !again : (again && *again == *value));
        if (*value >= 1 && *value < 1000 && !sepHasDigit) {
            const auto anySep = ozm::ReadNumber(grouped, sep);
            Check(anySep && *anySep == *value);
        }
        const auto plain = ozm::ReadNumber(ozm::PlainText(*value), sep);
        Check(plain && *plain == *value);
    }
    return 0;
}
