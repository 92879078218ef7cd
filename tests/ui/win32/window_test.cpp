// Both windows with fake platform ports, driven by messages as a person's clicks and keys
// would drive them.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import_swap.h"
#include "tests/support/designed_places.h"
#include "core/number_text.h"
#include "tests/support/fakes.h"
#include "ui/desktop_rules.h"
#include "ui/version.h"
#include "ui/win32/designed_controls.h"
#include "ui/win32/fonts.h"
#include "ui/win32/program.h"

namespace ozm::win32 {
namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

std::string Text(HWND hwnd) {
    wchar_t buf[256] = {};
    ::GetWindowTextW(hwnd, buf, 256);
    return Utf8(buf);
}

std::string Amount(long value) { return " Почистить: " + std::to_string(value); }

int Dpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}
// Pixels at 96 dpi, as the windows were designed, at the screen's own dpi.
int Scaled(int px96) { return ::MulDiv(px96, Dpi(), 96); }

struct Com : ::testing::Environment {
    void SetUp() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { ::CoUninitialize(); }
};
const auto* const com = ::testing::AddGlobalTestEnvironment(new Com);

// 523,760 KB in all, 196,608 KB free, load 62.
struct Win32Program : ::testing::Test {
    fake::Memory memory{62, 536330240, 201326592};
    fake::Numbers numbers;
    fake::BlockSource blocks;
    fake::Sound sound;
    fake::Process process{&sound};
    int closed = 0;
    std::unique_ptr<Program> program;

    void SetUp() override { ASSERT_TRUE(Start(program)); }

    bool Start(std::unique_ptr<Program>& p) {
        p = std::make_unique<Program>(::GetModuleHandleW(nullptr),
                                      PlatformPorts{memory, numbers, blocks, sound, process}, [this] { ++closed; });
        return p->Start();
    }

    HWND Main() const { return program->Main(); }
    HWND About() const { return program->About(); }
    HWND Control(const char* name) const { return program->MainWindow()->Controls().Handle(name); }
    HWND AboutControl(const char* name) const { return program->AboutWindow()->Controls().Handle(name); }
    std::string Caption(const char* name) const { return Text(Control(name)); }
    long SliderPos() const { return static_cast<long>(::SendMessageW(Control("sl"), TBM_GETPOS, 0, 0)); }

