#pragma once
// Form1's figures in Win32 controls: the labels, the trackbar and the two progress bars show
// what the shared controls give them.
#include <windows.h>

#include "designed_controls.h"
#include "ui/main_controls.h"

namespace ozm::win32 {

class FigureWidgets : public ozm::FigureWidgets {
public:
    // Binds the created controls, found by the figures their rows show.
    void Attach(const DesignedControls& controls) { controls_ = &controls; }

    bool ShowCaption(Label label, const std::string& text) override;
    void ShowSliderRange(std::int32_t min, std::int32_t max, std::int32_t line, std::int32_t page) override;
    void ShowSliderValue(std::int32_t value) override;
    std::optional<std::int32_t> Thumb() override;
    void ShowBar(Bar bar, float value) override;

private:
    HWND Slider() const;
    const DesignedControls* controls_ = nullptr;
};

}  // namespace ozm::win32
