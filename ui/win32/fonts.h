#pragma once
#include <windows.h>

namespace ozm::win32 {

// `face` at the design's size and character set (8.25 pt, Cyrillic), regular or bold, at dpi.
HFONT MakeFont(const wchar_t* face, int dpi, bool bold);

// How much ink the text leaves in this font: the sum of its pixels' darkness, in whole pixels.
int InkOf(HFONT font, const wchar_t* text);

// Owns a regular and a bold font for one window at its dpi, of one face: the design's where
// it can show Cyrillic at this size (it is a bitmap font, missing or Latin only on many
// systems), else "Microsoft Sans Serif", "Tahoma", "Nimbus Sans", else the mapper's own choice.
// A face counts only where its bold is drawn bold: some substitutes have no Cyrillic in their
// bold, and the system then draws the regular glyphs while the font says it is bold.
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

// Bold drawn at least this much heavier than regular counts as bold (a real bold face or the
// system's emboldening gives 1.4 to 1.7; the regular glyphs standing in give 1.0).
inline constexpr double kBoldInk = 1.25;
// The Cyrillic the ink is measured on: "Всего".
inline constexpr wchar_t kInkSample[] = L"\x0412\x0441\x0435\x0433\x043E";

}  // namespace ozm::win32
