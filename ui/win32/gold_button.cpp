/*
 * Creates an owner-drawn button and paints its gold skin. On WM_DRAWITEM the caption and font are
 * read back from the button itself, so no state is kept here, and the painter works from a DC, a
 * rectangle and state flags alone. It paints from the back forward: edge, gradient, highlight,
 * caption, focus rectangle, each over the last.
 */
#include "gold_button.h"

#include <algorithm>

#include "designed_controls.h"
#include "utf16.h"

namespace ozm::win32 {
namespace {

const COLORREF kGoldLight = ToColorRef(design::kGoldLight);
const COLORREF kGoldDeep = ToColorRef(design::kGoldDeep);
const COLORREF kGoldEdge = ToColorRef(design::kGoldEdge);

// The colour num/den of the way from a to b, channel by channel: 200 to 100 at 1 of 4 gives 175.
// den must not be 0.
COLORREF Mix(COLORREF a, COLORREF b, int num, int den) {
    auto ch = [&](int ca, int cb) { return ca + (cb - ca) * num / den; };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

// The stock DC brush is recoloured for each fill, so there is no brush to create or delete.
void FillColour(HDC dc, const RECT& r, COLORREF c) {
    ::SetDCBrushColor(dc, c);
    ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
}

void Gradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
    const int h = std::max<LONG>(1, r.bottom - r.top);
    for (int y = 0; y < h; ++y) {
        const RECT row{r.left, r.top + y, r.right, r.top + y + 1};
        // Dividing by h - 1 makes the last row exactly `bottom`: 5 rows step through 0/4 to 4/4. A
        // single row would divide by 0, hence the floor of 1, and takes `top`.
        FillColour(dc, row, Mix(top, bottom, y, std::max(1, h - 1)));
    }
}

}  // namespace

HWND CreateGoldButton(HWND parent, int id, const std::string& caption, const RECT& place, HFONT font) {
    HWND button = ::CreateWindowExW(0, L"BUTTON", Widen(caption).c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, place.left, place.top,
                                    place.right - place.left, place.bottom - place.top, parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                    reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)),
                                    nullptr);
    // The button only refers to the font and never deletes it, so the caller must keep it alive
    // while the button uses it.
    if (button) ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return button;
}

void PaintGoldButton(HDC dc, const RECT& rc, UINT state, const std::wstring& caption, HFONT font) {
    const bool pressed = state & ODS_SELECTED;
    RECT face = rc;
    FillColour(dc, face, kGoldEdge);
    ::InflateRect(&face, -1, -1);
    // The whole rectangle was filled with the edge colour, and the face inset by a pixel leaves
    // that as the border. Pressed, the gradient runs the other way up.
    Gradient(dc, face, pressed ? kGoldDeep : kGoldLight, pressed ? kGoldLight : kGoldDeep);

    // The highlight along the top and left edges, the system's button highlight; pressed,
    // the edge sinks and the highlight goes.
    if (!pressed) {
        FillColour(dc, RECT{face.left, face.top, face.right, face.top + 1}, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        FillColour(dc, RECT{face.left, face.top, face.left + 1, face.bottom}, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }

    RECT textRect = face;
    if (pressed) ::OffsetRect(&textRect, 1, 1);
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    // The system's text colour where it reads on the whole gradient, else black; disabled, the
    // shadow colour, meant not to stand out.
    const Rgb text = ToRgb(::GetSysColor(COLOR_BTNTEXT));
    ::SetTextColor(dc, (state & ODS_DISABLED) ? ::GetSysColor(COLOR_BTNSHADOW)
                                              : ToColorRef(ReadableOn(ToRgb(kGoldDeep), ReadableOn(ToRgb(kGoldLight), text))));
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont) ::SelectObject(dc, oldFont);

    // Drawn last, 2 pixels inside the face. The DC still holds the caption's text colour, so both
    // colours are set again for the dotted pattern.
    if ((state & ODS_FOCUS) && !(state & ODS_NOFOCUSRECT)) {
        RECT focus = face;
        ::InflateRect(&focus, -2, -2);
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::SetBkColor(dc, RGB(255, 255, 255));
        ::DrawFocusRect(dc, &focus);
    }
}

void DrawGoldButton(const DRAWITEMSTRUCT& item) {
    // Room for 63 characters and the terminator; a longer caption is cut.
    wchar_t caption[64] = {};
    ::GetWindowTextW(item.hwndItem, caption, 64);
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    PaintGoldButton(item.hDC, item.rcItem, item.itemState, caption, font);
}

}  // namespace ozm::win32
