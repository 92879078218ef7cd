#pragma once
#include <windows.h>

namespace ozm::win32 {

// "MS Sans Serif" 8.25 pt with the Cyrillic character set (204), regular or bold, at dpi.
// Where that face cannot show Cyrillic at this size (it is a bitmap font, missing or Latin
// only on many systems), "Microsoft Sans Serif", then "Tahoma", then the mapper's own choice.
HFONT MakeFont(int dpi, bool bold);

// Owns a regular and a bold font for one window at its dpi.
class WindowFonts {
public:
    WindowFonts() = default;
    ~WindowFonts() { Free(); }
    WindowFonts(const WindowFonts&) = delete;
    WindowFonts& operator=(const WindowFonts&) = delete;

    void Make(int dpi);
    HFONT Regular() const { return regular_; }
    HFONT Bold() const { return bold_; }

private:
    void Free();
    HFONT regular_ = nullptr;
    HFONT bold_ = nullptr;
};

}  // namespace ozm::win32
