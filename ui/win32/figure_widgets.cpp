/*
 * Passes each figure to the control whose design row stands for it, and reads the slider's
 * position back. Attach has to come first; until then captions report false, the thumb has no
 * value and bars are left alone.
 */
#include "figure_widgets.h"

#include <commctrl.h>

#include <cmath>

#include "utf16.h"

namespace ozm::win32 {
namespace {
const design::Window& kDesign = design::kForm1;
}

HWND FigureWidgets::Slider() const { return controls_ ? controls_->Handle(*kDesign.FindSlider()) : nullptr; }

bool FigureWidgets::ShowCaption(Label label, const std::string& text) {
    return controls_ && ::SetWindowTextW(controls_->Handle(*kDesign.Find(label)), Widen(text).c_str()) != FALSE;
}

// Only the second range message asks for a redraw, so the slider is not drawn with half a range.
// Ticks stand one page apart: 0 to 100 with a page of 10 has one at every 10.
void FigureWidgets::ShowSliderRange(std::int32_t min, std::int32_t max, std::int32_t line, std::int32_t page) {
    HWND sl = Slider();
    ::SendMessageW(sl, TBM_SETRANGEMIN, FALSE, min);
    ::SendMessageW(sl, TBM_SETRANGEMAX, TRUE, max);
    ::SendMessageW(sl, TBM_SETLINESIZE, 0, line);
    ::SendMessageW(sl, TBM_SETPAGESIZE, 0, page);
    ::SendMessageW(sl, TBM_SETTICFREQ, static_cast<WPARAM>(page), 0);
}

void FigureWidgets::ShowSliderValue(std::int32_t value) { ::SendMessageW(Slider(), TBM_SETPOS, TRUE, value); }

std::optional<std::int32_t> FigureWidgets::Thumb() {
    HWND sl = Slider();
    if (!sl) return std::nullopt;
    return static_cast<std::int32_t>(::SendMessageW(sl, TBM_GETPOS, 0, 0));
}

// The bar counts in whole percent, with halves rounded away from zero: 49.5 shows as 50.
void FigureWidgets::ShowBar(Bar bar, float value) {
    if (!controls_) return;
    HWND w = controls_->Handle(*kDesign.Find(bar));
    ::SendMessageW(w, PBM_SETRANGE32, 0, 100);
    ::SendMessageW(w, PBM_SETPOS, static_cast<WPARAM>(std::lround(value)), 0);
}

}  // namespace ozm::win32
