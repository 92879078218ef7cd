#include "about_window.h"

#include <commctrl.h>

#include <algorithm>

#include "gold_button.h"
#include "ids.h"
#include "layout.h"
#include "resource.h"
#include "ui/window_design.h"
#include "utf16.h"

namespace ozm::win32 {
namespace {

const design::Window& kDesign = design::kForm2;
constexpr COLORREF kLineColour = RGB((design::kLineColour >> 16) & 0xFF, (design::kLineColour >> 8) & 0xFF,
                                     design::kLineColour & 0xFF);

Twips TwipsOf(const design::Control& c) { return {c.at.left, c.at.top, c.at.width, c.at.height}; }

// How far a label may grow to the right when its text is wider than designed (a substitute
// font, a longer address): the end of the lines for the column, a picture's margin short of
// OK for the date.
int RightLimit(const design::Control& c) {
    const design::Control& line = *kDesign.Find("Line1_0");
    if (c.at.left >= line.at.left) return line.at.left + line.at.width;
    return kDesign.Find("GoldButton1")->at.left - kDesign.Find("Image1")->at.left;
}

// The label's designed width, or its text's width where that is more, within its limit.
int LabelWidth(HWND label, HFONT font, const RECT& designed, int limit) {
    wchar_t text[128];
    const int len = ::GetWindowTextW(label, text, 128);
    HDC dc = ::GetDC(label);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text, len, &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(label, dc);
    const int width = designed.right - designed.left;
    return std::max(width, std::min<int>(extent.cx + 1, limit - designed.left));
}

}  // namespace

bool Form2::Register(HINSTANCE instance) { return RegisterClassFor(instance, kClass); }

Form2::~Form2() {
    if (hwnd_) ::DestroyWindow(hwnd_);
    if (logo_) ::DeleteObject(logo_);
}

bool Form2::Create(HINSTANCE instance) {
    dpi_ = ScreenDpi();
    fonts_.Make(dpi_);
    logo_ = static_cast<HBITMAP>(::LoadImageW(instance, MAKEINTRESOURCEW(IDB_LOGO), IMAGE_BITMAP, 0, 0, 0));
    const std::wstring caption = Widen(kDesign.caption);
    return ::CreateWindowExW(kExStyle, kClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this) != nullptr;
}

void Form2::Show() {
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
}

SIZE Form2::ClientSize() const { return SIZE{Px(kDesign.client.width, dpi_), Px(kDesign.client.height, dpi_)}; }

void Form2::CreateControls() {
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    const design::Control* tipped = nullptr;
    // In tab order: OK first, then the labels; the picture and the lines take no part in it.
    for (const design::Control& c : kDesign) {
        const int cid = id::ControlId(c.name);
        if (c.kind == design::Kind::button) {
            CreateGoldButton(hwnd_, cid, c.text, ToPixels(TwipsOf(c), dpi_), fonts_.Regular());
        } else if (c.kind == design::Kind::label) {
            // A label with a tooltip takes the mouse, for it; a click on it does nothing.
            const DWORD notify = c.tooltip ? SS_NOTIFY : 0;
            if (c.tooltip) tipped = &c;
            ::CreateWindowExW(0, L"STATIC", Widen(c.text).c_str(),
                              WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX | notify, 0, 0, 0, 0, hwnd_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(cid)), instance, nullptr);
        } else if (c.kind == design::Kind::picture) {
            // The logo at its own size, unscaled.
            HWND image = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0, 0, 0, hwnd_,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(cid)), instance, nullptr);
            ::SendMessageW(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo_));
        }
    }

    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                 instance, nullptr);
    std::wstring tip = Widen(tipped->tooltip);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(hwnd_, id::ControlId(tipped->name)));
    tool.lpszText = tip.data();
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    Layout();
}

void Form2::Layout() {
    for (const design::Control& c : kDesign) {
        HWND w = ::GetDlgItem(hwnd_, id::ControlId(c.name));
        const RECT r = ToPixels(TwipsOf(c), dpi_);
        switch (c.kind) {
            case design::Kind::button:
                ::SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
                ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Regular()), TRUE);
                break;
            case design::Kind::label: {
                HFONT font = c.font == design::Font::bold ? fonts_.Bold() : fonts_.Regular();
                ::SetWindowPos(w, nullptr, r.left, r.top, LabelWidth(w, font, r, Px(RightLimit(c), dpi_)),
                               r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
                ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
                break;
            }
            case design::Kind::picture:
                ::SetWindowPos(w, nullptr, r.left, r.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
                break;
            default: break;
        }
    }
}

// Line1(0) and Line1(1): one pixel, solid, dark grey, end points included.
void Form2::PaintLines(HDC dc) {
    ::SetDCBrushColor(dc, kLineColour);
    for (const design::Control& c : kDesign) {
        if (c.kind != design::Kind::line) continue;
        const RECT line{Px(c.at.left, dpi_), Px(c.at.top, dpi_), Px(c.at.left + c.at.width, dpi_) + 1,
                        Px(c.at.top, dpi_) + 1};
        ::FillRect(dc, &line, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    }
}

void Form2::OnDpiChanged(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    fonts_.Make(dpi_);
    Layout();
    FollowDpiChange(hwnd_, suggested, ClientSize());
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT Form2::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            CreateControls();
            PlaceClientArea(hwnd_, POINT{Px(kDesign.client.left, dpi_), Px(kDesign.client.top, dpi_)}, ClientSize());
            return 0;
        case WM_COMMAND:
            if (LOWORD(wp) == id::GoldButton1 && HIWORD(wp) == BN_CLICKED) logic_.AboutOk();
            return 0;
        case WM_CLOSE:
            // Alt+F4 or the taskbar's Close: as OK, so the program is never left without a window.
            logic_.AboutClosed();
            return 0;
        case WM_DRAWITEM:
            DrawGoldButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            PaintLines(::BeginPaint(hwnd_, &ps));
            ::EndPaint(hwnd_, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintLines(reinterpret_cast<HDC>(wp));
            return 0;
        case WM_ACTIVATE:
            focus_.OnActivate(hwnd_, wp, ::GetDlgItem(hwnd_, id::GoldButton1));
            return 0;
        case WM_DPICHANGED:
            OnDpiChanged(LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
            return 0;
    }
    return Default(msg, wp, lp);
}

}  // namespace ozm::win32
