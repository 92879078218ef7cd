// Reads "load total avail sep value max prbar prbar2" lines; writes, after one refresh,
// "L1 L3 L2 sl.Max sl.Value L4 prbar prbar2", TAB-separated.
#include <cstdio>

#include "core/refresh.h"
#include "probe_io.h"
#include "tests/support/fakes.h"

using namespace ozm;

namespace {

// An empty string is a valid answer, no separator, while nullopt marks a bad field. A code point
// is given in hexadecimal: "A0" stands for U+00A0.
std::optional<std::string> Separator(const std::string& field) {
    if (field == "-") return std::string();
    auto cp = probe::Integer(field, 1, 0x10FFFF, 16);
    if (!cp) return std::nullopt;
    return probe::Utf8(static_cast<std::uint32_t>(*cp));
}

// %g drops trailing zeros, so 62.0f is written as "62".
std::string Bar(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Every field is parsed before a control is touched; on a bad line the function returns false and
// leaves out as it was.
bool Run(const std::string& line, std::string& out) {
    const auto f = probe::Fields(line);
    if (f.size() != 8) return false;
    // The bounds are those of an unsigned 32-bit number, so the casts further down lose nothing.
    const auto load = probe::Integer(f[0], 0, 0xFFFFFFFFLL);
    const auto total = probe::Integer(f[1], 0, 0xFFFFFFFFLL);
    const auto avail = probe::Integer(f[2], 0, 0xFFFFFFFFLL);
    const auto sep = Separator(f[3]);
    const auto value = probe::Integer(f[4], INT32_MIN, INT32_MAX);
    const auto max = probe::Integer(f[5], INT32_MIN, INT32_MAX);
    const auto bar1 = probe::Integer(f[6], 0, 100);
    const auto bar2 = probe::Integer(f[7], 0, 100);
    if (!load || !total || !avail || !sep || !value || !max || !bar1 || !bar2) return false;

    fake::Controls controls;
    // The maximum goes first, so that the value meets the range from the input line and not the 0
    // to 64000 the slider starts with.
    controls.sl.SetMax(static_cast<std::int32_t>(*max));
    controls.sl.SetValue(static_cast<std::int32_t>(*value));
    controls.prbar.SetValue(static_cast<float>(*bar1));
    controls.prbar2.SetValue(static_cast<float>(*bar2));
    fake::Memory memory(static_cast<std::uint32_t>(*load), static_cast<std::uint32_t>(*total),
                        static_cast<std::uint32_t>(*avail));
    // Three zeros together stand for a snapshot that could not be taken: the fake then returns
    // false. A single nonzero figure makes it a real one.
    memory.available = *load != 0 || *total != 0 || *avail != 0;
    fake::Numbers numbers(*sep);

    RefreshMemoryInfo(controls, memory, numbers);

    out = controls.Caption(Label::L1) + '\t' + controls.Caption(Label::L3) + '\t' +
          controls.Caption(Label::L2) + '\t' + std::to_string(controls.sl.Max()) + '\t' +
          std::to_string(controls.sl.Value()) + '\t' + controls.Caption(Label::L4) + '\t' +
          Bar(controls.prbar.Value()) + '\t' + Bar(controls.prbar2.Value());
    return true;
}

}  // namespace

int main() {
    return probe::RunLines([](const std::string& line) {
        std::string out;
        // A line that cannot be parsed still gets an answer of its own, the word "error".
        return Run(line, out) ? out : std::string("error");
    });
}
