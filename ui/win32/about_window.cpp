#include "about_window.h"

namespace ozm::win32 {

bool Form2::Register(HINSTANCE instance) { return RegisterClassFor(instance, kClass); }

Form2::~Form2() {
    if (hwnd_) ::DestroyWindow(hwnd_);
}

LRESULT Form2::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (LRESULT result = 0; HandleDesigned(msg, wp, lp, result)) return result;
    switch (msg) {
        case WM_CREATE:
        case WM_DESTROY:
            return 0;
        case WM_CLOSE:
            // Alt+F4 or the taskbar's Close: as OK, so the program is never left without a window.
            logic_.AboutClosed();
            return 0;
    }
    return Default(msg, wp, lp);
}

}  // namespace ozm::win32
