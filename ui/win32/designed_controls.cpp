#include "designed_controls.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "gold_button.h"
#include "resource.h"
#include "utf16.h"

namespace ozm::win32 {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The window class and style that stand for each kind; every kind has its case, so that a new
// kind without one does not build. A button is the skinned one, made apart.
const wchar_t* ClassOf(const design::Control& c, DWORD& style) {
    switch (c.kind) {
        case design::Kind::label:
            // A label with a tooltip takes the mouse, for it; a click on it does nothing.
            style = kChild | SS_LEFTNOWORDWRAP | SS_NOPREFIX | (c.tooltip ? SS_NOTIFY : 0);
            return L"STATIC";
        case design::Kind::bar: style = kChild; return PROGRESS_CLASSW;
        case design::Kind::slider: style = kChild | TBS_HORZ | TBS_BOTTOM | TBS_FIXEDLENGTH; return TRACKBAR_CLASSW;
        case design::Kind::frame: style = kChild | WS_CLIPSIBLINGS | BS_GROUPBOX; return L"BUTTON";
        case design::Kind::button: style = 0; return nullptr;
        case design::Kind::picture: style = kChild | SS_BITMAP; return L"STATIC";
        case design::Kind::line: style = 0; return nullptr;  // painted by the window
    }
    return nullptr;
}

// The thumb's length, in twips: the system's own fills the slider's designed height and leaves
// the ticks below it no room.
constexpr int kThumbLength = 240;

// The logo's drawings, in the order of kLogoDrawnAt.
constexpr int kLogoIds[] = {IDB_LOGO, IDB_LOGO_150, IDB_LOGO_200};
static_assert(std::size(kLogoIds) == std::size(kLogoDrawnAt));

RECT ToRect(const ScreenBox& b) { return RECT{b.left, b.top, b.left + b.width, b.top + b.height}; }

BITMAPINFO TopDown(int width, int height, WORD bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A 24-bit bitmap of the picture: with no alpha channel, the static control draws it as it is.
HBITMAP ToBitmap(const Picture& p) {
    BITMAPINFO info = TopDown(p.width, p.height, 24);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    const std::size_t stride = (static_cast<std::size_t>(p.width) * 3 + 3) & ~std::size_t{3};
    auto* row = static_cast<unsigned char*>(bits);
    for (int y = 0; y < p.height; ++y, row += stride)
        for (int x = 0; x < p.width; ++x) {
            const Channels c = Unpack(p.At(x, y));
            row[x * 3] = c.blue;
            row[x * 3 + 1] = c.green;
            row[x * 3 + 2] = c.red;
        }
    return bitmap;
}

bool HighContrastOn() {
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof hc;
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

// Measures in the font passed in, since a fresh DC holds the system font and not the control's. A
// null text counts as empty and gives 0.
int TextWidth(HWND control, HFONT font, const char* text) {
    const std::wstring wide = Widen(text ? text : "");
    HDC dc = ::GetDC(control);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return extent.cx;
}

}  // namespace

COLORREF ToColorRef(Rgb colour) {
    const Channels c = Unpack(colour);
    return RGB(c.red, c.green, c.blue);
}

// COLORREF keeps red in its lowest byte, Rgb in its highest: RGB(0xC8, 0x92, 0x1E) is the number
// 0x1E92C8 and comes out as 0xC8921E.
Rgb ToRgb(COLORREF colour) {
    return (Rgb{GetRValue(colour)} << 16) | (Rgb{GetGValue(colour)} << 8) | Rgb{GetBValue(colour)};
}

Picture LoadPicture(HINSTANCE instance, int id) {
    HBITMAP bitmap =
        static_cast<HBITMAP>(::LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    BITMAP b{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof b, &b)) {
        if (bitmap) ::DeleteObject(bitmap);
        return {};
    }
    Picture p{b.bmWidth, b.bmHeight,
              std::vector<Rgb>(static_cast<std::size_t>(b.bmWidth) * static_cast<std::size_t>(b.bmHeight))};
    BITMAPINFO info = TopDown(p.width, p.height, 32);
    HDC screen = ::GetDC(nullptr);
    const int rows =
        ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(p.height), p.pixels.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bitmap);
    if (rows != p.height) return {};
    for (Rgb& px : p.pixels) px &= 0xFFFFFF;  // BGRA in memory is 0x00RRGGBB
    return p;
}

// The static control only borrows the logo, and the paint messages only borrow the brushes, so
// both are deleted here. The child windows are not: they go with their parent.
DesignedControls::~DesignedControls() {
    for (const auto& [colour, brush] : brushes_) ::DeleteObject(brush);
    if (logo_) ::DeleteObject(logo_);
}

// Every control starts empty at the origin, a button also without a font; Layout gives both.
// Returns nullptr for a line and for a control the system refused.
HWND DesignedControls::Make(const design::Control& c, HINSTANCE instance) {
    HWND w = nullptr;
    DWORD style = 0;
    if (c.kind == design::Kind::button) {
        w = CreateGoldButton(window_, IdOf(c), c.text ? c.text : "", {}, nullptr);
    } else if (const wchar_t* cls = ClassOf(c, style)) {
        w = ::CreateWindowExW(0, cls, Widen(c.text ? c.text : "").c_str(), style, 0, 0, 0, 0, window_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(c))), instance, nullptr);
    }
    if (!w) return nullptr;
    // A tab stop where the rows say the control takes the focus, and nowhere else.
    const auto now = static_cast<DWORD>(::GetWindowLongW(w, GWL_STYLE));
    // The bit is cleared as well as set, because CreateGoldButton puts WS_TABSTOP on by itself and
    // the design must have the last word.
    const DWORD stop = design::TakesFocus(c.kind) ? now | WS_TABSTOP : now & ~static_cast<DWORD>(WS_TABSTOP);
    if (stop != now) ::SetWindowLongW(w, GWL_STYLE, static_cast<LONG>(stop));
    return w;
}

