#pragma once
#include <windows.h>

#include <string>

struct IAccPropServices;

namespace ozm::win32 {

// Gives a control that shows no text of its own (a trackbar, a progress bar) a name that
// screen readers announce: its window text, which the system's proxies read, and where the
// system offers it an explicit annotation, which they prefer to a nearby label.
class AccessibleNames {
public:
    AccessibleNames();
    ~AccessibleNames();
    AccessibleNames(const AccessibleNames&) = delete;
    AccessibleNames& operator=(const AccessibleNames&) = delete;

    void Name(HWND control, const std::string& name);
    // Before the control goes; annotations are not dropped with the window.
    void Forget(HWND control);

private:
    ::IAccPropServices* services_ = nullptr;
};

}  // namespace ozm::win32
