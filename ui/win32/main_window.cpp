#include "main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include "gold_button.h"
#include "ids.h"
#include "layout.h"
#include "resource.h"
#include "text.h"
#include "texts.h"

namespace ozm::win32 {
namespace {

constexpr POINT kClientOrigin{5475, 4935};  // twips from the screen's top-left
constexpr SIZE kClientSize{5865, 2520};
constexpr COLORREF kLabelBack = RGB(0xC0, 0xC0, 0xC0);

enum class Font { none, regular, bold };

struct Child {
    int id;
    const wchar_t* cls;
    DWORD style;
    Twips at;  // within the client area; the buttons' place includes Frame1's
    const std::string* text;
    Font font;
};

constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX;
constexpr int kFrameLeft = 4320, kFrameTop = 120;

// In tab order; of these only the slider and the buttons take the focus.
const Child kChildren[] = {
    {id::L1, L"STATIC", kLabel, {240, 240, 3975, 255}, &text::kL1, Font::regular},
    {id::L2, L"STATIC", kLabel, {240, 960, 3975, 255}, &text::kL2, Font::regular},
    {id::L3, L"STATIC", kLabel, {240, 1680, 3975, 255}, &text::kL3, Font::bold},
    {id::sl, TRACKBAR_CLASSW, WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS,
     {120, 2040, 2055, 375}, &text::kSliderName, Font::none},
    {id::L4, L"STATIC", kLabel, {2280, 2160, 1935, 255}, &text::kL4, Font::bold},
    {id::prbar, PROGRESS_CLASSW, WS_CHILD | WS_VISIBLE, {240, 600, 4005, 255}, &text::kUsedBarName, Font::none},
    {id::Frame1, L"BUTTON", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, {kFrameLeft, kFrameTop, 1455, 2295},
     nullptr, Font::regular},
    {id::Command1, nullptr, 0, {kFrameLeft + 120, kFrameTop + 240, 1215, 375}, &text::kCommand1, Font::regular},
    {id::Command2, nullptr, 0, {kFrameLeft + 120, kFrameTop + 720, 1215, 375}, &text::kCommand2, Font::regular},
    {id::Command3, nullptr, 0, {kFrameLeft + 120, kFrameTop + 1680, 1215, 375}, &text::kCommand3, Font::regular},
    {id::prbar2, PROGRESS_CLASSW, WS_CHILD | WS_VISIBLE, {240, 1320, 3975, 255}, &text::kFreeBarName, Font::none},
};

}  // namespace

bool Form1::Register(HINSTANCE instance) {
    const auto icon = [instance](int cx, int cy) {
        return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_OZMIREL), IMAGE_ICON,
                                               ::GetSystemMetrics(cx), ::GetSystemMetrics(cy), 0));
    };
    return RegisterClassFor(instance, kClass, icon(SM_CXICON, SM_CYICON), icon(SM_CXSMICON, SM_CYSMICON));
}

Form1::~Form1() {
    onDestroyed_ = nullptr;  // torn down, not closed
    if (hwnd_) ::DestroyWindow(hwnd_);
    if (labelBrush_) ::DeleteObject(labelBrush_);
}

bool Form1::Create(HINSTANCE instance) {
    dpi_ = ScreenDpi();
    labelBrush_ = ::CreateSolidBrush(kLabelBack);
    fonts_.Make(dpi_);
    const std::wstring caption = Widen(text::kMainCaption);
    return ::CreateWindowExW(kExStyle, kClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this) != nullptr;
}

void Form1::Show() {
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
}

