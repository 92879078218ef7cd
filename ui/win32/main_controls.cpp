/*
 * Keeps the slider and bar models and their Win32 windows in step. Setters change the model first
 * and then send the window what the model holds, so a value the model refuses does not reach the
 * screen. The thumb is the exception: the user moves it in the window, so FollowThumb copies its
 * position into the model before the value is read or the maximum changed.
 */
#include "main_controls.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "text.h"

namespace ozm::win32 {

void MainControls::Attach(const Windows& windows) {
    // The range goes in before the position, because a trackbar starts with a range of 0 to 100
    // and would cut a larger position down to it.
    w_ = windows;
    ::SendMessageW(w_.sl, TBM_SETRANGEMIN, FALSE, slider_.Min());
    ::SendMessageW(w_.sl, TBM_SETRANGEMAX, FALSE, slider_.Max());
    ::SendMessageW(w_.sl, TBM_SETPOS, TRUE, slider_.Value());
    SetSteps();
    for (int i = 0; i < 2; ++i) {
        ::SendMessageW(w_.bars[i], PBM_SETRANGE32, 0, 100);
        ::SendMessageW(w_.bars[i], PBM_SETPOS, static_cast<WPARAM>(std::lround(bars_[i].Value())), 0);
    }
}

bool MainControls::SetCaption(Label label, const std::string& text) {
    return ::SetWindowTextW(w_.labels[static_cast<int>(label)], Widen(text).c_str()) != FALSE;
}

void MainControls::FollowThumb() {
    // Before Attach there is no trackbar to ask, and the model keeps its own value.
    if (w_.sl) slider_.SetValue(static_cast<std::int32_t>(::SendMessageW(w_.sl, TBM_GETPOS, 0, 0)));
}

bool MainControls::SetSliderMax(std::int32_t max) {
    // Brings in the user's latest thumb position, so that SetMax works on that and not on an older
    // value.
    FollowThumb();
    const std::int32_t old = slider_.Max();
    if (!slider_.SetMax(max)) return false;
    // An unchanged maximum needs no messages and so causes no redraw.
    if (max == old) return true;
    ::SendMessageW(w_.sl, TBM_SETRANGEMAX, TRUE, max);
    ::SendMessageW(w_.sl, TBM_SETPOS, TRUE, slider_.Value());
    SetSteps();
    return true;
}

std::optional<std::int32_t> MainControls::SliderMax() { return slider_.Max(); }

bool MainControls::SetSliderValue(std::int32_t value) {
    // The window is sent the model's value rather than the argument, so both agree if the model
    // adjusts it.
    slider_.SetValue(value);
    ::SendMessageW(w_.sl, TBM_SETPOS, TRUE, slider_.Value());
    return true;
}

std::optional<std::int32_t> MainControls::SliderValue() {
    FollowThumb();
    return slider_.Value();
}

bool MainControls::SetBarValue(Bar bar, float value) {
    const int i = static_cast<int>(bar);
    // The bar window takes whole steps of its 0 to 100 range: 37.6 is shown as 38.
    if (!bars_[i].SetValue(value)) return false;
    ::SendMessageW(w_.bars[i], PBM_SETPOS, static_cast<WPARAM>(std::lround(value)), 0);
    return true;
}

// An arrow key moves a hundredth of the range, Page Up/Down and a click beside the thumb a
// tenth, where the ticks stand.
void MainControls::SetSteps() {
    // The initial range of 64000 gives a line of 640 and a page and tick spacing of 6400. A range
    // below 10 would divide down to 0, so each step is raised to at least 1.
    const std::int32_t range = slider_.Max() - slider_.Min();
    const LPARAM page = std::max<std::int32_t>(1, range / 10);
    ::SendMessageW(w_.sl, TBM_SETLINESIZE, 0, std::max<std::int32_t>(1, range / 100));
    ::SendMessageW(w_.sl, TBM_SETPAGESIZE, 0, page);
    ::SendMessageW(w_.sl, TBM_SETTICFREQ, static_cast<WPARAM>(page), 0);
}

}  // namespace ozm::win32
