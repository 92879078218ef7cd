// Both windows with fake platform ports, driven by messages as a person's clicks and keys
// would drive them.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>
#include <uxtheme.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import_swap.h"
#include "core/number_text.h"
#include "tests/support/fakes.h"
#include "ui/desktop_rules.h"
#include "ui/version.h"
#include "ui/win32/designed_controls.h"
#include "ui/win32/fonts.h"
#include "ui/win32/program.h"
#include "ui/win32/utf16.h"
#include "ui/win32/resource.h"

namespace ozm::win32 {
namespace {

// Two passes: the first call has no buffer and returns the number of bytes, the second fills a
// string of that size. The length is passed explicitly, so no terminating null is counted; three
// Cyrillic letters give n = 6.
std::string Utf8(const std::wstring& wide) {
    // WideCharToMultiByte fails on a length of 0, so an empty string is answered here.
    if (wide.empty()) return std::string();
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

// Gives at most 255 characters, and an empty string when the window has no text, because the
// buffer starts zeroed.
std::string Text(HWND hwnd) {
    wchar_t buf[256] = {};
    ::GetWindowTextW(hwnd, buf, 256);
    return Utf8(buf);
}

// The leading space is part of the caption, and the digits are not grouped as they are in L2 and
// L3.
std::string Amount(long value) { return " Почистить: " + std::to_string(value); }

int Dpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}
// A design row's place and size in pixels at the screen's dpi; a framed control's within the
// client area. The rows themselves are held to the documented figures in
// tests/ui/window_design_test.cpp.
ScreenBox Designed(const design::Window& w, const design::Control& c, int dpi = Dpi()) {
    return Pixels(w.InClientArea(c), dpi);
}

// COM has to be running on this thread for the screen-reader test, which asks for IAccessible
// objects. It is started before the first test and ended after the last.
struct Com : ::testing::Environment {
    void SetUp() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { ::CoUninitialize(); }
};
// The variable exists so that its initialiser registers the environment before the tests run.
// GoogleTest owns the object from then on, so nothing here deletes it.
const auto* const com = ::testing::AddGlobalTestEnvironment(new Com);

// 523,760 KB in all, 196,608 KB free, load 62.
struct Win32Program : ::testing::Test {
    // Load in percent, then total and available bytes: 536330240 / 1024 = 523760 KB and 201326592
    // / 1024 = 196608 KB.
    fake::Memory memory{62, 536330240, 201326592};
    fake::Numbers numbers;
    fake::BlockSource blocks;
    fake::Sound sound;
    // Knows the sound fake so that it can note how many beeps had sounded when the process was
    // ended; the exit test reads that as beepsAtEnd.
    fake::Process process{&sound};
    int closed = 0;
    // Declared after the fakes, so it is destroyed before them: the running program still reads
    // them, as the tests that change `memory` between ticks rely on.
    std::unique_ptr<Program> program;

    // A fatal failure in SetUp keeps the test body from running, so tests may use `program`
    // without checking it.
    void SetUp() override { ASSERT_TRUE(Start(program)); }

    // Also used to start again within a test. The assignment destroys an earlier program after the
    // new one is constructed but before its Start() runs; a test that wants the old one gone
    // sooner calls program.reset() first.
    bool Start(std::unique_ptr<Program>& p) {
        p = std::make_unique<Program>(::GetModuleHandleW(nullptr),
                                      PlatformPorts{memory, numbers, blocks, sound, process}, [this] { ++closed; });
        return p->Start();
    }

    HWND Main() const { return program->Main(); }
    // Every label of both windows (About open) with its design row.
    std::vector<std::pair<HWND, const design::Control*>> Labels() const {
        std::vector<std::pair<HWND, const design::Control*>> labels;
        for (const design::Window* d : {&design::kForm1, &design::kForm2})
            for (const design::Control& c : *d)
                if (c.kind == design::Kind::label)
                    labels.emplace_back(d == &design::kForm1 ? Control(c.name) : AboutControl(c.name), &c);
        return labels;
    }
    HWND About() const { return program->About(); }
    HWND Control(const char* name) const { return program->MainWindow()->Controls().Handle(name); }
    HWND AboutControl(const char* name) const { return program->AboutWindow()->Controls().Handle(name); }
    std::string Caption(const char* name) const { return Text(Control(name)); }
    long SliderPos() const { return static_cast<long>(::SendMessageW(Control("sl"), TBM_GETPOS, 0, 0)); }

