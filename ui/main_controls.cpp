#include "main_controls.h"

#include <algorithm>

namespace ozm {

void MainControls::Show() {
    ShowRange();
    w_.ShowSliderValue(slider_.Value());
    for (Bar bar : {Bar::prbar, Bar::prbar2}) w_.ShowBar(bar, BarModel(bar).Value());
}

bool MainControls::SetCaption(Label label, const std::string& text) { return w_.ShowCaption(label, text); }

void MainControls::FollowThumb() {
    if (auto thumb = w_.Thumb()) slider_.SetValue(*thumb);
}

bool MainControls::SetSliderMax(std::int32_t max) {
    FollowThumb();
    const std::int32_t old = slider_.Max();
    if (!slider_.SetMax(max)) return false;
    if (max == old) return true;  // every second on a quiet machine: leave the widget alone
    ShowRange();
    w_.ShowSliderValue(slider_.Value());
    return true;
}

std::optional<std::int32_t> MainControls::SliderMax() { return slider_.Max(); }

bool MainControls::SetSliderValue(std::int32_t value) {
    slider_.SetValue(value);
    w_.ShowSliderValue(slider_.Value());
    return true;
}

std::optional<std::int32_t> MainControls::SliderValue() {
    FollowThumb();
    return slider_.Value();
}

bool MainControls::SetBarValue(Bar bar, float value) {
    if (!bars_[static_cast<int>(bar)].SetValue(value)) return false;
    w_.ShowBar(bar, value);
    return true;
}

// Steps follow the range, so a few presses or clicks cross it whatever the machine: an arrow
// key a hundredth, a page a tenth.
void MainControls::ShowRange() {
    const std::int32_t range = slider_.Max() - slider_.Min();
    w_.ShowSliderRange(slider_.Min(), slider_.Max(), std::max<std::int32_t>(1, range / 100),
                       std::max<std::int32_t>(1, range / 10));
}

}  // namespace ozm
