#include "refresh.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "captions.h"
#include "number_text.h"

namespace ozm {
namespace {

constexpr double kKilobyte = 1024;
// The kilobytes of the total the slider never reaches, so a clean-out leaves the system some.
constexpr double kKeptBack = 20000;

// Nearest whole number, halves to the even neighbour; nothing outside the int32 range.
std::optional<std::int32_t> ToInt32RoundHalfEven(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    double r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5) r = 2 * std::round(x / 2);
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

}  // namespace

void RefreshMemoryInfo(Controls& controls, MemorySource& memory, NumberConventions& numbers) {
    using namespace caption;
    const std::string sep = numbers.GroupSeparator();

    // A fresh record; a source that cannot fill it leaves the zeros.
    MEMORYSTATUS status;
    std::memset(&status, 0, sizeof status);
    status.dwLength = sizeof status;
    memory.GlobalMemoryStatus(status);
    const auto load = static_cast<std::int32_t>(status.dwMemoryLoad);
    const double totalKb = static_cast<std::int32_t>(status.dwTotalPhys) / kKilobyte;
    const double availKb = static_cast<std::int32_t>(status.dwAvailPhys) / kKilobyte;
    const std::string loadText = GroupedText(load);
    const std::string totalText = GroupedText(totalKb);
    const std::string availText = GroupedText(availKb);

    // The figures go through their texts and back, as they are shown; a text that does not read
    // back as a number leaves its figure out.
    std::optional<double> freePercent;
    if (auto loadRead = ReadNumber(loadText, sep)) freePercent = 100 - *loadRead;

    std::optional<double> usedKb;
    {
        const auto availRead = ReadNumber(availText, sep);
        const auto totalRead = ReadNumber(totalText, sep);
        if (availRead && totalRead) usedKb = *totalRead - *availRead;
    }

    // A figure that is left out leaves no characters in its caption.
    controls.SetCaption(Label::L1, kUsedHead + (usedKb ? PlainText(*usedKb) : "") + kUnit + " (" +
                                       loadText + "%).");
    controls.SetCaption(Label::L3, kTotalHead + totalText + kUnit);
    controls.SetCaption(Label::L2, kFreeHead + availText + kUnit + " ( " +
                                       (freePercent ? PlainText(*freePercent) : "") + "% ).");

    // The slider reaches all but kKeptBack of the total, never below 0.
    std::int32_t newMax = ToInt32RoundHalfEven(totalKb - kKeptBack).value_or(0);
    if (newMax < 0) newMax = 0;
    controls.SetSliderMax(newMax);

    // Read back after the maximum: the slider may have lowered its value.
    if (auto value = controls.SliderValue()) controls.SetCaption(Label::L4, Amount(*value));

    // The bar of the memory in use reads the load's text; the free bar, its own figure.
    if (auto bar = ReadNumberSingle(loadText, sep)) controls.SetBarValue(Bar::prbar, *bar);
    controls.SetBarValue(Bar::prbar2, freePercent ? static_cast<float>(*freePercent) : 0.0f);
}

}  // namespace ozm
