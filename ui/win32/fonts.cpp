/*
 * Finds a regular and bold pair that really draws Cyrillic at the design's size. Each candidate
 * face is made in both weights, selected into a memory DC to see what the mapper delivered, then
 * drawn so the two weights can be compared by ink. The first pair to pass is kept, and WindowFonts
 * owns it until the next Make or its own end.
 */
#include "fonts.h"

#include <cwchar>
#include <initializer_list>
#include <string>

#include "ui/window_design.h"
#include "utf16.h"

namespace ozm::win32 {
namespace {

// The font really got that face, in Cyrillic, at the height asked for: exactly for a bitmap
// face, whose sizes are few; an outline face may round its em a pixel either way.
bool Matches(HFONT font, const wchar_t* face, int dpi) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (!dc) return false;
    HGDIOBJ old = ::SelectObject(dc, font);
    wchar_t got[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, got);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    const int em = ::MulDiv(design::kFontPointsX100, dpi, 7200);
    // Cell height less internal leading is the em, the same measure a negative lfHeight asks for,
    // so 0 means the size was met.
    const int off = tm.tmHeight - tm.tmInternalLeading - em;
    const int slack = tm.tmPitchAndFamily & TMPF_VECTOR ? 1 : 0;
    return _wcsicmp(got, face) == 0 && tm.tmCharSet == design::kFontCharset && off >= -slack && off <= slack;
}

}  // namespace

HFONT MakeFont(const wchar_t* face, int dpi, bool bold) {
    LOGFONTW lf{};
    // Negative asks for the em height; a positive value would be matched against the whole cell.
    // At 120 dpi 13.75 rounds to 14.
    lf.lfHeight = -::MulDiv(design::kFontPointsX100, dpi, 7200);  // 8.25 pt: -11 px at 96 dpi
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(design::kFontCharset);
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return ::CreateFontIndirectW(&lf);
}

int InkOf(HFONT font, const wchar_t* text) {
    const int len = static_cast<int>(std::wcslen(text));
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (!dc) return 0;
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text, len, &extent);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = extent.cx + 8;
    bi.bmiHeader.biHeight = -(extent.cy + 8);  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    long ink = 0;
    if (bitmap && bits) {
        HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
        RECT all{0, 0, bi.bmiHeader.biWidth, -bi.bmiHeader.biHeight};
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::TextOutW(dc, 4, 4, text, len);
        ::GdiFlush();
        // Black on white: a pixel's low byte falls from 255 to 0 as it darkens, so a black one
        // adds 255. The flush above must come first, since GDI may batch drawing and the bits are
        // read here directly.
        const auto* pixel = static_cast<const DWORD*>(bits);
        for (long i = 0, n = long{all.right} * all.bottom; i < n; ++i) ink += 255 - (pixel[i] & 0xFF);
        ::SelectObject(dc, oldBitmap);
        ::DeleteObject(bitmap);
    }
    ::SelectObject(dc, oldFont);
    ::DeleteDC(dc);
    return static_cast<int>(ink / 255);
}

void WindowFonts::Make(int dpi) {
    Free();
    const std::wstring designed = Widen(design::kFontFace);
    for (const wchar_t* face : {designed.c_str(), L"Microsoft Sans Serif", L"Tahoma", L"Nimbus Sans"}) {
        regular_ = MakeFont(face, dpi, false);
        bold_ = MakeFont(face, dpi, true);
        if (regular_ && bold_ && Matches(regular_, face, dpi) && Matches(bold_, face, dpi) &&
            InkOf(bold_, kInkSample) >= kBoldInk * InkOf(regular_, kInkSample))
            return;
        // Both handles are freed before the next face overwrites them; either may be null.
        Free();
    }
    // No face passed, so the design's is made again unchecked and the mapper's substitute stays.
    regular_ = MakeFont(designed.c_str(), dpi, false);
    bold_ = MakeFont(designed.c_str(), dpi, true);
}

void WindowFonts::Free() {
    if (regular_) ::DeleteObject(regular_);
    if (bold_) ::DeleteObject(bold_);
    regular_ = bold_ = nullptr;
}

}  // namespace ozm::win32