void Form1::CreateControls() {
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    for (const Child& c : kChildren) {
        const RECT r = ToPixels(c.at, dpi_);
        const HFONT font = c.font == Font::bold ? fonts_.Bold() : fonts_.Regular();
        if (!c.cls) {
            CreateGoldButton(hwnd_, c.id, *c.text, r, font);
            continue;
        }
        const bool named = c.font == Font::none;  // a bar or the slider: its text is its name
        HWND w = ::CreateWindowExW(0, c.cls, named || !c.text ? L"" : Widen(*c.text).c_str(), c.style, r.left,
                                   r.top, r.right - r.left, r.bottom - r.top, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
        if (c.font != Font::none) ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (named) names_.Name(w, *c.text);
    }
    // Under the buttons it frames, or it would paint over them.
    ::SetWindowPos(::GetDlgItem(hwnd_, id::Frame1), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetWindowSubclass(::GetDlgItem(hwnd_, id::sl), SliderProc, 0, reinterpret_cast<DWORD_PTR>(this));
    widgets_.Attach({{::GetDlgItem(hwnd_, id::L1), ::GetDlgItem(hwnd_, id::L2), ::GetDlgItem(hwnd_, id::L3),
                      ::GetDlgItem(hwnd_, id::L4)},
                     ::GetDlgItem(hwnd_, id::sl),
                     {::GetDlgItem(hwnd_, id::prbar), ::GetDlgItem(hwnd_, id::prbar2)}});
    controls_.Show();
}

void Form1::Layout() {
    for (const Child& c : kChildren) {
        const RECT r = ToPixels(c.at, dpi_);
        HWND w = ::GetDlgItem(hwnd_, c.id);
        ::SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        if (c.font != Font::none)
            ::SendMessageW(w, WM_SETFONT,
                           reinterpret_cast<WPARAM>(c.font == Font::bold ? fonts_.Bold() : fonts_.Regular()), TRUE);
    }
}

SIZE Form1::ClientSize() const { return SIZE{Px(kClientSize.cx, dpi_), Px(kClientSize.cy, dpi_)}; }

void Form1::OnDpiChanged(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    fonts_.Make(dpi_);
    Layout();
    FollowDpiChange(hwnd_, suggested, ClientSize());
}

HBRUSH Form1::OnCtlColorStatic(HDC dc, HWND control) {
    const int id = ::GetDlgCtrlID(control);
    if (id >= id::L1 && id <= id::L4) {
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
        ::SetBkColor(dc, kLabelBack);
        ::SetBkMode(dc, OPAQUE);
        return labelBrush_;
    }
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    return ::GetSysColorBrush(COLOR_BTNFACE);
}

void Form1::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return;
    switch (id) {
        case id::Command1: logic_.CleanClicked(); break;
        case id::Command2: logic_.AboutClicked(); break;
        case id::Command3: logic_.ExitClicked(); break;
    }
}

LRESULT Form1::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            CreateControls();
            PlaceClientArea(hwnd_, POINT{Px(kClientOrigin.x, dpi_), Px(kClientOrigin.y, dpi_)}, ClientSize());
            ::SetTimer(hwnd_, id::Timer1, 1000, nullptr);
            logic_.Load();
            return 0;
        case WM_TIMER:
            if (wp == id::Timer1) logic_.Tick();
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            return 0;
        case WM_DRAWITEM:
            DrawGoldButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<LRESULT>(OnCtlColorStatic(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
        case WM_ACTIVATE:
            focus_.OnActivate(hwnd_, wp, ::GetDlgItem(hwnd_, id::sl));
            return 0;
        case WM_DPICHANGED:
            OnDpiChanged(LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
            return 0;
        case WM_DESTROY:
            ::KillTimer(hwnd_, id::Timer1);
            for (int bar : {id::sl, id::prbar, id::prbar2}) names_.Forget(::GetDlgItem(hwnd_, bar));
            if (onDestroyed_) onDestroyed_();
            return 0;
    }
    return Default(msg, wp, lp);
}

// sl's Click: a press and a release over the trackbar, raised once the trackbar has taken
// the release and stands where it moved to. Keys and the drag itself raise nothing.
LRESULT CALLBACK Form1::SliderProc(HWND sl, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    Form1* self = reinterpret_cast<Form1*>(ref);
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            self->sliderPressed_ = true;
            break;
        case WM_LBUTTONUP: {
            const LRESULT result = ::DefSubclassProc(sl, msg, wp, lp);
            RECT client{};
            ::GetClientRect(sl, &client);
            const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            const bool click = self->sliderPressed_ && ::PtInRect(&client, at);
            self->sliderPressed_ = false;
            if (click) self->logic_.SliderClick();
            return result;
        }
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(sl, SliderProc, 0);
            break;
    }
    return ::DefSubclassProc(sl, msg, wp, lp);
}

}  // namespace ozm::win32
