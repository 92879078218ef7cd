#include "main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include "gold_button.h"
#include "ids.h"
#include "layout.h"
#include "resource.h"
#include "screen_reader_names.h"
#include "ui/window_design.h"
#include "utf16.h"

namespace ozm::win32 {
namespace {

const design::Window& kDesign = design::kForm1;
constexpr COLORREF kLabelBack = RGB((design::kLabelBack >> 16) & 0xFF, (design::kLabelBack >> 8) & 0xFF,
                                    design::kLabelBack & 0xFF);
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX;

// The window class and style that stand for each kind; a button is the skinned one.
const wchar_t* ClassOf(design::Kind kind, DWORD& style) {
    switch (kind) {
        case design::Kind::label: style = kLabel; return L"STATIC";
        case design::Kind::progressBar: style = WS_CHILD | WS_VISIBLE; return PROGRESS_CLASSW;
        case design::Kind::slider:
            style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS;
            return TRACKBAR_CLASSW;
        case design::Kind::frame: style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX; return L"BUTTON";
        default: style = 0; return nullptr;
    }
}

// Within the client area: a control in Frame1 is a child of the window, at the frame's place
// plus its own.
Twips PlaceOf(const design::Control& c) {
    Twips at{c.at.left, c.at.top, c.at.width, c.at.height};
    if (c.container) {
        const design::Control& frame = *kDesign.Find(c.container);
        at.left += frame.at.left;
        at.top += frame.at.top;
    }
    return at;
}

// Names for screen readers where the control shows no text of its own.
const std::string* NameOf(int id) {
    switch (id) {
        case id::sl: return &name::kSlider;
        case id::prbar: return &name::kUsedBar;
        case id::prbar2: return &name::kFreeBar;
    }
    return nullptr;
}

}  // namespace

bool Form1::Register(HINSTANCE instance) {
    const auto icon = [instance](int cx, int cy) {
        return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_OZMIREL), IMAGE_ICON,
                                               ::GetSystemMetrics(cx), ::GetSystemMetrics(cy), LR_SHARED));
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
    const std::wstring caption = Widen(kDesign.caption);
    return ::CreateWindowExW(kExStyle, kClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this) != nullptr;
}

void Form1::Show() {
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
}

void Form1::CreateControls() {
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    // The design lists the controls in tab order, which is the order they are made in.
    for (const design::Control& c : kDesign) {
        const int cid = id::ControlId(c.name);
        const RECT r = ToPixels(PlaceOf(c), dpi_);
        const HFONT font = c.font == design::Font::bold ? fonts_.Bold() : fonts_.Regular();
        DWORD style = 0;
        const wchar_t* cls = ClassOf(c.kind, style);
        if (!cls) {
            CreateGoldButton(hwnd_, cid, c.text, r, font);
            continue;
        }
        HWND w = ::CreateWindowExW(0, cls, c.text ? Widen(c.text).c_str() : L"", style, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(cid)), instance, nullptr);
        if (c.font != design::Font::none) ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (const std::string* name = NameOf(cid)) names_.Name(w, *name);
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
    for (const design::Control& c : kDesign) {
        const RECT r = ToPixels(PlaceOf(c), dpi_);
        HWND w = ::GetDlgItem(hwnd_, id::ControlId(c.name));
        ::SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        if (c.font != design::Font::none)
            ::SendMessageW(w, WM_SETFONT,
                           reinterpret_cast<WPARAM>(c.font == design::Font::bold ? fonts_.Bold() : fonts_.Regular()),
                           TRUE);
    }
}

SIZE Form1::ClientSize() const { return SIZE{Px(kDesign.client.width, dpi_), Px(kDesign.client.height, dpi_)}; }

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
            PlaceClientArea(hwnd_, POINT{Px(kDesign.client.left, dpi_), Px(kDesign.client.top, dpi_)}, ClientSize());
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
