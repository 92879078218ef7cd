#include "about_window.h"

#include <commctrl.h>

#include <algorithm>

#include "gold_button.h"
#include "ids.h"
#include "layout.h"
#include "resource.h"
#include "text.h"
#include "texts.h"

namespace ozm::win32 {
namespace {

constexpr POINT kClientOrigin{5550, 4680};  // twips from the screen's top-left
constexpr SIZE kClientSize{5985, 3045};
constexpr COLORREF kLineColour = RGB(64, 64, 64);
constexpr int kLineLeft = 3240, kLineRight = 5880;
constexpr int kLineTops[] = {840, 1680};  // Line1(0), Line1(1)

struct Child {
    int id;
    Twips at;
    const std::string* text;
    bool bold;
};

// In tab order: OK first, then the labels; the picture takes no part in it.
const Child kButton = {id::GoldButton1, {4800, 2520, 1095, 375}, &text::kOk, false};
const Child kLabels[] = {
    {id::Label1, {3240, 120, 1815, 255}, &text::kLabel1, true},
    {id::Label2, {3240, 480, 2055, 255}, &text::kLabel2, false},
    {id::Label3, {3240, 1320, 1215, 255}, &text::kLabel3, false},
    {id::Label4, {3240, 960, 1095, 255}, &text::kLabel4, true},
    {id::Label5, {3240, 1800, 1695, 255}, &text::kLabel5, true},
    {id::Label6, {3240, 2160, 1575, 255}, &text::kLabel6, false},
    {id::Label7, {120, 2760, 1455, 255}, &text::kLabel7, false},
};
constexpr Twips kImage1 = {120, 120, 2970, 2280};
// How far a label may grow to the right when its text is wider than designed (a substitute
// font, a longer address): the end of the lines for the column, short of OK for the date.
constexpr int kColumnRight = kLineRight, kDateRight = 4680;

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
    const std::wstring caption = Widen(text::kAboutCaption);
    return ::CreateWindowExW(kExStyle, kClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this) != nullptr;
}

void Form2::Show() {
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
}

SIZE Form2::ClientSize() const { return SIZE{Px(kClientSize.cx, dpi_), Px(kClientSize.cy, dpi_)}; }

void Form2::CreateControls() {
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    CreateGoldButton(hwnd_, kButton.id, *kButton.text, ToPixels(kButton.at, dpi_), fonts_.Regular());
    for (const Child& c : kLabels) {
        // Label2 takes the mouse, for its tooltip; a click on it does nothing.
        const DWORD notify = c.id == id::Label2 ? SS_NOTIFY : 0;
        ::CreateWindowExW(0, L"STATIC", Widen(*c.text).c_str(),
                          WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX | notify, 0, 0, 0, 0, hwnd_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    }
    // The logo at its own size, unscaled.
    HWND image = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0, 0, 0, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id::Image1)), instance, nullptr);
    ::SendMessageW(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo_));

    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                 instance, nullptr);
    std::wstring tip = Widen(text::kLabel2Tip);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(hwnd_, id::Label2));
    tool.lpszText = tip.data();
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    Layout();
}

void Form2::Layout() {
    const RECT ok = ToPixels(kButton.at, dpi_);
    HWND button = ::GetDlgItem(hwnd_, kButton.id);
    ::SetWindowPos(button, nullptr, ok.left, ok.top, ok.right - ok.left, ok.bottom - ok.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Regular()), TRUE);
    for (const Child& c : kLabels) {
        const RECT r = ToPixels(c.at, dpi_);
        HWND label = ::GetDlgItem(hwnd_, c.id);
        HFONT font = c.bold ? fonts_.Bold() : fonts_.Regular();
        const int limit = Px(c.at.left < kLineLeft ? kDateRight : kColumnRight, dpi_);
        ::SetWindowPos(label, nullptr, r.left, r.top, LabelWidth(label, font, r, limit), r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    const RECT image = ToPixels(kImage1, dpi_);
    ::SetWindowPos(::GetDlgItem(hwnd_, id::Image1), nullptr, image.left, image.top, 0, 0,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

// Line1(0) and Line1(1): one pixel, solid, dark grey, end points included.
void Form2::PaintLines(HDC dc) {
    ::SetDCBrushColor(dc, kLineColour);
    for (int top : kLineTops) {
        const RECT line{Px(kLineLeft, dpi_), Px(top, dpi_), Px(kLineRight, dpi_) + 1, Px(top, dpi_) + 1};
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
            PlaceClientArea(hwnd_, POINT{Px(kClientOrigin.x, dpi_), Px(kClientOrigin.y, dpi_)}, ClientSize());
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