    void Click(HWND button) { ::SendMessageW(button, BM_CLICK, 0, 0); }
    void Tick() { ::SendMessageW(Main(), WM_TIMER, Form1::kTimer1, 0); }
    void Mouse(UINT msg, POINT at) {
        ::SendMessageW(Control("sl"), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }
    POINT Thumb() const {
        RECT r{};
        ::SendMessageW(Control("sl"), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST_F(Win32Program, StartShowsTheFiguresWithTheFocusOnTheSlider) {
    EXPECT_TRUE(::IsWindowVisible(Main()));
    EXPECT_EQ(About(), nullptr);
    EXPECT_EQ(memory.calls, 1);  // Load's refresh, once
    EXPECT_EQ(Text(Main()), "Ozmirel " OZM_VERSION_TEXT);
    EXPECT_EQ(Caption("L1"), "Использовано: 327152 Кб. (   62%).");
    EXPECT_EQ(Caption("L2"), "Свободно:   196 608 Кб. ( 38% ).");
    EXPECT_EQ(Caption("L3"), "Всего:   523 760 Кб.");
    EXPECT_EQ(Caption("L4"), " Почистить: 64000");
    EXPECT_EQ(::SendMessageW(Control("sl"), TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(::SendMessageW(Control("sl"), TBM_GETRANGEMAX, 0, 0), 503760);
    EXPECT_EQ(SliderPos(), 64000);
    EXPECT_EQ(::SendMessageW(Control("prbar"), PBM_GETPOS, 0, 0), 62);
    EXPECT_EQ(::SendMessageW(Control("prbar2"), PBM_GETPOS, 0, 0), 38);
    EXPECT_EQ(::SendMessageW(Control("prbar"), PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(::SendMessageW(Control("prbar"), PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(::GetFocus(), Control("sl"));
}

TEST_F(Win32Program, SmallMachineLowersTheAmountAtStart) {
    // 60,000 KB: the maximum becomes 40,000 and pulls the amount down with it.
    program.reset();
    memory.total = 61440000;
    memory.avail = 30720000;
    ASSERT_TRUE(Start(program));
    EXPECT_EQ(::SendMessageW(Control("sl"), TBM_GETRANGEMAX, 0, 0), 40000);
    EXPECT_EQ(SliderPos(), 40000);
    EXPECT_EQ(Caption("L4"), " Почистить: 40000");
}

TEST_F(Win32Program, MainAndAboutHaveTheirFramesPlacesAndSizes) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    const struct {
        HWND hwnd;
        const char* caption;
        const test::Place& place;
        bool systemMenu;
    } windows[] = {
        {Main(), "Ozmirel " OZM_VERSION_TEXT, test::kWindows[0], true},
        {About(), "О программе Ozmirel", test::kWindows[1], false},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.caption);
        EXPECT_EQ(Text(w.hwnd), w.caption);
        const LONG style = ::GetWindowLongW(w.hwnd, GWL_STYLE);
        EXPECT_TRUE((style & WS_CAPTION) == WS_CAPTION);
        EXPECT_EQ((style & WS_SYSMENU) != 0, w.systemMenu);
        EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
        EXPECT_EQ(::GetWindow(w.hwnd, GW_OWNER), nullptr);
        RECT client{};
        ::GetClientRect(w.hwnd, &client);
        EXPECT_EQ(client.right, Scaled(w.place.width));
        EXPECT_EQ(client.bottom, Scaled(w.place.height));
        POINT origin{0, 0};
        ::ClientToScreen(w.hwnd, &origin);
        EXPECT_EQ(origin.x, Scaled(w.place.left));
        EXPECT_EQ(origin.y, Scaled(w.place.top));
    }
    EXPECT_TRUE(::GetWindowLongW(About(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
}

TEST_F(Win32Program, ControlsStandWhereDesigned) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    for (const test::Place& place : test::kControls) {
        SCOPED_TRACE(place.name);
        // The Win32 buttons are children of the window, at Frame1's place plus their own.
        const bool framed = std::string_view(place.container) == "Frame1";
        const bool main = std::string_view(place.window) == "Form1";
        const struct {
            HWND parent;
            std::string_view id;
            RECT at;  // left, top, width, height
        } c = {main ? Main() : About(), place.name,
               {place.left + (framed ? test::kFrame1Left : 0), place.top + (framed ? test::kFrame1Top : 0),
                place.width, place.height}};
        HWND w = main ? Control(place.name) : AboutControl(place.name);
        ASSERT_NE(w, nullptr);
        RECT r{};
        ::GetWindowRect(w, &r);
        ::MapWindowPoints(nullptr, c.parent, reinterpret_cast<POINT*>(&r), 2);
        // The logo is shown at its own size at any dpi.
        const bool image = c.id == "Image1";
        EXPECT_EQ(r.left, Scaled(c.at.left));
        EXPECT_EQ(r.top, Scaled(c.at.top));
        EXPECT_EQ(r.bottom - r.top, image ? c.at.bottom : Scaled(c.at.bottom));
        const bool aboutLabel = c.parent == About() && c.id.substr(0, 5) == "Label";
        if (!aboutLabel) {
            EXPECT_EQ(r.right - r.left, image ? c.at.right : Scaled(c.at.right));
            continue;
        }
        // An About label keeps its designed width where its text fits it (Wine's MS Sans Serif
        // or Tahoma); the address, wider than its label in every face, grows, never past the
        // end of the lines.
        if (c.id == "Label3") {
            EXPECT_GE(r.right - r.left, Scaled(c.at.right));
        } else {
            EXPECT_EQ(r.right - r.left, Scaled(c.at.right));
        }
        EXPECT_LE(r.right, Scaled(c.at.left < 216 ? 312 : 392));
        wchar_t text[128];
        const int len = ::GetWindowTextW(w, text, 128);
        HDC dc = ::GetDC(w);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(w, WM_GETFONT, 0, 0)));
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, text, len, &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(w, dc);
        EXPECT_LE(extent.cx, r.right - r.left);
    }
    BITMAP logo{};
    const auto bitmap =
        reinterpret_cast<HBITMAP>(::SendMessageW(AboutControl("Image1"), STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_EQ(::GetObjectW(bitmap, sizeof logo, &logo), static_cast<int>(sizeof logo));
    EXPECT_EQ(logo.bmWidth, 198);
    EXPECT_EQ(logo.bmHeight, 152);
}

// Both windows moved to a screen of this dpi, as the system tells them.
void MoveToDpi(HWND window, int dpi) {
    RECT suggested{};
    ::GetWindowRect(window, &suggested);
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

HFONT FontOf(HWND w) { return reinterpret_cast<HFONT>(::SendMessageW(w, WM_GETFONT, 0, 0)); }

// Measured in each label's own font: the widest captions the refresh writes, and About's
// texts, fit their labels at the screen's dpi and at 120, 144 and 192.
TEST_F(Win32Program, LongestTextsFitTheirLabelsAtEveryDpi) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    const struct {
        bool about;
        const char* name;
        const wchar_t* text;
    } longest[] = {
        {false, "L1", L"Использовано: 2097151 Кб. (   100%)."},
        {false, "L2", L"Свободно:  2 097 152 Кб. ( 99% )."},
        {false, "L3", L"Всего:  2 097 152 Кб."},
        {false, "L4", L" Почистить: 2077152"},
        {true, "Label1", L"Идея и разработка:"},
        {true, "Label2", L"Ozmirel project"},
        {true, "Label3", L"ozmirel@example.org"},
        {true, "Label4", L"Мой e-mail:"},
        {true, "Label5", L"Сайт программы:"},
        {true, "Label6", L"<UnderConstruction>"},
        {true, "Label7", L"Январь 2003 год."},
    };
    for (int dpi : {0, 120, 144, 192}) {
        if (dpi) {
            MoveToDpi(Main(), dpi);
            MoveToDpi(About(), dpi);
        }
        for (const auto& c : longest) {
            SCOPED_TRACE(testing::Message() << "dpi " << dpi << ", control " << c.name);
            HWND w = c.about ? AboutControl(c.name) : Control(c.name);
            RECT r{};
            ::GetClientRect(w, &r);
            HDC dc = ::GetDC(w);
            HGDIOBJ old = ::SelectObject(dc, FontOf(w));
            SIZE extent{};
            ::GetTextExtentPoint32W(dc, c.text, static_cast<int>(std::wcslen(c.text)), &extent);
            ::SelectObject(dc, old);
            ::ReleaseDC(w, dc);
            EXPECT_LE(extent.cx, r.right) << "px of text in a label of " << r.right;
        }
    }
}

// Bold as drawn, not as asked for: each bold caption's text leaves clearly more ink in its
// font than in the window's regular one, in Cyrillic, at every dpi.
TEST_F(Win32Program, BoldCaptionsDrawBoldAtEveryDpi) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    const struct {
        bool about;
        const char* name;
        const wchar_t* text;
    } bold[] = {
        {false, "L3", L"Всего:  2 097 152 Кб."},
        {false, "L4", L" Почистить: 64000"},
        {true, "Label1", L"Идея и разработка:"},
        {true, "Label4", L"Мой e-mail:"},
        {true, "Label5", L"Сайт программы:"},
    };
    for (int dpi : {0, 120, 144, 192}) {
        if (dpi) {
            MoveToDpi(Main(), dpi);
            MoveToDpi(About(), dpi);
        }
        for (const auto& c : bold) {
            SCOPED_TRACE(testing::Message() << "dpi " << dpi << ", control " << c.name);
            HWND w = c.about ? AboutControl(c.name) : Control(c.name);
            HFONT regular = FontOf(c.about ? AboutControl("Label2") : Control("L1"));
            const int heavy = InkOf(FontOf(w), c.text), light = InkOf(regular, c.text);
            EXPECT_GE(heavy, kBoldInk * light) << "ink bold " << heavy << ", regular " << light;
            HDC dc = ::CreateCompatibleDC(nullptr);
            HGDIOBJ old = ::SelectObject(dc, FontOf(w));
            TEXTMETRICW tm{};
            ::GetTextMetricsW(dc, &tm);
            ::SelectObject(dc, old);
            ::DeleteDC(dc);
            EXPECT_EQ(tm.tmCharSet, RUSSIAN_CHARSET);
            EXPECT_EQ(tm.tmWeight, FW_BOLD);
        }
    }
}

// The framed window lies whole on the work area of its monitor.
void ExpectWhole(HWND window, const char* name) {
    RECT framed{};
    ::GetWindowRect(window, &framed);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    POINT client{0, 0};
    ::ClientToScreen(window, &client);
    const testing::Message where = testing::Message()
        << name << " framed at " << framed.left << "," << framed.top << " to " << framed.right << ","
        << framed.bottom << " (client area at " << client.x << "," << client.y << ") on a work area to "
        << work.right << "," << work.bottom << " at " << Dpi() << " dpi";
    EXPECT_TRUE(framed.left >= work.left && framed.top >= work.top && framed.right <= work.right &&
                framed.bottom <= work.bottom) << where;
    std::printf("%s\n", where.GetString().c_str());
}

// However dense and small the screen, both windows come up whole on it, and come back whole
// when the display changes under them.
TEST_F(Win32Program, BothWindowsLieWholeOnTheScreen) {
    ExpectWhole(Main(), "main");
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    ExpectWhole(About(), "About");
    for (HWND window : {About(), Main()}) {
        ::ShowWindow(window, SW_SHOW);
        ::SetWindowPos(window, nullptr, 5000, 4000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(window, WM_DISPLAYCHANGE, 24, MAKELPARAM(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
        ExpectWhole(window, window == Main() ? "main after a display change" : "About after a display change");
    }
}

// The best contrast any of a control's pixels has with its row's commonest colour, as drawn on
// the screen: the core of the text's strokes against what surrounds them.
double TextContrast(HWND control) {
    for (MSG m; ::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) ::DispatchMessageW(&m);
    ::UpdateWindow(::GetAncestor(control, GA_ROOT));
    RECT r{};
    ::GetClientRect(control, &r);
    HDC screen = ::GetDC(control);
    HDC copy = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = ::SelectObject(copy, bitmap);
    ::BitBlt(copy, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    double best = 1;
    for (int y = 4; y < r.bottom - 4; ++y) {  // inside a focus rectangle
        std::map<Rgb, int> counts;
        for (int x = 4; x < r.right - 4; ++x) ++counts[ToRgb(::GetPixel(copy, x, y))];
        Rgb background = 0;
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most) most = n, background = colour;
        for (const auto& entry : counts) best = std::max(best, ContrastRatio(entry.first, background));
    }
    ::SelectObject(copy, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(copy);
    ::ReleaseDC(control, screen);
    return best;
}

// A dark high-contrast scheme set as the system's colour settings set it, while the windows
// are open: every label and button still reads at 4.5:1 or better.
TEST_F(Win32Program, TextReadsUnderADarkSchemeSetWhileOpen) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    const int which[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_WINDOW, COLOR_WINDOWTEXT};
    COLORREF before[4];
    for (int i = 0; i < 4; ++i) before[i] = ::GetSysColor(which[i]);
    const COLORREF dark[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255)};
    ASSERT_TRUE(::SetSysColors(4, which, dark));
    for (const design::Window* d : {&design::kForm1, &design::kForm2}) {
        const bool about = d == &design::kForm2;
        ::ShowWindow(about ? About() : Main(), SW_SHOW);
        for (const design::Control& c : *d) {
            if (c.kind != design::Kind::label && c.kind != design::Kind::button) continue;
            SCOPED_TRACE(c.name);
            EXPECT_GE(TextContrast(about ? AboutControl(c.name) : Control(c.name)), 4.5);
        }
        ::ShowWindow(about ? About() : Main(), SW_HIDE);
    }
    ::SetSysColors(4, which, before);
}

TEST_F(Win32Program, TextsFontsAndColoursAreTheDesignedOnes) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    // Each control shows its text in its weight.
    for (const test::Place& place : test::kControls) {
        const bool label = std::string_view(place.name).substr(0, 1) == "L";
        if (!place.text && !label) continue;
        SCOPED_TRACE(place.name);
        HWND w = std::string_view(place.window) == "Form1" ? Control(place.name) : AboutControl(place.name);
        if (place.text) {
            EXPECT_EQ(Text(w), place.text);
        }
        LOGFONTW lf{};
        ASSERT_NE(::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(w, WM_GETFONT, 0, 0)), sizeof lf, &lf), 0);
        EXPECT_EQ(lf.lfWeight, place.bold ? FW_BOLD : FW_NORMAL);
        EXPECT_EQ(lf.lfCharSet, RUSSIAN_CHARSET);
        EXPECT_EQ(lf.lfHeight, -::MulDiv(825, Dpi(), 7200));  // 8.25 pt
    }

    // L1 to L4 on C0C0C0, opaque, in the button-text colour.
    for (const char* label : {"L1", "L2", "L3", "L4"}) {
        SCOPED_TRACE(label);
        HDC dc = ::CreateCompatibleDC(nullptr);
        const auto brush = reinterpret_cast<HBRUSH>(
            ::SendMessageW(Main(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Control(label))));
        LOGBRUSH lb{};
        ASSERT_NE(::GetObjectW(brush, sizeof lb, &lb), 0);
        EXPECT_EQ(lb.lbColor, RGB(0xC0, 0xC0, 0xC0));
        EXPECT_EQ(::GetBkColor(dc), RGB(0xC0, 0xC0, 0xC0));
        EXPECT_EQ(::GetBkMode(dc), OPAQUE);
        EXPECT_EQ(::GetTextColor(dc), ::GetSysColor(COLOR_BTNTEXT));
        ::DeleteDC(dc);
    }
    // Fixed labels: a long caption is cut at the edge, not wrapped or grown.
    EXPECT_TRUE(::GetWindowLongW(Control("L1"), GWL_STYLE) & SS_LEFTNOWORDWRAP);
}

TEST_F(Win32Program, SliderClickWritesTheAmountOnReleaseOverIt) {
    // Dragging the thumb moves it but says nothing until the button comes up over the slider.
    POINT at = Thumb();
    Mouse(WM_LBUTTONDOWN, at);
    at.x += 40;
    Mouse(WM_MOUSEMOVE, at);
    const long dragged = SliderPos();
    EXPECT_GT(dragged, 64000);
    EXPECT_EQ(Caption("L4"), Amount(64000));
    Mouse(WM_LBUTTONUP, at);
    EXPECT_EQ(Caption("L4"), Amount(dragged));

    // A click on the channel beside the thumb pages it there; the release shows where.
    RECT groove{};
    ::SendMessageW(Control("sl"), TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&groove));
    const POINT channel{groove.right - 2, (groove.top + groove.bottom) / 2};
    Mouse(WM_LBUTTONDOWN, channel);
    Mouse(WM_LBUTTONUP, channel);
    EXPECT_GT(SliderPos(), dragged);
    EXPECT_EQ(Caption("L4"), Amount(SliderPos()));
}

TEST_F(Win32Program, ReleaseAwayFromTheSliderIsNoClick) {
    POINT at = Thumb();
    Mouse(WM_LBUTTONDOWN, at);
    at.x += 30;
    at.y = -40;  // dragged up and off the slider
    Mouse(WM_MOUSEMOVE, at);
    Mouse(WM_LBUTTONUP, at);
    EXPECT_EQ(Caption("L4"), Amount(64000));
    // A release over it whose press was elsewhere is none either.
    Mouse(WM_LBUTTONUP, Thumb());
    EXPECT_EQ(Caption("L4"), Amount(64000));
}

TEST_F(Win32Program, KeyboardMoveReachesL4AtTheTickAndCleanReadsIt) {
    ::SendMessageW(Control("sl"), TBM_SETPOS, TRUE, 1000);
    ::SetFocus(Control("sl"));
    ::SendMessageW(Control("sl"), WM_KEYDOWN, VK_RIGHT, 0);
    ::SendMessageW(Control("sl"), WM_KEYUP, VK_RIGHT, 0);
    const long moved = SliderPos();
    EXPECT_GT(moved, 1000);
    EXPECT_EQ(Caption("L4"), Amount(64000));
    Tick();
    EXPECT_EQ(Caption("L4"), Amount(moved));

    Click(Control("Command1"));
    ASSERT_EQ(blocks.Takes().size(), 2u);
    EXPECT_EQ(blocks.Takes()[0].size, static_cast<std::size_t>(moved) * 1212 + 1);
    EXPECT_EQ(SliderPos(), moved);
}

TEST_F(Win32Program, TickRefreshesTheFigures) {
    memory.load = 80;
    memory.avail = 107266048;  // 104,752 KB
    Tick();
    EXPECT_EQ(memory.calls, 2);
    EXPECT_EQ(Caption("L1"), "Использовано: 419008 Кб. (   80%).");
    EXPECT_EQ(Caption("L2"), "Свободно:   104 752 Кб. ( 20% ).");
    EXPECT_EQ(::SendMessageW(Control("prbar"), PBM_GETPOS, 0, 0), 80);
    EXPECT_EQ(::SendMessageW(Control("prbar2"), PBM_GETPOS, 0, 0), 20);
}

TEST_F(Win32Program, Timer1TicksOnItsOwnWhileTheMainWindowIsHidden) {
    Click(Control("Command2"));
    ASSERT_FALSE(::IsWindowVisible(Main()));
    memory.avail = 107266048;
    const int before = memory.calls;
    // The message loop's work, until Timer1 has come round or long after it should have.
    const DWORD deadline = ::GetTickCount() + 5000;
    MSG msg;
    while (memory.calls == before && ::GetTickCount() < deadline) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    EXPECT_GT(memory.calls, before);
    EXPECT_EQ(Caption("L2"), "Свободно:   104 752 Кб. ( 38% ).");
    EXPECT_FALSE(::IsWindowVisible(Main()));
}

std::vector<std::pair<UINT_PTR, UINT>> timersSet;
decltype(&::SetTimer) systemSetTimer = nullptr;
UINT_PTR WINAPI RecordTimer(HWND hwnd, UINT_PTR timer, UINT elapse, TIMERPROC proc) {
    timersSet.emplace_back(timer, elapse);
    return systemSetTimer(hwnd, timer, elapse, proc);
}

// The figures are refreshed once a second: Timer1's period as the system is asked for it.
TEST_F(Win32Program, Timer1ComesOnceASecond) {
    program.reset();
    timersSet.clear();
    test::ImportSwap swap("user32.dll", "SetTimer", reinterpret_cast<void*>(&RecordTimer));
    ASSERT_TRUE(swap.Found()) << "the test program imports no SetTimer";
    systemSetTimer = reinterpret_cast<decltype(&::SetTimer)>(swap.Original());
    ASSERT_TRUE(Start(program));
    EXPECT_EQ(timersSet, (std::vector<std::pair<UINT_PTR, UINT>>{{Form1::kTimer1, 1000}}));
}

TEST_F(Win32Program, CleanTakesTheBlockAndBeepsByClickAndBySpace) {
    ::SendMessageW(Control("sl"), TBM_SETPOS, TRUE, 250);
    Click(Control("Command1"));
    ASSERT_EQ(blocks.Takes().size(), 2u);
    EXPECT_EQ(blocks.Takes()[0].size, 303001u);
    EXPECT_EQ(program->Logic().Block().Size(), std::optional<std::size_t>(1));
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_FALSE(process.ended);
    EXPECT_EQ(SliderPos(), 250);

    // The skinned button is a real push button: Space clicks it.
    ::SetFocus(Control("Command1"));
    ::SendMessageW(Control("Command1"), WM_KEYDOWN, VK_SPACE, 0);
    ::SendMessageW(Control("Command1"), WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(sound.beeps, 2);
    EXPECT_TRUE(::IsWindowVisible(Main()));
}

TEST_F(Win32Program, AboutHidesTheMainWindowAndOkBringsItBack) {
    ::SendMessageW(Control("sl"), TBM_SETPOS, TRUE, 250);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Click(Control("Command2"));
        HWND about = About();
        ASSERT_NE(about, nullptr);
        EXPECT_FALSE(::IsWindowVisible(Main()));
        EXPECT_TRUE(::IsWindow(Main()));
        EXPECT_TRUE(::IsWindowVisible(about));
        EXPECT_EQ(::GetActiveWindow(), about);
        EXPECT_EQ(::GetFocus(), AboutControl("GoldButton1"));

        // Ticks go on into the hidden window.
        memory.avail = 107266048;
        Tick();
        EXPECT_EQ(Caption("L2"), "Свободно:   104 752 Кб. ( 38% ).");

        Click(AboutControl("GoldButton1"));
        EXPECT_TRUE(::IsWindowVisible(Main()));
        EXPECT_FALSE(::IsWindow(about));  // unloaded, not hidden
        EXPECT_EQ(About(), nullptr);
        EXPECT_EQ(SliderPos(), 250);  // Load did not run again
        memory.avail = 201326592;
    }
    EXPECT_EQ(sound.beeps, 0);
    EXPECT_TRUE(blocks.Takes().empty());
}

TEST_F(Win32Program, ClosingTheAboutWindowAnyOtherWayActsAsOk) {
    const struct {
        const char* route;
        UINT msg;
        WPARAM wp;
    } routes[] = {{"WM_CLOSE", WM_CLOSE, 0}, {"Alt+F4 / taskbar Close", WM_SYSCOMMAND, SC_CLOSE}};
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        Click(Control("Command2"));
        HWND about = About();
        ASSERT_NE(about, nullptr);
        ::SendMessageW(about, r.msg, r.wp, 0);
        EXPECT_TRUE(::IsWindowVisible(Main()));
        EXPECT_FALSE(::IsWindow(about));
        EXPECT_EQ(About(), nullptr);
    }
}

// A key as the message loop meets it, with the focus on `focus`.
void Key(Program& program, HWND focus, WPARAM key) {
    ::SetFocus(focus);
    for (UINT msg : {WM_KEYDOWN, WM_KEYUP}) {
        MSG m{focus, msg, key, 0, 0, {}};
        if (!program.PreTranslate(m)) ::DispatchMessageW(&m);
    }
}

TEST_F(Win32Program, EnterPressesTheFocusedButtonAndEscapeInAboutActsAsOk) {
    // Enter on the slider, or Escape, in the main window does nothing.
    Key(*program, Control("sl"), VK_RETURN);
    Key(*program, Control("Command2"), VK_ESCAPE);
    EXPECT_EQ(About(), nullptr);
    EXPECT_EQ(blocks.Takes().size(), 0u);
    // Enter on О программе opens About; Enter on its OK, and Escape, each act as OK.
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        Key(*program, Control("Command2"), VK_RETURN);
        ASSERT_NE(About(), nullptr);
        EXPECT_FALSE(::IsWindowVisible(Main()));
        Key(*program, AboutControl("GoldButton1"), key);
        EXPECT_EQ(About(), nullptr);
        EXPECT_TRUE(::IsWindowVisible(Main()));
    }
    // Enter on Почистить cleans out.
    Key(*program, Control("Command1"), VK_RETURN);
    EXPECT_EQ(blocks.Takes().size(), 2u);
}

TEST_F(Win32Program, ClickOnTheAuthorsNameDoesNothingButItHasItsTooltip) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    HWND label2 = AboutControl("Label2");
    ::SendMessageW(label2, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageW(label2, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_NE(About(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(Main()));

    HWND tip = program->AboutWindow()->Tooltip();
    ASSERT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    wchar_t text[80] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = text;
    ASSERT_TRUE(::SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_EQ(reinterpret_cast<HWND>(tool.uId), label2);
    EXPECT_EQ(Utf8(text), "Нажми чтобы написать письмо.");
}

TEST_F(Win32Program, AboutLinesAreDrawnAcrossTheColumn) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    RECT client{};
    ::GetClientRect(About(), &client);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    const RECT all{0, 0, client.right, client.bottom};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SendMessageW(About(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    for (const test::Place& line : test::kLines) {
        SCOPED_TRACE(line.name);
        const int left = Scaled(line.left), right = Scaled(line.left + line.width - 1), y = Scaled(line.top);
        EXPECT_EQ(::GetPixel(dc, left, y), RGB(64, 64, 64));
        EXPECT_EQ(::GetPixel(dc, right, y), RGB(64, 64, 64));
        EXPECT_EQ(::GetPixel(dc, left - 1, y), RGB(255, 255, 255));
        EXPECT_EQ(::GetPixel(dc, right + 1, y), RGB(255, 255, 255));
        EXPECT_EQ(::GetPixel(dc, (left + right) / 2, y + 1), RGB(255, 255, 255));
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
}

TEST_F(Win32Program, ExitCleansOutBeepsThenEnds) {
    ::SendMessageW(Control("sl"), TBM_SETPOS, TRUE, 100000);
    Click(Control("Command3"));
    ASSERT_FALSE(blocks.Takes().empty());
    EXPECT_EQ(blocks.Takes()[0].size, 121200001u);
    EXPECT_TRUE(process.ended);
    EXPECT_EQ(process.beepsAtEnd, 1);
    EXPECT_EQ(closed, 0);
}

TEST_F(Win32Program, ClosingTheMainWindowEndsWithoutCleanOrBeep) {
    const struct {
        const char* route;
        UINT msg;
        WPARAM wp;
    } routes[] = {{"close box", WM_CLOSE, 0}, {"Close in the system menu, Alt+F4", WM_SYSCOMMAND, SC_CLOSE}};
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        closed = 0;
        ASSERT_TRUE(Start(program));
        HWND main = Main();
        ::SendMessageW(main, r.msg, r.wp, 0);
        EXPECT_FALSE(::IsWindow(main));
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(sound.beeps, 0);
        EXPECT_TRUE(blocks.Takes().empty());
        EXPECT_FALSE(process.ended);
    }
}

TEST_F(Win32Program, FocusMovesInTabOrderAmongSliderAndButtons) {
    const char* const order[] = {"sl", "Command1", "Command2", "Command3", "sl"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(::GetNextDlgTabItem(Main(), Control(order[i]), FALSE), Control(order[i + 1])) << i;
    // Through the program's own keyboard handling, as the message loop runs it.
    ASSERT_EQ(::GetFocus(), Control("sl"));
    MSG tab{Control("sl"), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(program->PreTranslate(tab));
    EXPECT_EQ(::GetFocus(), Control("Command1"));
}

TEST_F(Win32Program, ScreenReadersHearNamesForBarsSliderAndButtons) {
    const struct {
        const char* id;
        const char* name;
    } named[] = {{"sl", "Почистить, Кб"},   {"prbar", "Использовано, %"}, {"prbar2", "Свободно, %"},
                 {"Command1", "Почистить"}, {"Command2", "О программе"}, {"Command3", "Выход"}};
    for (const auto& n : named) {
        SCOPED_TRACE(n.name);
        IAccessible* acc = nullptr;
        ASSERT_EQ(::AccessibleObjectFromWindow(Control(n.id), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                               reinterpret_cast<void**>(&acc)),
                  S_OK);
        VARIANT self;
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(acc->get_accName(self, &name), S_OK);
        EXPECT_EQ(Utf8(name ? name : L""), n.name);
        ::SysFreeString(name);
        acc->Release();
    }
}

TEST_F(Win32Program, ANewDpiScalesTheWindowItsControlsAndFonts) {
    RECT suggested{};
    ::GetWindowRect(Main(), &suggested);
    ::SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT client{};
    ::GetClientRect(Main(), &client);
    EXPECT_EQ(client.right, ::MulDiv(5865, 144, 1440));
    EXPECT_EQ(client.bottom, ::MulDiv(2520, 144, 1440));
    RECT button{};
    ::GetWindowRect(Control("Command3"), &button);
    ::MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&button), 2);
    EXPECT_EQ(button.left, ::MulDiv(4440, 144, 1440));
    EXPECT_EQ(button.top, ::MulDiv(1800, 144, 1440));
    LOGFONTW lf{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(Control("L4"), WM_GETFONT, 0, 0)), sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -::MulDiv(825, 144, 7200));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
}

// Each command run a second time on what its first run left (the About window unloaded, the
// main window's place and focus, MemBlock's one byte): the second run does all the first did.
TEST_F(Win32Program, EachCommandASecondTimeDoesWhatTheFirstDid) {
    enum Command { Clean, Exit, AboutThenOk, SliderClick, RefreshAfterClean };
    const struct {
        const char* name;
        Command command;
        long amount;        // the slider before each run
        const char* takes;  // what each run asks for
        long after;         // the slider after each run; -1: where the run left it
    } rows[] = {
        {"Clean", Clean, 250, "303001+,1+", 250},
        {"Clean at 0, the slider back at 0", Clean, 0, "610557121+,1+", 503760},
        {"Exit", Exit, 100, "121201+,1+", 100},
        {"About then OK", AboutThenOk, 250, "", 250},
        {"slider click", SliderClick, 250, "", -1},
        {"refresh after a clean-out at 0", RefreshAfterClean, 0, "610557121+,1+", 503760},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        program.reset();
        blocks.events.clear();
        sound.beeps = 0;
        ASSERT_TRUE(Start(program));
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            ::SendMessageW(Control("sl"), TBM_SETPOS, TRUE, r.amount);
            const std::size_t asked = blocks.Takes().size();
            const int beeps = sound.beeps, snapshots = memory.calls;
            process.ended = false;
            memory.avail = 201326592 - 8192 * run;
            ::SetWindowTextW(Control("L4"), L"before");
            // The user moves the window between the runs.
            RECT place{};
            ::GetWindowRect(Main(), &place);
            if (r.command == AboutThenOk) {
                ::OffsetRect(&place, 40 * run, 20 * run);
                ::SetWindowPos(Main(), nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }
            ::SetFocus(Control("sl"));
            bool refreshes = false;

            switch (r.command) {
                case Clean: Click(Control("Command1")); break;
                case Exit: Click(Control("Command3")); break;
                case AboutThenOk: {
                    Click(Control("Command2"));
                    HWND about = About();
                    ASSERT_NE(about, nullptr);
                    EXPECT_TRUE(::IsWindowVisible(about));
                    EXPECT_FALSE(::IsWindowVisible(Main()));
                    EXPECT_EQ(::GetFocus(), AboutControl("GoldButton1"));
                    Tick();
                    refreshes = true;
                    Click(AboutControl("GoldButton1"));
                    EXPECT_FALSE(::IsWindow(about));
                    EXPECT_EQ(About(), nullptr);
                    EXPECT_EQ(::GetFocus(), Control("Command2"));  // back on the button the click focused
                    break;
                }
                case SliderClick: {
                    RECT groove{};
                    ::SendMessageW(Control("sl"), TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&groove));
                    const POINT channel{groove.right - 2, (groove.top + groove.bottom) / 2};
                    Mouse(WM_LBUTTONDOWN, channel);
                    Mouse(WM_LBUTTONUP, channel);
                    break;
                }
                case RefreshAfterClean:
                    Click(Control("Command1"));
                    Tick();
                    refreshes = true;
                    break;
            }

            std::string takes;
            for (std::size_t i = asked; i < blocks.Takes().size(); ++i) {
                if (!takes.empty()) takes += ',';
                takes += std::to_string(blocks.Takes()[i].size);
                takes += blocks.Takes()[i].granted ? '+' : '-';
            }
            EXPECT_EQ(takes, r.takes);
            EXPECT_EQ(sound.beeps - beeps, *r.takes ? 1 : 0);
            EXPECT_EQ(process.ended, r.command == Exit);
            const long value = r.after >= 0 ? r.after : SliderPos();
            if (r.after < 0) {
                EXPECT_NE(value, r.amount) << "the click did not move the thumb";
            }
            EXPECT_EQ(SliderPos(), value);
            EXPECT_EQ(Caption("L4"), refreshes || r.command == SliderClick ? Amount(value) : "before");
            EXPECT_EQ(memory.calls - snapshots, refreshes ? 1 : 0);
            if (refreshes) {
                EXPECT_EQ(Caption("L2"), "Свободно: " + GroupedText((201326592 - 8192 * run) / 1024.0) + " Кб. ( 38% ).");
            }
            EXPECT_TRUE(::IsWindowVisible(Main()));
            RECT now{};
            ::GetWindowRect(Main(), &now);
            EXPECT_EQ(now.left, place.left);
            EXPECT_EQ(now.top, place.top);
        }
        EXPECT_EQ(program->Logic().Block().Size(), *r.takes ? std::optional<std::size_t>(1) : std::nullopt);
    }
}

}  // namespace
}  // namespace ozm::win32
