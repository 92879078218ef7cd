#pragma once
// Each window's stored design, once, for both toolkits: plain data that ui/qt and ui/win32
// walk to build their widgets. Places and sizes in twips (15 to the pixel at 96 dpi); the
// texts are shown exactly as written here.
#include <cstddef>

namespace ozm::design {

enum class Kind { label, progressBar, slider, frame, button, picture, line };
enum class Font { none, regular, bold };  // "MS Sans Serif" 8.25 pt, Cyrillic

struct Twips {
    int left, top, width, height;
};

struct Control {
    const char* name;  // as the program's documents call it: "L1", "Command2", "Line1_0"
    Kind kind;
    const char* container;  // nullptr: the window's client area; else the frame's name
    Twips at;               // within the container; a line runs from left,top across width
    const char* text;       // caption when created; nullptr where the control shows none
    Font font;
    int tabOrder;           // -1: none
    const char* tooltip = nullptr;
};

struct Window {
    const char* name;
    const char* caption;
    Twips client;  // the client area's place on the screen and its size
    const Control* controls;
    std::size_t count;
    const Control* begin() const { return controls; }
    const Control* end() const { return controls + count; }
    // The control of that name; nullptr where there is none.
    const Control* Find(const char* controlName) const;
};

// Form1, the main window, and Form2, the About window.
extern const Window kForm1;
extern const Window kForm2;

// Line1's colour and the figures' labels' fixed background, as 0xRRGGBB.
constexpr unsigned kLineColour = 0x404040;
constexpr unsigned kLabelBack = 0xC0C0C0;

}  // namespace ozm::design
