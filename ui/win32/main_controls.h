#pragma once
// Form1's controls as the core sees them: the trackbar and the two progress bars wrap the
// shared models, which keep the values the program relies on; the window controls follow.
#include <windows.h>

#include "core/ports.h"
#include "ui/slider_model.h"

namespace ozm::win32 {

class MainControls : public Controls {
public:
    struct Windows {
        HWND labels[4];  // L1..L4
        HWND sl;
        HWND bars[2];  // prbar, prbar2
    };
    // Binds the created controls and gives them the models' values.
    void Attach(const Windows& windows);

    bool SetCaption(Label label, const std::string& text) override;
    bool SetSliderMax(std::int32_t max) override;
    std::optional<std::int32_t> SliderMax() override;
    bool SetSliderValue(std::int32_t value) override;
    // As the thumb stands: the user moves it without telling anyone.
    std::optional<std::int32_t> SliderValue() override;
    bool SetBarValue(Bar bar, float value) override;

    const SliderModel& Slider() const { return slider_; }
    const ProgressBarModel& BarModel(Bar bar) const { return bars_[static_cast<int>(bar)]; }

private:
    void FollowThumb();
    void SetSteps();

    Windows w_{};
    SliderModel slider_{0, 64000};
    ProgressBarModel bars_[2];
};

}  // namespace ozm::win32
