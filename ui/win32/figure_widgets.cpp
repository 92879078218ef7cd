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

void FigureWidgets::ShowSliderRange(std::int32_t min, std::int32_t max, std::int32_t line, std::int32_t page) {
    HWND sl = Slider();
    ::SendMessageW(sl, TBM_SETRANGEMIN, FALSE, min);
    ::SendMessageW(sl, TBM_SETRANGEMAX, TRUE, max);
    ::SendMessageW(sl, TBM_SETLINESIZE, 0, line);
    ::SendMessageW(sl, TBM_SETPAGESIZE, 0, page);
    // Each tick set by itself: a tick frequency is taken as 16 bits (Wine), which a tenth of the
    // range passes on a machine of more than 660 MB. The trackbar adds the two ends; one within half a page of the
    // end would draw over it.
    ::SendMessageW(sl, TBM_CLEARTICS, FALSE, 0);
    for (std::int64_t at = std::int64_t{min} + page; at < std::int64_t{max} - page / 2; at += page)
        ::SendMessageW(sl, TBM_SETTIC, 0, static_cast<LPARAM>(at));
    // Without automatic ticks this sets none; Wine places the thumb for the new range on it
    // alone, and hit-tests a press against the old place until then.
    ::SendMessageW(sl, TBM_SETTICFREQ, 1, 0);
    ::InvalidateRect(sl, nullptr, TRUE);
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
