// A whole RefreshMemoryInfo from any snapshot. Input: the 32-byte record (eight little-endian
// uint32 fields), then one byte whose bits refuse the refresh's control operations in the
// order it asks for them (L1, L3, L2, sl.Max, sl.Value, L4, prbar, prbar2), then the digit-group
// separator. Missing bytes count as 0.
// Checked for every input: the bars hold 0..100, the slider maximum asked for is never
// negative and the slider keeps Value within Min..Max, each caption asked for is UTF-8 and
// begins with its head, the operations come once each in their order, and a second run
// asks for exactly the same. For a record within the platform's contract (load 0..100, byte
// counts capped) no write is out of range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/captions.h"
#include "core/refresh.h"
#include "tests/support/fakes.h"

namespace {

using Op = ozm::fake::Controls::Op;
using ozm::Bar;
using ozm::Label;

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr Op kOrder[] = {Op::L1, Op::L3, Op::L2, Op::SetMax, Op::GetValue, Op::L4, Op::prbar, Op::prbar2};

struct Asked {
    Op op;
    std::string text;
    double number;
    bool operator==(const Asked& o) const { return op == o.op && text == o.text && number == o.number; }
};

// The fake controls, remembering every value the refresh asked them to take.
struct Controls : ozm::fake::Controls {
    std::vector<Asked> asked;

    bool SetCaption(Label label, const std::string& text) override {
        const Op op = label == Label::L1   ? Op::L1
                      : label == Label::L2 ? Op::L2
                      : label == Label::L3 ? Op::L3
                                           : Op::L4;
        asked.push_back({op, text, 0});
        return ozm::fake::Controls::SetCaption(label, text);
    }
    bool SetSliderMax(std::int32_t max) override {
        asked.push_back({Op::SetMax, "", static_cast<double>(max)});
        return ozm::fake::Controls::SetSliderMax(max);
    }
    bool SetBarValue(Bar bar, float value) override {
        asked.push_back({bar == Bar::prbar ? Op::prbar : Op::prbar2, "", value});
        return ozm::fake::Controls::SetBarValue(bar, value);
    }
};

struct Record : ozm::MemorySource {
    ozm::MEMORYSTATUS record{};
    bool GlobalMemoryStatus(ozm::MEMORYSTATUS& status) override {
        // Each run hands over a fresh record.
        Check(status.dwLength == 32 && status.dwMemoryLoad == 0 && status.dwTotalPhys == 0 &&
              status.dwAvailPhys == 0 && status.dwAvailVirtual == 0);
        status = record;
        return true;
    }
};

bool ValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }
bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

void CheckCaption(const Asked& a) {
    using namespace ozm::caption;
    Check(ValidUtf8(a.text));
    switch (a.op) {
        case Op::L1: Check(StartsWith(a.text, kUsedHead) && EndsWith(a.text, "%).")); break;
        case Op::L3: Check(StartsWith(a.text, kTotalHead) && EndsWith(a.text, kUnit)); break;
        case Op::L2: Check(StartsWith(a.text, kFreeHead) && EndsWith(a.text, "% ).")); break;
        case Op::L4: Check(StartsWith(a.text, kAmountHead)); break;
        default: break;
    }
}

std::vector<Asked> Run(Controls& controls, Record& memory, ozm::fake::Numbers& numbers) {
    controls.asked.clear();
    controls.calls.clear();
    ozm::RefreshMemoryInfo(controls, memory, numbers);

    // Once each, in order; only L4 (after a failed read of the slider) and prbar may be left out.
    std::size_t next = 0;
    for (Op op : controls.calls) {
        while (next < std::size(kOrder) && kOrder[next] != op) {
            Check(kOrder[next] == Op::L4 || kOrder[next] == Op::prbar);
            ++next;
        }
        Check(next < std::size(kOrder));
        ++next;
    }
    Check(next == std::size(kOrder));

    for (const Asked& a : controls.asked) {
        if (a.op == Op::SetMax) Check(a.number >= 0);
        CheckCaption(a);
    }
    const bool valueRead = !controls.refused.count(Op::GetValue);
    if (valueRead && !controls.refused.count(Op::L4))
        Check(controls.Caption(Label::L4) == ozm::caption::kAmountHead + std::to_string(controls.sl.Value()));
    for (const auto* bar : {&controls.prbar, &controls.prbar2}) Check(bar->Value() >= 0 && bar->Value() <= 100);
    Check(controls.sl.Min() <= controls.sl.Value() && controls.sl.Value() <= controls.sl.Max() && controls.sl.Max() >= 0);
    return controls.asked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[33] = {};
    for (std::size_t i = 0; i < sizeof bytes && i < size; ++i) bytes[i] = data[i];
    std::uint32_t field[8];
    for (int f = 0; f < 8; ++f)
        field[f] = bytes[4 * f] | bytes[4 * f + 1] << 8 | bytes[4 * f + 2] << 16 |
                   static_cast<std::uint32_t>(bytes[4 * f + 3]) << 24;

    Record memory;
    memory.record = {field[0], field[1], field[2], field[3], field[4], field[5], field[6], field[7]};
    ozm::fake::Numbers numbers{size > 33 ? std::string(reinterpret_cast<const char*>(data) + 33, size - 33)
                                         : std::string()};
    Controls controls;
    controls.sl.SetValue(controls.sl.Max());  // as the load steps leave it
    for (int bit = 0; bit < 8; ++bit)
        if (bytes[32] >> bit & 1) controls.refused.insert(kOrder[bit]);

    const std::vector<Asked> first = Run(controls, memory, numbers);
    Check(Run(controls, memory, numbers) == first);

    const bool withinContract = memory.record.dwMemoryLoad <= 100 &&
                                memory.record.dwTotalPhys <= ozm::kByteCountCap &&
                                memory.record.dwAvailPhys <= ozm::kByteCountCap;
    if (withinContract) {
        for (const Asked& a : first)
            if (a.op == Op::prbar || a.op == Op::prbar2) Check(a.number >= 0 && a.number <= 100);
    }
    return 0;
}