void DesignedControls::Create(HWND window, int dpi) {
    window_ = window;
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(window, GWLP_HINSTANCE));
    for (const design::Control& c : d_) {
        HWND w = Make(c, instance);
        if (!w) continue;
        if (c.kind == design::Kind::frame)  // under what it frames, or it would paint over it
            ::SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (c.kind == design::Kind::picture && drawnLogo_.empty())
            for (int id : kLogoIds)
                if (Picture p = LoadPicture(instance, id); p.width) drawnLogo_.push_back(std::move(p));
        if (c.background && !brushes_.count(*c.background))
            brushes_[*c.background] = ::CreateSolidBrush(ToColorRef(*c.background));
        if (c.tooltip) AddTooltip(w, c.tooltip, instance);
        if (c.spokenName) names_.Name(w, c.spokenName);
    }
    Layout(dpi);
    ShowScheme();
}

// One tooltip window serves all labels, made when the first one needs it. It is owned by the
// parent window and is destroyed with it.
void DesignedControls::AddTooltip(HWND label, const char* text, HINSTANCE instance) {
    if (!tooltip_)
        tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                     instance, nullptr);
    std::wstring tip = Widen(text);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The first flag says that uId is a window handle and not a number; the second lets the
    // tooltip watch the label's mouse messages itself, so the message loop need not relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(label);
    tool.lpszText = tip.data();
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void DesignedControls::Layout(int dpi) {
    dpi_ = dpi;
    fonts_.Make(dpi);
    for (const design::Control& c : d_) {
        HWND w = Handle(c);
        if (!w) continue;
        const HFONT font = c.font == design::Font::bold ? fonts_.Bold() : fonts_.Regular();
        ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        const TwipsBox at = d_.InClientArea(c);
        const ScreenBox place = Pixels(at, dpi);
        int width = place.width;
        if (c.kind == design::Kind::picture) ShowLogo(w, place);
        if (c.kind == design::Kind::slider) ::SendMessageW(w, TBM_SETTHUMBLENGTH, Pixels(kThumbLength, dpi), 0);
        if (c.kind == design::Kind::label)
            width = LabelWidth(width, TextWidth(w, font, c.text), place.left,
                               Pixels(d_.RightEdge(c) + at.left - c.at.left, dpi));
        ::SetWindowPos(w, nullptr, place.left, place.top, width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The logo fills its place at every dpi, as at 96 dpi where it is shown at its own size.
void DesignedControls::ShowLogo(HWND picture, const ScreenBox& place) {
    HBITMAP fitted = ToBitmap(Fitted(drawnLogo_, place.width, place.height));
    if (!fitted) return;
    ::SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(fitted));
    if (logo_) ::DeleteObject(logo_);
    logo_ = fitted;
}

void DesignedControls::ShowScheme() {
    const Rgb track = ToRgb(::GetSysColor(COLOR_BTNFACE));
    const bool plain = HighContrastOn();
    for (const design::Control& c : d_) {
        HWND bar = c.kind == design::Kind::bar ? Handle(c) : nullptr;
        if (!bar) continue;
        // Under high contrast Windows draws its own bars plain, whatever the visual style. A
        // space names no class (Wine takes an empty name as none given and keeps the style).
        ::SetWindowTheme(bar, plain ? L" " : nullptr, plain ? L" " : nullptr);
        const bool styled = ::GetWindowTheme(bar) != nullptr;
        const COLORREF fill =
            styled ? CLR_DEFAULT : ToColorRef(VisibleOn(track, ToRgb(::GetSysColor(COLOR_HIGHLIGHT))));
        ::SendMessageW(bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(fill));
        ::SendMessageW(bar, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(styled ? CLR_DEFAULT : ToColorRef(track)));
    }
}

// Works on WM_DESTROY because the parent gets that message before its children are destroyed, so
// Handle still finds them.
void DesignedControls::Destroy() {
    for (const design::Control& c : d_)
        if (c.spokenName) names_.Forget(Handle(c));
}

HWND DesignedControls::Handle(const char* name) const {
    const design::Control* c = d_.Find(name);
    return c ? Handle(*c) : nullptr;
}

// With five rows, ids 100 to 104 give rows 0 to 4. IDOK is 1, so its index is -99 and no row
// answers to it; the same goes for 0, which GetDlgCtrlID returns when there is no window.
const design::Control* DesignedControls::RowOf(int id) const {
    const int index = id - kFirstId;
    return index >= 0 && index < static_cast<int>(d_.controls.size()) ? &d_.controls[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

// The order of the rows decides, not the place on the screen.
HWND DesignedControls::First() const {
    for (const design::Control& c : d_)
        if (design::TakesFocus(c.kind)) return Handle(c);
    return nullptr;
}

// The system fills the control's background with the brush returned and does not take it over, so
// a stored or system brush must be returned, not one made for the call.
HBRUSH DesignedControls::OnCtlColorStatic(HDC dc, HWND control) {
    const design::Control* row = RowOf(::GetDlgCtrlID(control));
    const Rgb text = ToRgb(::GetSysColor(COLOR_BTNTEXT));
    if (row && row->background) {
        ::SetTextColor(dc, ToColorRef(ReadableOn(*row->background, text)));
        ::SetBkColor(dc, ToColorRef(*row->background));
        ::SetBkMode(dc, OPAQUE);
        return brushes_.at(*row->background);
    }
    ::SetTextColor(dc, ToColorRef(text));
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    return ::GetSysColorBrush(COLOR_BTNFACE);
}

void DesignedControls::PaintLines(HDC dc) const {
    // The design's dark grey where it shows on the window's face, else one that does.
    ::SetDCBrushColor(dc, ToColorRef(VisibleOn(ToRgb(::GetSysColor(COLOR_BTNFACE)), design::kLineColour)));
    for (const design::Control& c : d_) {
        if (c.kind != design::Kind::line) continue;
        const RECT line = ToRect(LinePixels(d_.InClientArea(c), dpi_));
        ::FillRect(dc, &line, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    }
}

// The ticks a page apart, in the lines' colour: a visual style's own may barely show on the
// window's face. Each where the trackbar puts it, the two ends where its thumb stops.
void DesignedControls::PaintTicks(HDC dc, HWND slider) const {
    const auto count = static_cast<int>(::SendMessageW(slider, TBM_GETNUMTICS, 0, 0)) - 2;
    RECT thumb{};
    ::SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    if (count < 2) return;
    const auto tic = [slider](int i) {
        return static_cast<double>(::SendMessageW(slider, TBM_GETTIC, static_cast<WPARAM>(i), 0));
    };
    const auto at = [slider](int i) {
        return static_cast<double>(::SendMessageW(slider, TBM_GETTICPOS, static_cast<WPARAM>(i), 0));
    };
    const double perValue = (at(count - 1) - at(0)) / (tic(count - 1) - tic(0));
    const auto place = [&](double value) { return static_cast<int>(std::lround(at(0) + (value - tic(0)) * perValue)); };
    std::vector<int> xs{place(static_cast<double>(::SendMessageW(slider, TBM_GETRANGEMIN, 0, 0)))};
    for (int i = 0; i < count; ++i) xs.push_back(static_cast<int>(at(i)));
    xs.push_back(place(static_cast<double>(::SendMessageW(slider, TBM_GETRANGEMAX, 0, 0))));
    ::SetDCBrushColor(dc, ToColorRef(VisibleOn(ToRgb(::GetSysColor(COLOR_BTNFACE)), design::kLineColour)));
    const int width = std::max(1, Pixels(15, dpi_)), length = Pixels(45, dpi_);
    for (int x : xs) {
        const RECT mark{x, thumb.bottom + 1, x + width, thumb.bottom + 1 + length};
        ::FillRect(dc, &mark, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    }
}

bool DesignedControls::Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_NOTIFY: {
            auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(lp);
            const design::Control* row = RowOf(static_cast<int>(draw->hdr.idFrom));
            if (draw->hdr.code != NM_CUSTOMDRAW || !row || row->kind != design::Kind::slider) return false;
            result = CDRF_DODEFAULT;
            if (draw->dwDrawStage == CDDS_PREPAINT) result = CDRF_NOTIFYITEMDRAW;
            if (draw->dwDrawStage == CDDS_ITEMPREPAINT && draw->dwItemSpec == TBCD_TICS) {
                PaintTicks(draw->hdc, draw->hdr.hwndFrom);
                result = CDRF_SKIPDEFAULT;
            }
            return true;
        }
        case WM_COMMAND: {
            // Enter, which the dialog keyboard sends as IDOK where no button is the default:
            // the focused button is pressed, as Space presses it.
            const design::Control* row = RowOf(LOWORD(wp) == IDOK ? ::GetDlgCtrlID(::GetFocus()) : LOWORD(wp));
            if (row && row->kind == design::Kind::button && (HIWORD(wp) == BN_CLICKED || LOWORD(wp) == IDOK) &&
                ::GetParent(Handle(*row)) == window_)
                onCommand_(row->command);
            // Escape: a window with an OK button takes it as OK.
            if (LOWORD(wp) == IDCANCEL)
                for (const design::Control& c : d_)
                    if (c.kind == design::Kind::button && c.command == design::Command::ok) onCommand_(c.command);
            result = 0;
            return true;
        }
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
        case WM_THEMECHANGED:
            // New colours, high contrast or another visual style: the common controls are told,
            // and everything is drawn again with the colours chosen anew.
            if (msg == WM_SYSCOLORCHANGE)
                for (HWND child = ::GetWindow(window_, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                    ::SendMessageW(child, WM_SYSCOLORCHANGE, wp, lp);
            ShowScheme();
            ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            result = 0;
            return true;
        case WM_DRAWITEM:
            DrawGoldButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            result = TRUE;
            return true;
        case WM_CTLCOLORSTATIC:
            result = reinterpret_cast<LRESULT>(OnCtlColorStatic(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
            return true;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            PaintLines(::BeginPaint(window_, &ps));
            ::EndPaint(window_, &ps);
            result = 0;
            return true;
        }
        case WM_PRINTCLIENT:
            PaintLines(reinterpret_cast<HDC>(wp));
            result = 0;
            return true;
    }
    return false;
}

}  // namespace ozm::win32
