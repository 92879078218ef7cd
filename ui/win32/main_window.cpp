#include "main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include "layout.h"
#include "resource.h"
#include "utf16.h"

namespace ozm::win32 {
namespace {
const design::Window& kDesign = design::kForm1;
}  // namespace

bool Form1::Register(HINSTANCE instance) {
    // LR_SHARED leaves the icons to the system, so nothing here destroys them.
    const auto icon = [instance](int cx, int cy) {
        return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_OZMIREL), IMAGE_ICON,
                                               ::GetSystemMetrics(cx), ::GetSystemMetrics(cy), LR_SHARED));
    };
    return RegisterClassFor(instance, kClass, icon(SM_CXICON, SM_CYICON), icon(SM_CXSMICON, SM_CYSMICON));
}

Form1::~Form1() {
    // DestroyWindow sends WM_DESTROY before it returns, so the callback has to be empty by then,
    // or teardown would be reported as the user closing the window.
    onDestroyed_ = nullptr;  // torn down, not closed
    if (hwnd_) ::DestroyWindow(hwnd_);
}

LRESULT Form1::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (LRESULT result = 0; HandleDesigned(msg, wp, lp, result)) return result;
    switch (msg) {
        case WM_CREATE:
            ::SetWindowSubclass(designed_.Handle(*kDesign.FindSlider()), SliderProc, 0,
                                reinterpret_cast<DWORD_PTR>(this));
            widgets_.Attach(designed_);
            controls_.Show();
            ::SetTimer(hwnd_, kTimer1, design::kRefreshMs, nullptr);
            logic_.Load();
            return 0;
        case WM_TIMER:
            if (wp == kTimer1) logic_.Tick();
            return 0;
        case WM_DESTROY:
            ::KillTimer(hwnd_, kTimer1);
            if (onDestroyed_) onDestroyed_();
            return 0;
    }
    return Default(msg, wp, lp);
}

// sl's Click: a press and a release over the trackbar, raised once the trackbar has taken
// the release and stands where it moved to. Keys and the drag itself raise nothing.
LRESULT CALLBACK Form1::SliderProc(HWND sl, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    Form1* self = reinterpret_cast<Form1*>(ref);
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            self->sliderPressed_ = true;
            // The trackbar takes a press only level with its thumb; here its whole height does,
            // the ticks below included, as one on the thumb's line at the same point across.
            RECT thumb{};
            ::SendMessageW(sl, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
            return ::DefSubclassProc(sl, msg, wp, MAKELPARAM(GET_X_LPARAM(lp), (thumb.top + thumb.bottom) / 2));
        }
        case WM_LBUTTONUP: {
            const LRESULT result = ::DefSubclassProc(sl, msg, wp, lp);
            RECT client{};
            ::GetClientRect(sl, &client);
            const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            const bool click = self->sliderPressed_ && ::PtInRect(&client, at);
            self->sliderPressed_ = false;
            if (click) self->logic_.SliderClick();
            return result;
        }
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(sl, SliderProc, 0);
            break;
    }
    return ::DefSubclassProc(sl, msg, wp, lp);
}

}  // namespace ozm::win32
