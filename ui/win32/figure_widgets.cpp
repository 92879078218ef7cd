#include "figure_widgets.h"

#include <commctrl.h>

#include <cmath>

#include "utf16.h"

namespace ozm::win32 {

bool FigureWidgets::ShowCaption(Label label, const std::string& text) {
    return ::SetWindowTextW(h_.labels[static_cast<int>(label)], Widen(text).c_str()) != FALSE;
}

void FigureWidgets::ShowSliderRange(std::int32_t min, std::int32_t max, std::int32_t line, std::int32_t page) {
    ::SendMessageW(h_.sl, TBM_SETRANGEMIN, FALSE, min);
    ::SendMessageW(h_.sl, TBM_SETRANGEMAX, TRUE, max);
    ::SendMessageW(h_.sl, TBM_SETLINESIZE, 0, line);
    ::SendMessageW(h_.sl, TBM_SETPAGESIZE, 0, page);
    ::SendMessageW(h_.sl, TBM_SETTICFREQ, static_cast<WPARAM>(page), 0);
}

void FigureWidgets::ShowSliderValue(std::int32_t value) { ::SendMessageW(h_.sl, TBM_SETPOS, TRUE, value); }

std::optional<std::int32_t> FigureWidgets::Thumb() {
    if (!h_.sl) return std::nullopt;
    return static_cast<std::int32_t>(::SendMessageW(h_.sl, TBM_GETPOS, 0, 0));
}

void FigureWidgets::ShowBar(Bar bar, float value) {
    HWND w = h_.bars[static_cast<int>(bar)];
    ::SendMessageW(w, PBM_SETRANGE32, 0, 100);
    ::SendMessageW(w, PBM_SETPOS, static_cast<WPARAM>(std::lround(value)), 0);
}

}  // namespace ozm::win32
