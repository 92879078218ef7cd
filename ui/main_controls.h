#pragma once
// Form1's controls as the core sees them, for both toolkits: the models keep the values the
// program relies on (Value inside Min..Max, bars refusing values outside 0..100) and the
// toolkit's widgets only show them.
#include <cstdint>
#include <optional>
#include <string>

#include "core/ports.h"
#include "ui/slider_model.h"

namespace ozm {

// What a toolkit's widgets do for the figures: show what they are given.
class FigureWidgets {
public:
    virtual ~FigureWidgets() = default;
    virtual bool ShowCaption(Label label, const std::string& text) = 0;
    // A new range; `line` is an arrow key's move, `page` a Page key's or a click beside the
    // thumb, and the ticks stand a page apart.
    virtual void ShowSliderRange(std::int32_t min, std::int32_t max, std::int32_t line, std::int32_t page) = 0;
    virtual void ShowSliderValue(std::int32_t value) = 0;
    // Where the user has left the thumb; nothing while there are no widgets yet.
    virtual std::optional<std::int32_t> Thumb() = 0;
    // A value from 0 to 100.
    virtual void ShowBar(Bar bar, float value) = 0;
};

class MainControls : public Controls {
public:
    explicit MainControls(FigureWidgets& widgets) : w_(widgets) {}

    // Gives newly made widgets the models' values.
    void Show();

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
    void ShowRange();

    FigureWidgets& w_;
    SliderModel slider_{0, 64000};
    ProgressBarModel bars_[2];
};

}  // namespace ozm
