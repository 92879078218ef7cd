#pragma once
// The windows' designed places in pixels at 96 dpi (15 twips to the pixel), texts and weights,
// written out from the design's own figures, not taken from the program's design rows, so that
// both toolkits' tests hold their real widgets against figures and texts of their own.

namespace ozm::test {

struct Place {
    const char* window;     // "Form1", "Form2"
    const char* name;       // the control, or the window itself for its client area on screen
    const char* container;  // the window, or Frame1 for the buttons in it
    int left, top, width, height;  // within the container
    // The text it shows as made; nullptr where the refresh writes it or it shows none.
    const char* text = nullptr;
    bool bold = false;
};

inline constexpr Place kWindows[] = {
    {"Form1", "Form1", nullptr, 365, 329, 391, 168},
    {"Form2", "Form2", nullptr, 370, 312, 399, 203, "О программе Ozmirel"},
};

inline constexpr Place kControls[] = {
    {"Form1", "L1", "Form1", 16, 16, 265, 17},
    {"Form1", "prbar", "Form1", 16, 40, 267, 17},
    {"Form1", "L2", "Form1", 16, 64, 265, 17},
    {"Form1", "prbar2", "Form1", 16, 88, 265, 17},
    {"Form1", "L3", "Form1", 16, 112, 265, 17, nullptr, true},
    {"Form1", "sl", "Form1", 8, 136, 137, 25},
    {"Form1", "L4", "Form1", 152, 144, 129, 17, nullptr, true},
    {"Form1", "Frame1", "Form1", 288, 8, 97, 153},
    {"Form1", "Command1", "Frame1", 8, 16, 81, 25, "Почистить"},
    {"Form1", "Command2", "Frame1", 8, 48, 81, 25, "О программе"},
    {"Form1", "Command3", "Frame1", 8, 112, 81, 25, "Выход"},
    {"Form2", "Image1", "Form2", 8, 8, 198, 152},
    {"Form2", "Label1", "Form2", 216, 8, 121, 17, "Идея и разработка:", true},
    {"Form2", "Label2", "Form2", 216, 32, 137, 17, "Ozmirel project"},
    {"Form2", "Label4", "Form2", 216, 64, 73, 17, "Мой e-mail:", true},
    {"Form2", "Label3", "Form2", 216, 88, 81, 17, "ozmirel@example.org"},
    {"Form2", "Label5", "Form2", 216, 120, 113, 17, "Сайт программы:", true},
    {"Form2", "Label6", "Form2", 216, 144, 105, 17, "<UnderConstruction>"},
    {"Form2", "GoldButton1", "Form2", 320, 168, 73, 25, "OK"},
    {"Form2", "Label7", "Form2", 8, 184, 97, 17, "Январь 2003 год."},
};

// The About window's lines, one pixel high, both end points included.
inline constexpr Place kLines[] = {
    {"Form2", "Line1_0", "Form2", 216, 56, 177, 1},
    {"Form2", "Line1_1", "Form2", 216, 112, 177, 1},
};

// Frame1's place in the main window, where its buttons' places start.
inline constexpr int kFrame1Left = 288, kFrame1Top = 8;

}  // namespace ozm::test