    // BM_CLICK makes the button act out a press and release and notify its parent. It is sent, not
    // posted, so the handler has finished by the time Click returns.
    void Click(HWND button) { ::SendMessageW(button, BM_CLICK, 0, 0); }
    // Hands the window the timer's message at once, so a test need not wait for the real timer and
    // knows exactly how many ticks there were.
    void Tick() { ::SendMessageW(Main(), WM_TIMER, Form1::kTimer1, 0); }
    // On the release the flags are 0, because the button is already up by then. A negative
    // coordinate survives the packing as a signed 16-bit half, which the drag off the slider
    // needs.
    void Mouse(UINT msg, POINT at) {
        ::SendMessageW(Control("sl"), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }
    // The thumb's centre in the slider's client coordinates. It is asked for anew each time, since
    // the thumb moves with the value.
    POINT Thumb() const {
        RECT r{};
        ::SendMessageW(Control("sl"), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST_F(Win32Program, StartShowsTheFiguresWithTheFocusOnTheSlider) {
    EXPECT_TRUE(::IsWindowVisible(Main()));
    // The About window is made when it is asked for, not at start.
    EXPECT_EQ(About(), nullptr);
    EXPECT_EQ(memory.calls, 1);  // Load's refresh, once
    EXPECT_EQ(Text(Main()), "Ozmirel " OZM_VERSION_TEXT);
    // The used amount is the total less what is free: 523760 - 196608 = 327152.
    EXPECT_EQ(Caption("L1"), "Использовано: 327152 Кб. (   62%).");
    // 38 is 100 less the load of 62, not a share worked out from the bytes: tests that lower only
    // `avail` still expect 38.
    EXPECT_EQ(Caption("L2"), "Свободно:   196 608 Кб. ( 38% ).");
    EXPECT_EQ(Caption("L3"), "Всего:   523 760 Кб.");
    EXPECT_EQ(Caption("L4"), " Почистить: 64000");
    EXPECT_EQ(::SendMessageW(Control("sl"), TBM_GETRANGEMIN, 0, 0), 0);
    // The maximum is the total less 20000: 523760 - 20000 = 503760.
    EXPECT_EQ(::SendMessageW(Control("sl"), TBM_GETRANGEMAX, 0, 0), 503760);
    EXPECT_EQ(SliderPos(), 64000);
    EXPECT_EQ(::SendMessageW(Control("prbar"), PBM_GETPOS, 0, 0), 62);
    EXPECT_EQ(::SendMessageW(Control("prbar2"), PBM_GETPOS, 0, 0), 38);
    // PBM_GETRANGE returns the upper limit for FALSE and the lower one for TRUE.
    EXPECT_EQ(::SendMessageW(Control("prbar"), PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(::SendMessageW(Control("prbar"), PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(::GetFocus(), Control("sl"));
}

TEST_F(Win32Program, SmallMachineLowersTheAmountAtStart) {
    // 60,000 KB: the maximum becomes 40,000 and pulls the amount down with it.
    program.reset();
    // 61440000 / 1024 = 60000 KB. The figures change before Start, because the refresh at start is
    // what sets the slider's maximum.
    memory.total = 61440000;
    memory.avail = 30720000;
    ASSERT_TRUE(Start(program));
    EXPECT_EQ(::SendMessageW(Control("sl"), TBM_GETRANGEMAX, 0, 0), 40000);
    EXPECT_EQ(SliderPos(), 40000);
    // The caption has to follow the lowered slider, or it would promise 64000 while 40000 is
    // cleaned.
    EXPECT_EQ(Caption("L4"), " Почистить: 40000");
}

TEST_F(Win32Program, MainAndAboutHaveTheirFramesPlacesAndSizes) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    const struct {
        HWND hwnd;
        const design::Window& design;
        bool systemMenu;
    } windows[] = {
        {Main(), design::kForm1, true},
        {About(), design::kForm2, false},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.design.name);
        EXPECT_EQ(Text(w.hwnd), w.design.caption);
        const LONG style = ::GetWindowLongW(w.hwnd, GWL_STYLE);
        EXPECT_TRUE((style & WS_CAPTION) == WS_CAPTION);
        EXPECT_EQ((style & WS_SYSMENU) != 0, w.systemMenu);
        EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
        EXPECT_EQ(::GetWindow(w.hwnd, GW_OWNER), nullptr);
        const ScreenBox designed = Pixels(w.design.client, Dpi());
        RECT client{};
        ::GetClientRect(w.hwnd, &client);
        EXPECT_EQ(client.right, designed.width);
        EXPECT_EQ(client.bottom, designed.height);
        POINT origin{0, 0};
        ::ClientToScreen(w.hwnd, &origin);
        EXPECT_EQ(origin.x, designed.left);
        EXPECT_EQ(origin.y, designed.top);
    }
    EXPECT_TRUE(::GetWindowLongW(About(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
}

TEST_F(Win32Program, ControlsStandWhereDesigned) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    for (const design::Window* d : {&design::kForm1, &design::kForm2}) {
        const bool main = d == &design::kForm1;
        for (const design::Control& c : *d) {
            if (c.kind == design::Kind::line) continue;  // painted by the window, looked at below
            SCOPED_TRACE(testing::Message() << d->name << "/" << c.name);
            // The Win32 buttons are children of the window, at Frame1's place plus their own.
            const ScreenBox at = Designed(*d, c);
            HWND w = main ? Control(c.name) : AboutControl(c.name);
            ASSERT_NE(w, nullptr);
            RECT r{};
            ::GetWindowRect(w, &r);
            ::MapWindowPoints(nullptr, main ? Main() : About(), reinterpret_cast<POINT*>(&r), 2);
            EXPECT_EQ(r.left, at.left);
            EXPECT_EQ(r.top, at.top);
            EXPECT_EQ(r.bottom - r.top, at.height);
            if (c.kind != design::Kind::label) {
                EXPECT_EQ(r.right - r.left, at.width);
                continue;
            }
            // A label keeps its designed width where its text fits it (Wine's MS Sans Serif or
            // Tahoma); one whose text is wider (the address, in every face) grows, never past its
            // right edge; no text is cut off.
            wchar_t text[128];
            const int len = ::GetWindowTextW(w, text, 128);
            HDC dc = ::GetDC(w);
            HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(w, WM_GETFONT, 0, 0)));
            SIZE extent{};
            ::GetTextExtentPoint32W(dc, text, len, &extent);
            ::SelectObject(dc, old);
            ::ReleaseDC(w, dc);
            if (extent.cx + 1 <= at.width) {
                EXPECT_EQ(r.right - r.left, at.width);
            } else {
                EXPECT_GT(r.right - r.left, at.width) << "did not grow for its text";
            }
            const int edge = Pixels(d->RightEdge(c) + d->InClientArea(c).left - c.at.left, Dpi());
            EXPECT_LE(r.right, std::max<LONG>(at.left + at.width, edge)) << "reaches past its right edge";
            EXPECT_LE(extent.cx, r.right - r.left) << "cut off";
        }
    }
}

// Both windows moved to a screen of this dpi, as the system tells them.
void MoveToDpi(HWND window, int dpi) {
    // The suggested rectangle is simply the current one, so any new size comes from the window's
    // own reckoning with the dpi. The message is sent, so the controls and fonts are already
    // changed on return.
    RECT suggested{};
    ::GetWindowRect(window, &suggested);
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// The control's window keeps ownership of the font. Ask again after a dpi change, because the
// sizes then differ and an earlier handle may be stale.
HFONT FontOf(HWND w) { return reinterpret_cast<HFONT>(::SendMessageW(w, WM_GETFONT, 0, 0)); }

// Measured in each label's own font: the widest captions the refresh writes, and About's
// texts, fit their labels at the screen's dpi and at 120, 144 and 192.
TEST_F(Win32Program, LongestTextsFitTheirLabelsAtEveryDpi) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    for (int dpi : {0, 120, 144, 192}) {
        if (dpi) {
            MoveToDpi(Main(), dpi);
            MoveToDpi(About(), dpi);
        }
        for (const auto& [w, row] : Labels()) {
            SCOPED_TRACE(testing::Message() << "dpi " << dpi << ", control " << row->name);
            const std::wstring text = Widen(row->widestText ? row->widestText : row->text);
            RECT r{};
            ::GetClientRect(w, &r);
            HDC dc = ::GetDC(w);
            HGDIOBJ old = ::SelectObject(dc, FontOf(w));
            SIZE extent{};
            ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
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
    for (int dpi : {0, 120, 144, 192}) {
        if (dpi) {
            MoveToDpi(Main(), dpi);
            MoveToDpi(About(), dpi);
        }
        for (const auto& [w, row] : Labels()) {
            if (row->font != design::Font::bold) continue;
            SCOPED_TRACE(testing::Message() << "dpi " << dpi << ", control " << row->name);
            const std::wstring text = Widen(row->widestText ? row->widestText : row->text);
            // The same window's regular font.
            HFONT regular = nullptr;
            for (const auto& [other, otherRow] : Labels())
                if (::GetParent(other) == ::GetParent(w) && otherRow->font == design::Font::regular) regular = FontOf(other);
            const int heavy = InkOf(FontOf(w), text.c_str()), light = InkOf(regular, text.c_str());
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
    // The whole frame is measured, not the client area, since a caption above the screen's edge
    // could not be grabbed.
    RECT framed{};
    ::GetWindowRect(window, &framed);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The nearest monitor is taken, so a window lying completely off the screen still gets a work
    // area to be judged against. A failure here leaves this helper, not the test that called it.
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    POINT client{0, 0};
    ::ClientToScreen(window, &client);
    const testing::Message where = testing::Message()
        << name << " framed at " << framed.left << "," << framed.top << " to " << framed.right << ","
        << framed.bottom << " (client area at " << client.x << "," << client.y << ") on a work area to "
        << work.right << "," << work.bottom << " at " << Dpi() << " dpi";
    // Touching an edge is allowed: right and bottom are exclusive, so a window that ends at
    // work.right is still whole.
    EXPECT_TRUE(framed.left >= work.left && framed.top >= work.top && framed.right <= work.right &&
                framed.bottom <= work.bottom) << where;
    // Printed on success as well, so the log of each run shows where the windows stood.
    std::printf("%s\n", where.GetString().c_str());
}

// However dense and small the screen, both windows come up whole on it, and come back whole
// when the display changes under them.
TEST_F(Win32Program, BothWindowsLieWholeOnTheScreen) {
    ExpectWhole(Main(), "main");
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    ExpectWhole(About(), "About");
    // Each window is shown first, as one hides the other. It is then pushed to 5000,4000, past the
    // edges of an ordinary screen, and told of a display change; the message is sent, so the
    // window has answered before it is measured.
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
    // The pixels come from the screen, so messages still waiting are dispatched first. Otherwise
    // the copy could hold the window as it was before it was shown or recoloured.
    for (MSG m; ::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) ::DispatchMessageW(&m);
    ::UpdateWindow(::GetAncestor(control, GA_ROOT));
    RECT r{};
    ::GetClientRect(control, &r);
    HDC screen = ::GetDC(control);
    // One copy takes all the pixels at a single moment, and the loops below read them from memory.
    HDC copy = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = ::SelectObject(copy, bitmap);
    ::BitBlt(copy, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    // 1 is the lowest ratio there is, that of a colour with itself. It is also the answer for a
    // control of 8 px or less in either direction, where the loops find nothing.
    double best = 1;
    for (int y = 4; y < r.bottom - 4; ++y) {  // inside a focus rectangle
        // Counted row by row, so a face whose shade changes from top to bottom still gives each
        // row its own background.
        std::map<Rgb, int> counts;
        for (int x = 4; x < r.right - 4; ++x) ++counts[ToRgb(::GetPixel(copy, x, y))];
        Rgb background = 0;
        int most = 0;
        // The commonest colour is taken for the background: in a row of 60 black, 10 white and a
        // few grey pixels that is black. On a tie the colour that sorts first stays.
        for (const auto& [colour, n] : counts)
            if (n > most) most = n, background = colour;
        // The best ratio counts, not an average, because smoothed edges of letters blend into the
        // background and would drag a readable text down. White on black gives 21.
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
    // About as it is up; then the main window, hidden while the colours changed, as OK brings it back.
    for (const design::Window* d : {&design::kForm2, &design::kForm1}) {
        const bool about = d == &design::kForm2;
        if (!about) Click(AboutControl("GoldButton1"));
        for (const design::Control& c : *d) {
            if (c.kind != design::Kind::label && c.kind != design::Kind::button) continue;
            SCOPED_TRACE(c.name);
            EXPECT_GE(TextContrast(about ? AboutControl(c.name) : Control(c.name)), 4.5);
        }
    }
    ::SetSysColors(4, which, before);
}

TEST_F(Win32Program, TextsFontsAndColoursAreTheDesignedOnes) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    // Each control shows its text in its weight, at 8.25 pt in Cyrillic.
    for (const design::Window* d : {&design::kForm1, &design::kForm2}) {
        for (const design::Control& c : *d) {
            if (!c.text && c.kind != design::Kind::label) continue;
            SCOPED_TRACE(testing::Message() << d->name << "/" << c.name);
            HWND w = d == &design::kForm1 ? Control(c.name) : AboutControl(c.name);
            if (c.text && !c.figure) {  // a figure's the refresh has written
                EXPECT_EQ(Text(w), c.text);
            }
            LOGFONTW lf{};
            ASSERT_NE(::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(w, WM_GETFONT, 0, 0)), sizeof lf, &lf), 0);
            EXPECT_EQ(lf.lfWeight, c.font == design::Font::bold ? FW_BOLD : FW_NORMAL);
            EXPECT_EQ(lf.lfCharSet, design::kFontCharset);
            EXPECT_EQ(lf.lfHeight, -::MulDiv(design::kFontPointsX100, Dpi(), 7200));
        }
    }

    // The figures' labels on their ground, opaque, in the button-text colour.
    for (const design::Control& c : design::kForm1) {
        if (!c.background) continue;
        SCOPED_TRACE(c.name);
        HDC dc = ::CreateCompatibleDC(nullptr);
        const auto brush = reinterpret_cast<HBRUSH>(
            ::SendMessageW(Main(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Control(c.name))));
        LOGBRUSH lb{};
        ASSERT_NE(::GetObjectW(brush, sizeof lb, &lb), 0);
        EXPECT_EQ(lb.lbColor, ToColorRef(*c.background));
        EXPECT_EQ(::GetBkColor(dc), ToColorRef(*c.background));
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

    // Low on the slider, over the ticks under the thumb, a click pages it all the same.
    RECT client{};
    ::GetClientRect(Control("sl"), &client);
    const long paged = SliderPos();
    const POINT low{groove.right - 2, client.bottom - 2};
    Mouse(WM_LBUTTONDOWN, low);
    Mouse(WM_LBUTTONUP, low);
    EXPECT_GT(SliderPos(), paged);
    EXPECT_EQ(Caption("L4"), Amount(SliderPos()));
}

TEST_F(Win32Program, ReleaseAwayFromTheSliderIsNoClick) {
    POINT at = Thumb();
    Mouse(WM_LBUTTONDOWN, at);
    at.x += 30;
    // Above the client area, so the release falls outside the slider although the press was on its
    // thumb.
    at.y = -40;  // dragged up and off the slider
    Mouse(WM_MOUSEMOVE, at);
    Mouse(WM_LBUTTONUP, at);
    // The thumb may have moved with the drag; what must not change is the caption, which is
    // written on a click.
    EXPECT_EQ(Caption("L4"), Amount(64000));
    // A release over it whose press was elsewhere is none either.
    Mouse(WM_LBUTTONUP, Thumb());
    // The release before has ended the earlier press, so this one must not be paired with it.
    EXPECT_EQ(Caption("L4"), Amount(64000));
}

TEST_F(Win32Program, KeyboardMoveReachesL4AtTheTickAndCleanReadsIt) {
    ::SendMessageW(Control("sl"), TBM_SETPOS, TRUE, 1000);
    ::SetFocus(Control("sl"));
    ::SendMessageW(Control("sl"), WM_KEYDOWN, VK_RIGHT, 0);
    ::SendMessageW(Control("sl"), WM_KEYUP, VK_RIGHT, 0);
    const long moved = SliderPos();
    // How far one arrow key goes is left open; the position is read back and used from here on.
    EXPECT_GT(moved, 1000);
    // A move by keyboard is no click, so the caption lags behind the slider until the next tick.
    EXPECT_EQ(Caption("L4"), Amount(64000));
    Tick();
    EXPECT_EQ(Caption("L4"), Amount(moved));

    Click(Control("Command1"));
    ASSERT_EQ(blocks.Takes().size(), 2u);
    // The first request follows from the slider alone, amount * 1212 + 1: a position of 1001 would
    // ask for 1001 * 1212 + 1 = 1213213 bytes.
    EXPECT_EQ(blocks.Takes()[0].size, static_cast<std::size_t>(moved) * 1212 + 1);
    // Cleaning leaves the slider where it was.
    EXPECT_EQ(SliderPos(), moved);
}

TEST_F(Win32Program, TickRefreshesTheFigures) {
    memory.load = 80;
    memory.avail = 107266048;  // 104,752 KB
    Tick();
    // One refresh from the start and one from the tick. The real timer adds none, because no
    // messages are fetched in this test.
    EXPECT_EQ(memory.calls, 2);
    // 523760 - 104752 = 419008.
    EXPECT_EQ(Caption("L1"), "Использовано: 419008 Кб. (   80%).");
    EXPECT_EQ(Caption("L2"), "Свободно:   104 752 Кб. ( 20% ).");
    EXPECT_EQ(::SendMessageW(Control("prbar"), PBM_GETPOS, 0, 0), 80);
    EXPECT_EQ(::SendMessageW(Control("prbar2"), PBM_GETPOS, 0, 0), 20);
}

TEST_F(Win32Program, Timer1TicksOnItsOwnWhileTheMainWindowIsHidden) {
    Click(Control("Command2"));
    ASSERT_FALSE(::IsWindowVisible(Main()));
    memory.avail = 107266048;
    // Compared with a count taken after About has opened, so a refresh made on the way there could
    // not pass for a tick.
    const int before = memory.calls;
    // The message loop's work, until Timer1 has come round or long after it should have.
    const DWORD deadline = ::GetTickCount() + 5000;
    MSG msg;
    // A timer message is handed out only when the queue is asked for one, so the loop has to pump.
    // The wait inside ends after 50 ms at the latest, so the deadline is looked at often.
    while (memory.calls == before && ::GetTickCount() < deadline) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    EXPECT_GT(memory.calls, before);
    // `load` was left at 62, so the percentage stays 38 while the amount changes.
    EXPECT_EQ(Caption("L2"), "Свободно:   104 752 Кб. ( 38% ).");
    EXPECT_FALSE(::IsWindowVisible(Main()));
}

// Kept outside the fixture, as a plain callback function has no object to write into.
std::vector<std::pair<UINT_PTR, UINT>> timersSet;
decltype(&::SetTimer) systemSetTimer = nullptr;
// Records the request and passes it on, so the program still gets a working timer. It calls the
// saved address, because ::SetTimer here would go through the swapped slot and come straight back.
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
    EXPECT_EQ(timersSet, (std::vector<std::pair<UINT_PTR, UINT>>{{Form1::kTimer1, design::kRefreshMs}}));
}

TEST_F(Win32Program, CleanTakesTheBlockAndBeepsByClickAndBySpace) {
    ::SendMessageW(Control("sl"), TBM_SETPOS, TRUE, 250);
    Click(Control("Command1"));
    ASSERT_EQ(blocks.Takes().size(), 2u);
    // 250 * 1212 + 1 = 303001.
    EXPECT_EQ(blocks.Takes()[0].size, 303001u);
    // After the clean the program holds a block of one byte, so the large one is not kept.
    EXPECT_EQ(program->Logic().Block().Size(), std::optional<std::size_t>(1));
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_FALSE(process.ended);
    EXPECT_EQ(SliderPos(), 250);

    // The skinned button is a real push button: Space clicks it.
    ::SetFocus(Control("Command1"));
    ::SendMessageW(Control("Command1"), WM_KEYDOWN, VK_SPACE, 0);
    ::SendMessageW(Control("Command1"), WM_KEYUP, VK_SPACE, 0);
    // A button clicks when Space comes up, so it needs both messages above; the second beep shows
    // that the click arrived.
    EXPECT_EQ(sound.beeps, 2);
    EXPECT_TRUE(::IsWindowVisible(Main()));
}

TEST_F(Win32Program, AboutHidesTheMainWindowAndOkBringsItBack) {
    ::SendMessageW(Control("sl"), TBM_SETPOS, TRUE, 250);
    // The second round shows that About can be opened again after it was destroyed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Click(Control("Command2"));
        // Kept because About() is null after OK, and the old handle is needed to see that the
        // window is really gone.
        HWND about = About();
        ASSERT_NE(about, nullptr);
        EXPECT_FALSE(::IsWindowVisible(Main()));
        EXPECT_TRUE(::IsWindow(Main()));
        EXPECT_TRUE(::IsWindowVisible(about));
        EXPECT_EQ(::GetActiveWindow(), about);
        // The OK button has the focus from the start, so Space or Enter closes About at once.
        EXPECT_EQ(::GetFocus(), AboutControl("GoldButton1"));

        // Ticks go on into the hidden window.
        memory.avail = 107266048;
        Tick();
        EXPECT_EQ(Caption("L2"), "Свободно:   104 752 Кб. ( 38% ).");

        Click(AboutControl("GoldButton1"));
        EXPECT_TRUE(::IsWindowVisible(Main()));
        EXPECT_FALSE(::IsWindow(about));  // unloaded, not hidden
        EXPECT_EQ(About(), nullptr);
        // A second Load would have put the slider back to 64000.
        EXPECT_EQ(SliderPos(), 250);  // Load did not run again
        memory.avail = 201326592;
    }
    // Going to About and back twice cleans nothing and makes no sound.
    EXPECT_EQ(sound.beeps, 0);
    EXPECT_TRUE(blocks.Takes().empty());
}

// Each close as it comes to the window: the taskbar's Close (sent from outside), Alt+F4 as the
// message loop meets the key (the system turns it into SC_CLOSE, unless the class refuses it),
// and WM_CLOSE, as a window manager's close request ends.
TEST_F(Win32Program, ClosingTheAboutWindowAnyOtherWayActsAsOk) {
    const struct {
        const char* route;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        bool key;
    } routes[] = {{"WM_CLOSE", WM_CLOSE, 0, 0, false},
                  {"taskbar Close", WM_SYSCOMMAND, SC_CLOSE, 0, false},
                  {"Alt+F4", WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29), true}};  // repeat 1, Alt held
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        Click(Control("Command2"));
        HWND about = About();
        ASSERT_NE(about, nullptr);
        if (r.key) {
            MSG m{::GetFocus(), r.msg, r.wp, r.lp, 0, {}};
            ASSERT_EQ(::GetActiveWindow(), about);
            if (!program->PreTranslate(m)) ::DispatchMessageW(&m);
            MSG posted;
            while (::PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&posted);
        } else {
            ::SendMessageW(about, r.msg, r.wp, r.lp);
        }
        EXPECT_TRUE(::IsWindowVisible(Main()));
        EXPECT_FALSE(::IsWindow(about));
        EXPECT_EQ(About(), nullptr);
        if (About()) Click(AboutControl("GoldButton1"));
    }
}

// Windows activates another window when the active one is hidden: About is shown first, so
// that between the click and About taking the focus no other window, here one that stands
// behind the program as another program's would, comes to the front.
HWND activated[8];
int activations = 0;
LRESULT CALLBACK RecordActivation(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE && activations < 8) activated[activations++] = reinterpret_cast<HWND>(wp);
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(Win32Program, AboutIsTheOnlyWindowActivatedOnTheWayToIt) {
    HWND other = ::CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                   200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ::SetWindowPos(other, Main(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);  // just behind
    ::SetForegroundWindow(Main());
    ::SetFocus(Control("Command2"));
    ASSERT_EQ(::GetActiveWindow(), Main());
    activations = 0;
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, RecordActivation, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    Click(Control("Command2"));
    ::UnhookWindowsHookEx(hook);
    ASSERT_NE(About(), nullptr);
    EXPECT_EQ(std::vector<HWND>(activated, activated + activations), std::vector<HWND>{About()})
        << "other: " << other << ", main: " << Main();
    EXPECT_EQ(::GetActiveWindow(), About());
    EXPECT_FALSE(::IsWindowVisible(Main()));
    Click(AboutControl("GoldButton1"));
    ::DestroyWindow(other);
}

// A key as the message loop meets it, with the focus on `focus`.
void Key(Program& program, HWND focus, WPARAM key) {
    ::SetFocus(focus);
    // Both messages go to the window that had the focus at first, even when the key down has
    // closed it, as Escape does in About.
    for (UINT msg : {WM_KEYDOWN, WM_KEYUP}) {
        MSG m{focus, msg, key, 0, 0, {}};
        // The program gets each message first, as in its message loop; one it has handled must not
        // be dispatched as well, or the key would act twice.
        if (!program.PreTranslate(m)) ::DispatchMessageW(&m);
    }
}

TEST_F(Win32Program, EnterPressesTheFocusedButtonAndEscapeInAboutActsAsOk) {
    // Enter on the slider, or Escape, in the main window does nothing.
    Key(*program, Control("sl"), VK_RETURN);
    // The focus is on the button that opens About, so an Escape mistaken for a press would show in
    // the next check.
    Key(*program, Control("Command2"), VK_ESCAPE);
    EXPECT_EQ(About(), nullptr);
    EXPECT_EQ(blocks.Takes().size(), 0u);
    // Enter on О программе opens About; Enter on its OK, and Escape, each act as OK.
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        // About is opened again for each key, because each of them closes it.
        Key(*program, Control("Command2"), VK_RETURN);
        ASSERT_NE(About(), nullptr);
        EXPECT_FALSE(::IsWindowVisible(Main()));
        Key(*program, AboutControl("GoldButton1"), key);
        EXPECT_EQ(About(), nullptr);
        EXPECT_TRUE(::IsWindowVisible(Main()));
    }
    // Enter on Почистить cleans out.
    Key(*program, Control("Command1"), VK_RETURN);
    // There were no takes earlier in this test, so both come from this one press.
    EXPECT_EQ(blocks.Takes().size(), 2u);
}

TEST_F(Win32Program, ClickOnTheAuthorsNameDoesNothingButItHasItsTooltip) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    HWND label2 = AboutControl("Label2");
    ::SendMessageW(label2, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageW(label2, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    // About is still open and the main window still hidden, so the click neither closed the one
    // nor brought back the other.
    EXPECT_NE(About(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(Main()));

    HWND tip = program->AboutWindow()->Tooltip();
    ASSERT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    // The tooltip copies its text into this buffer and is told no length, so the buffer must be
    // larger than the text, which has 28 characters.
    wchar_t text[80] = {};
    TOOLINFOW tool{};
    // The control tells the structure's version by its size, so this is set before the message is
    // sent.
    tool.cbSize = sizeof tool;
    tool.lpszText = text;
    ASSERT_TRUE(::SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
    // The tool is registered by window handle, so its id is the label itself.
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
    for (const design::Control& line : design::kForm2) {
        if (line.kind != design::Kind::line) continue;
        SCOPED_TRACE(line.name);
        const ScreenBox at = LinePixels(line.at, Dpi());
        const int left = at.left, right = at.left + at.width - 1, y = at.top;
        EXPECT_EQ(::GetPixel(dc, left, y), ToColorRef(design::kLineColour));
        EXPECT_EQ(::GetPixel(dc, right, y), ToColorRef(design::kLineColour));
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
    // 100000 * 1212 + 1 = 121200001.
    EXPECT_EQ(blocks.Takes()[0].size, 121200001u);
    // The fake only notes the end, so the test goes on and can look at what happened before it.
    EXPECT_TRUE(process.ended);
    // The beep had sounded by the time the process was ended; after a real end it could not sound
    // at all.
    EXPECT_EQ(process.beepsAtEnd, 1);
    // Exit ends the process through its port, so the callback for a closed main window is not
    // called.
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
        // Closing ends the program, so each route needs a new one. The first round also replaces
        // the one from SetUp.
        ASSERT_TRUE(Start(program));
        HWND main = Main();
        ::SendMessageW(main, r.msg, r.wp, 0);
        EXPECT_FALSE(::IsWindow(main));
        // Exactly 1, although Start has just destroyed a program whose window was open in the
        // first round: destroying it does not count as closing.
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(sound.beeps, 0);
        EXPECT_TRUE(blocks.Takes().empty());
        EXPECT_FALSE(process.ended);
    }
}

TEST_F(Win32Program, FocusMovesInTabOrderAmongSliderAndButtons) {
    // The slider stands at both ends of the list, so the step from the last button back to it is
    // checked with the others.
    const char* const order[] = {"sl", "Command1", "Command2", "Command3", "sl"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(::GetNextDlgTabItem(Main(), Control(order[i]), FALSE), Control(order[i + 1])) << i;
    // Through the program's own keyboard handling, as the message loop runs it.
    ASSERT_EQ(::GetFocus(), Control("sl"));
    MSG tab{Control("sl"), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    // True means that the key has been used up and the message loop must not dispatch it.
    EXPECT_TRUE(program->PreTranslate(tab));
    EXPECT_EQ(::GetFocus(), Control("Command1"));
}

TEST_F(Win32Program, ScreenReadersHearNamesForBarsSliderAndButtons) {
    // The slider and the bars show no caption of their own, so a reader has nothing to say unless
    // a name is given to them.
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
        // An integer variant holding CHILDID_SELF asks about the control itself and not about one
        // of its parts.
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(acc->get_accName(self, &name), S_OK);
        // The name stays null when there is none, so that case is compared as an empty string. The
        // BSTR belongs to the caller and is freed next, which is allowed for null too.
        EXPECT_EQ(Utf8(name ? name : L""), n.name);
        ::SysFreeString(name);
        // Balances the reference that AccessibleObjectFromWindow handed over.
        acc->Release();
    }
}

TEST_F(Win32Program, ANewDpiScalesTheWindowItsControlsAndFonts) {
    RECT suggested{};
    ::GetWindowRect(Main(), &suggested);
    ::SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT client{};
    ::GetClientRect(Main(), &client);
    const ScreenBox designed = Pixels(design::kForm1.client, 144);
    EXPECT_EQ(client.right, designed.width);
    EXPECT_EQ(client.bottom, designed.height);
    // A framed control, at its frame's place plus its own.
    RECT button{};
    ::GetWindowRect(Control("Command3"), &button);
    ::MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&button), 2);
    const ScreenBox command3 = Designed(design::kForm1, *design::kForm1.Find("Command3"), 144);
    EXPECT_EQ(button.left, command3.left);
    EXPECT_EQ(button.top, command3.top);
    LOGFONTW lf{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(Control("L4"), WM_GETFONT, 0, 0)), sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -::MulDiv(design::kFontPointsX100, 144, 7200));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
}

// A control's pixels as drawn on the screen.
Picture Capture(HWND control) {
    for (MSG m; ::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) ::DispatchMessageW(&m);
    ::UpdateWindow(::GetAncestor(control, GA_ROOT));
    RECT r{};
    ::GetClientRect(control, &r);
    Picture shot{r.right, r.bottom, std::vector<Rgb>(static_cast<std::size_t>(r.right * r.bottom))};
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, r.right, -r.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = ::GetDC(control);
    HDC copy = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(copy, bitmap);
    ::BitBlt(copy, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* from = static_cast<const std::uint32_t*>(bits);
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) shot.pixels[i] = from[i] & 0xFFFFFF;
    ::SelectObject(copy, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(copy);
    ::ReleaseDC(control, screen);
    return shot;
}

// The box holding every pixel of the drawing that is not its white ground.
ScreenBox Inked(const Picture& p) {
    int left = p.width, top = p.height, right = -1, bottom = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ContrastRatio(p.At(x, y), 0xFFFFFF) > 1.1) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return {left, top, right - left + 1, bottom - top + 1};
}

// The logo fills Image1 at every dpi as it does at 96, where it is shown at its own size: the
// control, the picture it shows and the drawing seen on the screen all grow with the dpi.
TEST_F(Win32Program, LogoFillsImage1AtEveryDpi) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    const TwipsBox place = design::kForm2.Find("Image1")->at;
    const Picture design = LoadPicture(::GetModuleHandleW(nullptr), IDB_LOGO);
    ASSERT_EQ(design.width, Pixels(place.width, kDesignDpi));
    ASSERT_EQ(design.height, Pixels(place.height, kDesignDpi));
    const ScreenBox drawing = Inked(design);
    std::vector<Picture> drawn;
    for (int id : {IDB_LOGO, IDB_LOGO_150, IDB_LOGO_200}) drawn.push_back(LoadPicture(::GetModuleHandleW(nullptr), id));
    const auto nearScaled = [](int got, int designed, int dpi) {
        return std::abs(got - ::MulDiv(designed, dpi, 96)) <= 2;
    };
    for (int dpi : {Dpi(), 96, 120, 144, 168, 192}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        MoveToDpi(About(), dpi);
        HWND image = AboutControl("Image1");
        RECT r{};
        ::GetClientRect(image, &r);
        EXPECT_EQ(r.right, Pixels(place.width, dpi));
        EXPECT_EQ(r.bottom, Pixels(place.height, dpi));
        BITMAP shown{};
        const auto bitmap = reinterpret_cast<HBITMAP>(::SendMessageW(image, STM_GETIMAGE, IMAGE_BITMAP, 0));
        ASSERT_EQ(::GetObjectW(bitmap, sizeof shown, &shown), static_cast<int>(sizeof shown));
        EXPECT_EQ(shown.bmWidth, r.right);
        EXPECT_EQ(shown.bmHeight, r.bottom);
        const Picture seen = Capture(image);
        const ScreenBox inked = Inked(seen);
        std::printf("logo at %d dpi: Image1 %ldx%ld, picture %ldx%ld, drawing %d,%d %dx%d (at 96 dpi %d,%d %dx%d)\n",
                    dpi, r.right, r.bottom, shown.bmWidth, shown.bmHeight, inked.left, inked.top, inked.width,
                    inked.height, drawing.left, drawing.top, drawing.width, drawing.height);
        EXPECT_TRUE(nearScaled(inked.left, drawing.left, dpi) && nearScaled(inked.top, drawing.top, dpi) &&
                    nearScaled(inked.left + inked.width, drawing.left + drawing.width, dpi) &&
                    nearScaled(inked.top + inked.height, drawing.top + drawing.height, dpi))
            << "drawing seen at " << inked.left << "," << inked.top << " " << inked.width << "x" << inked.height;
        // Its white ground reaches the control's corners: nothing of the window shows inside it.
        EXPECT_EQ(seen.At(0, 0), 0xFFFFFFu);
        EXPECT_EQ(seen.At(seen.width - 1, seen.height - 1), 0xFFFFFFu);
        // Pixel for pixel the drawing made for that size (at 144 and 192 dpi), else the next
        // larger one scaled to it: not the small one stretched, which blurs the letters.
        const Picture expected = Fitted(drawn, seen.width, seen.height);
        const auto differ = std::inner_product(seen.pixels.begin(), seen.pixels.end(), expected.pixels.begin(), 0,
                                               std::plus<>(), std::not_equal_to<>());
        EXPECT_EQ(differ, 0);
    }
}

// Among a row's pixels from `from` to `to`, the one that stands out most from `ground`.
Rgb Farthest(const Picture& shot, int y, int from, int to, Rgb ground) {
    Rgb best = ground;
    for (int x = from; x < to; ++x)
        if (ContrastRatio(shot.At(x, y), ground) > ContrastRatio(best, ground)) best = shot.At(x, y);
    return best;
}

// The ticks seen under the slider's thumb, each a run of columns of its own, and how the
// faintest of them stands out from the ground.
int Ticks(HWND sl, double& faintest) {
    RECT thumb{};
    ::SendMessageW(sl, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const Picture slider = Capture(sl);
    // Inside the focus rectangle, which runs round the slider's edge.
    const int below = thumb.bottom, last = slider.height - 2;
    std::map<Rgb, int> seen;
    for (int y = below; y < last; ++y)
        for (int x = 1; x < slider.width - 1; ++x) ++seen[slider.At(x, y)];
    const Rgb ground =
        std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    int ticks = 0;
    faintest = 21;
    for (int x = 1, inTick = 0; x < slider.width - 1; ++x) {
        Rgb mark = ground;
        for (int y = below; y < last; ++y)
            if (ContrastRatio(slider.At(x, y), ground) > ContrastRatio(mark, ground)) mark = slider.At(x, y);
        const bool on = ContrastRatio(mark, ground) > 1.5;
        if (on) faintest = std::min(faintest, ContrastRatio(mark, ground));
        ticks += on && !inTick;
        inTick = on;
    }
    return ticks;
}

// The ticks stand a tenth of the range apart, as in the Linux program, on a machine of any size.
TEST_F(Win32Program, SliderShowsElevenTicksOnEveryMachine) {
    const struct {
        const char* what;
        std::uint32_t total;
    } machines[] = {{"60,000 KB: a range of 40,000", 61440000},
                    {"523,760 KB: 503,760", 536330240},
                    {"2 GiB and more, at the cap: 2,077,152", 2147483647}};
    for (const auto& m : machines) {
        SCOPED_TRACE(m.what);
        program.reset();
        memory.total = m.total;
        memory.avail = m.total / 2;
        ASSERT_TRUE(Start(program));
        double faintest = 0;
        EXPECT_EQ(::SendMessageW(Control("sl"), TBM_GETNUMTICS, 0, 0), 11);
        EXPECT_EQ(Ticks(Control("sl"), faintest), 11);
    }
}

// In the colour scheme the system is set to (the default, or a high-contrast one the test's
// Wine prefix carries), as drawn on the screen: every text of both windows reads at 4.5:1 or
// better, and every line, bar fill and tick stands out at 3:1 or better from what is around
// it. A bar the system draws plain (high contrast, no visual style) fills in the scheme's
// highlight colour, made to stand out where it would not.
TEST_F(Win32Program, EveryTextLineAndFillStandsOutInThisScheme) {
    const Rgb face = ToRgb(::GetSysColor(COLOR_BTNFACE)), highlight = ToRgb(::GetSysColor(COLOR_HIGHLIGHT));
    HIGHCONTRASTW hc{sizeof hc, 0, nullptr};
    ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0);
    std::printf("scheme: face %06X, button text %06X, highlight %06X, high contrast %s, visual style %s\n", face,
                ToRgb(::GetSysColor(COLOR_BTNTEXT)), highlight, hc.dwFlags & HCF_HIGHCONTRASTON ? "on" : "off",
                ::IsThemeActive() ? "on" : "off");
    const auto texts = [](const design::Window& d, auto handle) {
        for (const design::Control& c : d) {
            if (c.kind != design::Kind::label && c.kind != design::Kind::button) continue;
            SCOPED_TRACE(c.name);
            const double ratio = TextContrast(handle(c.name));
            std::printf("  %s text %.2f:1\n", c.name, ratio);
            EXPECT_GE(ratio, 4.5);
        }
    };
    texts(design::kForm1, [this](const char* name) { return Control(name); });

    // prbar shows 62 and prbar2 38: a tenth of each is filled, its last twentieth is not.
    const auto bars = [&](Rgb highlight) {
        for (const char* name : {"prbar", "prbar2"}) {
            SCOPED_TRACE(name);
            HWND bar = Control(name);
            const Picture shot = Capture(bar);
            const int middle = shot.height / 2;
            const Rgb track = shot.At(shot.width * 19 / 20, middle);
            const Rgb fill = Farthest(shot, middle, 2, shot.width / 10, track);
            std::printf("  %s fill %06X on %06X: %.2f:1%s\n", name, fill, track, ContrastRatio(fill, track),
                        ::GetWindowTheme(bar) ? " (visual style)" : " (plain)");
            EXPECT_GE(ContrastRatio(fill, track), 3);
            if ((hc.dwFlags & HCF_HIGHCONTRASTON) || !::GetWindowTheme(bar)) {
                EXPECT_EQ(::GetWindowTheme(bar), nullptr);
                EXPECT_EQ(fill, VisibleOn(track, highlight));
            }
        }
    };
    bars(highlight);
    if (!::GetWindowTheme(Control("prbar"))) {
        // A highlight that all but vanishes on the face, set while the window is open.
        SCOPED_TRACE("a highlight a tenth off the face");
        const Channels f = Unpack(face), h = Unpack(highlight);
        const auto tenth = [](int from, int to) { return (from * 9 + to) / 10; };
        const COLORREF faint = RGB(tenth(f.red, h.red), tenth(f.green, h.green), tenth(f.blue, h.blue));
        const int which = COLOR_HIGHLIGHT;
        ASSERT_TRUE(::SetSysColors(1, &which, &faint));
        bars(ToRgb(faint));
        const COLORREF before = ToColorRef(highlight);
        ::SetSysColors(1, &which, &before);
    }

    double faintest = 0;
    EXPECT_EQ(Ticks(Control("sl"), faintest), 11);
    std::printf("  sl ticks: the faintest %.2f:1\n", faintest);
    EXPECT_GE(faintest, 3);

    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    texts(design::kForm2, [this](const char* name) { return AboutControl(name); });
    const Picture about = Capture(About());
    for (const design::Control& line : design::kForm2) {
        if (line.kind != design::Kind::line) continue;
        SCOPED_TRACE(line.name);
        const ScreenBox at = LinePixels(line.at, Dpi());
        const int x = at.left + at.width / 2, y = at.top;
        const double ratio = ContrastRatio(about.At(x, y), about.At(x, y - 2));
        std::printf("  %s %06X on %06X: %.2f:1\n", line.name, about.At(x, y), about.At(x, y - 2), ratio);
        EXPECT_GE(ratio, 3);
    }
}

decltype(&::SystemParametersInfoW) systemParameters = nullptr;
BOOL WINAPI HighContrastOn(UINT action, UINT param, PVOID data, UINT flags) {
    const BOOL ok = systemParameters(action, param, data, flags);
    if (ok && action == SPI_GETHIGHCONTRAST) static_cast<HIGHCONTRASTW*>(data)->dwFlags |= HCF_HIGHCONTRASTON;
    return ok;
}

// High contrast turned on while the window is open, the visual style left as it is (Wine has
// no high contrast of its own: the system's answer is made to say it is on): the bars go plain,
// as Windows draws its own then, in the scheme's highlight colour on the window's face; turned
// off, they take the visual style again where there is one.
TEST_F(Win32Program, BarsGoPlainInTheHighlightColourUnderHighContrast) {
    const Rgb face = ToRgb(::GetSysColor(COLOR_BTNFACE)), highlight = ToRgb(::GetSysColor(COLOR_HIGHLIGHT));
    {
        test::ImportSwap swap("user32.dll", "SystemParametersInfoW", reinterpret_cast<void*>(&HighContrastOn));
        ASSERT_TRUE(swap.Found()) << "the test program imports no SystemParametersInfoW";
        systemParameters = reinterpret_cast<decltype(systemParameters)>(swap.Original());
        ::SendMessageW(Main(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
        for (const char* name : {"prbar", "prbar2"}) {
            SCOPED_TRACE(name);
            HWND bar = Control(name);
            EXPECT_EQ(::GetWindowTheme(bar), nullptr);
            const Picture shot = Capture(bar);
            const int middle = shot.height / 2;
            const Rgb track = shot.At(shot.width * 19 / 20, middle);
            EXPECT_EQ(track, face);
            EXPECT_EQ(Farthest(shot, middle, 2, shot.width / 10, track), VisibleOn(face, highlight));
        }
    }
    ::SendMessageW(Main(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_EQ(::GetWindowTheme(Control("prbar")) != nullptr, ::IsThemeActive() != FALSE);
}

// About may be closed (its close comes as OK) though it has no system menu, and carries an icon
// with nothing in it, where window systems that read a window's class (Wine's hints to the
// window manager) would otherwise put a stand-in.
TEST_F(Win32Program, AboutsClassAllowsCloseAndHasAnEmptyIcon) {
    Click(Control("Command2"));
    ASSERT_NE(About(), nullptr);
    EXPECT_FALSE(::GetWindowLongW(About(), GWL_STYLE) & WS_SYSMENU);
    EXPECT_FALSE(::GetClassLongW(About(), GCL_STYLE) & CS_NOCLOSE);
    for (int which : {GCLP_HICON, GCLP_HICONSM}) {
        SCOPED_TRACE(which == GCLP_HICON ? "icon" : "small icon");
        const auto icon = reinterpret_cast<HICON>(::GetClassLongPtrW(About(), which));
        ICONINFO ii{};
        ASSERT_TRUE(icon && ::GetIconInfo(icon, &ii));
        ASSERT_NE(ii.hbmColor, nullptr);  // in colour: a monochrome one is passed over for the stand-in
        BITMAP b{};
        ::GetObjectW(ii.hbmColor, sizeof b, &b);
        std::vector<std::uint32_t> colour(static_cast<std::size_t>(b.bmWidth * b.bmHeight));
        std::vector<std::uint32_t> mask(colour.size());
        BITMAPINFO info{};
        info.bmiHeader = {sizeof info.bmiHeader, b.bmWidth, -b.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        HDC dc = ::CreateCompatibleDC(nullptr);
        ::GetDIBits(dc, ii.hbmColor, 0, static_cast<UINT>(b.bmHeight), colour.data(), &info, DIB_RGB_COLORS);
        ::GetDIBits(dc, ii.hbmMask, 0, static_cast<UINT>(b.bmHeight), mask.data(), &info, DIB_RGB_COLORS);
        ::DeleteDC(dc);
        for (std::uint32_t px : colour) ASSERT_EQ(px, 0u);                  // no colour, no alpha
        for (std::uint32_t px : mask) ASSERT_EQ(px & 0xFFFFFF, 0xFFFFFFu);  // and the screen shows through
        ::DeleteObject(ii.hbmColor);
        ::DeleteObject(ii.hbmMask);
    }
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
