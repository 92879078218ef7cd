#include "fonts.h"

#include <cwchar>
#include <initializer_list>

namespace ozm::win32 {
namespace {

HFONT Create(const wchar_t* face, int dpi, bool bold) {
    LOGFONTW lf{};
    lf.lfHeight = -::MulDiv(825, dpi, 7200);  // 8.25 pt: -11 px at 96 dpi
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = RUSSIAN_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return ::CreateFontIndirectW(&lf);
}

// The font really got that face, in Cyrillic, at the height asked for.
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
    const int em = ::MulDiv(825, dpi, 7200);
    return _wcsicmp(got, face) == 0 && tm.tmCharSet == RUSSIAN_CHARSET &&
           tm.tmHeight - tm.tmInternalLeading == em;
}

}  // namespace

HFONT MakeFont(int dpi, bool bold) {
    for (const wchar_t* face : {L"MS Sans Serif", L"Microsoft Sans Serif", L"Tahoma"}) {
        HFONT font = Create(face, dpi, bold);
        if (font && Matches(font, face, dpi)) return font;
        if (font) ::DeleteObject(font);
    }
    return Create(L"MS Sans Serif", dpi, bold);
}

void WindowFonts::Make(int dpi) {
    Free();
    regular_ = MakeFont(dpi, false);
    bold_ = MakeFont(dpi, true);
}

void WindowFonts::Free() {
    if (regular_) ::DeleteObject(regular_);
    if (bold_) ::DeleteObject(bold_);
    regular_ = bold_ = nullptr;
}

}  // namespace ozm::win32
