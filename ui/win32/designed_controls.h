#pragma once
// A window's controls built from its design, each kind the same way in either window. A
// control's id is its row's place among the rows, past kFirstId; its background, its tab stop
// and its screen reader's name come from its row too.
#include <windows.h>

#include <functional>
#include <map>
#include <vector>

#include "accessible.h"
#include "fonts.h"
#include "ui/desktop_rules.h"
#include "ui/picture.h"
#include "ui/window_design.h"

namespace ozm::win32 {

COLORREF ToColorRef(Rgb colour);
Rgb ToRgb(COLORREF colour);
// A bitmap resource's pixels; an empty picture where it cannot be read.
Picture LoadPicture(HINSTANCE instance, int id);

class DesignedControls {
public:
    // Past IDOK and IDCANCEL: Enter and Escape, which the dialog keyboard turns into those ids,
    // are bound to nothing.
    static constexpr int kFirstId = 100;

    DesignedControls(const design::Window& d, std::function<void(design::Command)> onCommand)
        : d_(d), onCommand_(std::move(onCommand)) {}
    ~DesignedControls();
    DesignedControls(const DesignedControls&) = delete;
    DesignedControls& operator=(const DesignedControls&) = delete;

    // Makes every row's control in `window` and lays them out at `dpi`.
    void Create(HWND window, int dpi);
    // Places, sizes and fonts at a new dpi; the logo drawn to fill its place there.
    void Layout(int dpi);
    // The colours of the scheme now in force: the bars in the scheme's highlight colour where
    // the system draws them plain (high contrast, no visual style), made to stand out.
    void ShowScheme();
    // Before the window goes.
    void Destroy();

    int IdOf(const design::Control& c) const { return kFirstId + static_cast<int>(d_.IndexOf(c)); }
    HWND Handle(const design::Control& c) const { return ::GetDlgItem(window_, IdOf(c)); }
    HWND Handle(const char* name) const;
    // The row of the control with that id; nullptr for none of them.
    const design::Control* RowOf(int id) const;
    // The first control that takes the focus.
    HWND First() const;
    HWND Tooltip() const { return tooltip_; }

    // The messages every designed window answers alike: colours, lines, the skinned buttons
    // and their commands. True where `msg` was one of them.
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

private:
    HWND Make(const design::Control& c, HINSTANCE instance);
    void AddTooltip(HWND label, const char* text, HINSTANCE instance);
    HBRUSH OnCtlColorStatic(HDC dc, HWND control);
    void PaintLines(HDC dc) const;
    void PaintTicks(HDC dc, HWND slider) const;
    void ShowLogo(HWND picture, const ScreenBox& place);

    const design::Window& d_;
    std::function<void(design::Command)> onCommand_;
    HWND window_ = nullptr;
    int dpi_ = 96;
    WindowFonts fonts_;
    std::map<Rgb, HBRUSH> brushes_;
    std::vector<Picture> drawnLogo_;
    HBITMAP logo_ = nullptr;
    HWND tooltip_ = nullptr;
    AccessibleNames names_;
};

}  // namespace ozm::win32
