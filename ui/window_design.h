#pragma once
// Each window's design, once, for both toolkits: one row a control, which ui/qt and ui/win32
// walk to build their widgets, each kind the same way. Places and sizes in twips; the texts
// are shown exactly as written here.
#include <cstddef>
#include <optional>
#include <span>

#include "core/ports.h"
#include "ui/desktop_rules.h"

namespace ozm::design {

enum class Kind { label, bar, slider, frame, button, picture, line };
enum class Font { regular, bold };  // the face below, regular or bold

// The design's face: "MS Sans Serif" at 8.25 pt (825 hundredths), Cyrillic (character set 204).
inline constexpr char kFontFace[] = "MS Sans Serif";
constexpr int kFontPointsX100 = 825;
constexpr int kFontCharset = 204;

// Timer1's period, in milliseconds: how often the main window's figures are refreshed.
constexpr int kRefreshMs = 1000;

// What a button asks of the window logic.
enum class Command { none, clean, about, exit, ok };

// The fixed colours, as 0xRRGGBB.
constexpr Rgb kFigureGrey = 0xC0C0C0;  // behind the main window's figures
constexpr Rgb kLineColour = 0x404040;
// The skinned buttons' gold: light at the top, deep at the bottom (the other way round while
// pressed), inside a one-pixel edge.
constexpr Rgb kGoldLight = 0xFFE99A;
constexpr Rgb kGoldDeep = 0xC8921E;
constexpr Rgb kGoldEdge = 0x7A550A;

struct Control {
    const char* name;  // "L1", "Command2", "Line1_0"; unique within its window
    Kind kind;
    // Within `in`; a line runs from left,top across width.
    TwipsBox at;
    const char* in = nullptr;  // the frame it stands in; the client area where none
    const char* text = nullptr;
    Font font = Font::regular;
    const char* tooltip = nullptr;
    // For screen readers, where the control shows no text of its own.
    const char* spokenName = nullptr;
    // A label's background; the window's face where none.
    std::optional<Rgb> background = std::nullopt;
    // The figure the refresh writes into this label, or the bar that shows it.
    std::optional<Label> figure = std::nullopt;
    std::optional<Bar> bar = std::nullopt;
    Command command = Command::none;
    // For choosing a substitute font where the design's is missing: the widest text the label
    // must show whole (its own where none), and that text's width in pixels in the design's
    // face; 0 where the label is left out of the choice (it grows for its text instead).
    const char* widestText = nullptr;
    int designFaceWidth = 0;
};

// The slider and the buttons take the focus, in the order of their rows; nothing else does.
constexpr bool TakesFocus(Kind kind) { return kind == Kind::slider || kind == Kind::button; }

struct Window {
    const char* name;
    const char* caption;
    TwipsBox client;  // the client area's place on the screen and its size
    std::span<const Control> controls;

    auto begin() const { return controls.begin(); }
    auto end() const { return controls.end(); }
    std::size_t IndexOf(const Control& c) const { return static_cast<std::size_t>(&c - controls.data()); }
    // The control of that name, or the one showing that figure or bar; nullptr where there is none.
    const Control* Find(const char* controlName) const;
    const Control* Find(Label figure) const;
    const Control* Find(Bar bar) const;
    const Control* FindSlider() const;
    // Where a control stands in the client area: a framed one at its frame's place plus its own.
    TwipsBox InClientArea(const Control& c) const;
    // How far right a label may grow for a text wider than designed (a substitute font, a
    // longer address), in its container's twips: the nearest control to its right, less the
    // window's margin; else the end of a line above or below it; else the window's margin.
    int RightEdge(const Control& label) const;
};

// Form1, the main window, and Form2, the About window.
extern const Window kForm1;
extern const Window kForm2;

}  // namespace ozm::design
