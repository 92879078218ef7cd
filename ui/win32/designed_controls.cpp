/*
 * Turns the rows of a window's design into child controls, keeps them placed and fonted for the
 * current dpi, and answers the messages they send their parent. Create needs the parent window to
 * exist; it makes the children with their extras and ends in Layout, which later runs alone when
 * the dpi changes. No child handle is kept per row: an id computed from the row's index finds the
 * window, and the same sum backwards finds the row a message is about. Lines have no window at all
 * and are drawn when the parent paints.
 */
#include "designed_controls.h"

#include <commctrl.h>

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
        case design::Kind::slider: style = kChild | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS; return TRACKBAR_CLASSW;
        // Clipping siblings keeps the group box from painting over the controls above it in the z
        // order.
        case design::Kind::frame: style = kChild | WS_CLIPSIBLINGS | BS_GROUPBOX; return L"BUTTON";
        // Make takes buttons before it asks here, so this case only completes the switch.
        case design::Kind::button: style = 0; return nullptr;
        case design::Kind::picture: style = kChild | SS_BITMAP; return L"STATIC";
        case design::Kind::line: style = 0; return nullptr;  // painted by the window
    }
    return nullptr;
}

RECT ToRect(const ScreenBox& b) { return RECT{b.left, b.top, b.left + b.width, b.top + b.height}; }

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
    // Comes first: Make uses it as the parent, and Handle looks the children up in it.
    window_ = window;
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(window, GWLP_HINSTANCE));
    for (const design::Control& c : d_) {
        HWND w = Make(c, instance);
        if (!w) continue;
        if (c.kind == design::Kind::frame)  // under what it frames, or it would paint over it
            ::SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (c.kind == design::Kind::picture) {
            // Loaded once and shared by all picture rows. Without LR_SHARED the bitmap is this
            // object's own to delete.
            if (!logo_)
                logo_ = static_cast<HBITMAP>(::LoadImageW(instance, MAKEINTRESOURCEW(IDB_LOGO), IMAGE_BITMAP, 0, 0, 0));
            ::SendMessageW(w, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo_));
        }
        // Rows of the same colour share one brush. OnCtlColorStatic counts on finding it here for
        // each control whose row has a background.
        if (c.background && !brushes_.count(*c.background))
            brushes_[*c.background] = ::CreateSolidBrush(ToColorRef(*c.background));
        if (c.tooltip) AddTooltip(w, c.tooltip, instance);
        if (c.spokenName) names_.Name(w, c.spokenName);
    }
    Layout(dpi);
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
    // Kept for PaintLines, so that the lines are drawn at the same scale as the controls.
    dpi_ = dpi;
    // This deletes the previous fonts, which the controls still hold, so each control has to get
    // its new handle in the loop below before it paints again.
    fonts_.Make(dpi);
    for (const design::Control& c : d_) {
        HWND w = Handle(c);
        if (!w) continue;
        const HFONT font = c.font == design::Font::bold ? fonts_.Bold() : fonts_.Regular();
        ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        const TwipsBox at = d_.InClientArea(c);
        const ScreenBox place = Pixels(at, dpi);
        // The z order stays as Create left it, with the frames at the bottom.
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        int width = place.width;
        if (c.kind == design::Kind::picture) flags |= SWP_NOSIZE;  // the logo at its own size, unscaled
        // The text is measured in the font just chosen, as bold runs wider. The right edge is in
        // the row's own coordinates and is shifted by as much as InClientArea moved the row: left
        // 200 becoming 1200 turns an edge of 1500 into 2500 before scaling.
        if (c.kind == design::Kind::label)
            width = LabelWidth(width, TextWidth(w, font, c.text), place.left,
                               Pixels(d_.RightEdge(c) + at.left - c.at.left, dpi));
        ::SetWindowPos(w, nullptr, place.left, place.top, width, place.height, flags);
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
    ::SetDCBrushColor(dc, ToColorRef(design::kLineColour));
    for (const design::Control& c : d_) {
        if (c.kind != design::Kind::line) continue;
        const RECT line = ToRect(LinePixels(d_.InClientArea(c), dpi_));
        ::FillRect(dc, &line, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    }
}

// True means that `result` is the final answer and the window does nothing more with the message.
// WM_COMMAND is claimed even when no row matches it.
bool DesignedControls::Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND: {
            // Enter, which the dialog keyboard sends as IDOK where no button is the default:
            // the focused button is pressed, as Space presses it.
            const design::Control* row = RowOf(LOWORD(wp) == IDOK ? ::GetDlgCtrlID(::GetFocus()) : LOWORD(wp));
            // BN_CLICKED is 0 in the high word, so a button's other notifications do not press it.
            // If Enter comes while a slider has the focus, the row is found but its kind stops it.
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
        // No brush has to be remade: the stored ones hold the design's colours, and system colours
        // are read afresh at each paint.
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
            // New colours or high contrast: the common controls are told, and everything is
            // drawn again with the text colours chosen anew.
            if (msg == WM_SYSCOLORCHANGE)
                for (HWND child = ::GetWindow(window_, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                    ::SendMessageW(child, WM_SYSCOLORCHANGE, wp, lp);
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
        // BeginPaint also marks the area as painted; without it the system would keep sending
        // WM_PAINT.
        case WM_PAINT: {
            PAINTSTRUCT ps;
            PaintLines(::BeginPaint(window_, &ps));
            ::EndPaint(window_, &ps);
            result = 0;
            return true;
        }
        // The sender supplies the DC here, so BeginPaint and EndPaint have no part in it.
        case WM_PRINTCLIENT:
            PaintLines(reinterpret_cast<HDC>(wp));
            result = 0;
            return true;
    }
    return false;
}

}  // namespace ozm::win32
