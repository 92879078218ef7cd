/*
 * Holds the two windows' designs as constant tables and answers questions about them. Each Window
 * is a view over its table, and the Find functions walk the rows in order, returning a pointer
 * into the table or null. InClientArea and RightEdge work out positions from the same rows, so
 * moving a control in a table also changes where its neighbours' text may reach.
 */
#include "window_design.h"

#include <algorithm>
#include <cstring>

#include "ui/version.h"

namespace ozm::design {
namespace {

using enum Kind;

// In tab order; a frame before what stands in it.
const Control kMain[] = {
    {.name = "L1",
     .kind = label,
     .at = {240, 240, 3975, 255},
     .text = "Использовано :",
     .background = kFigureGrey,
     .figure = Label::L1,
     .widestText = "Использовано: 2097151 Кб. (   100%).",
     .designFaceWidth = 188},
    {.name = "L2",
     .kind = label,
     .at = {240, 960, 3975, 255},
     .text = "Осталось:",
     .background = kFigureGrey,
     .figure = Label::L2,
     .widestText = "Свободно:  2 097 152 Кб. ( 99% ).",
     .designFaceWidth = 163},
    {.name = "L3",
     .kind = label,
     .at = {240, 1680, 3975, 255},
     .text = "Всего:",
     .font = Font::bold,
     .background = kFigureGrey,
     .figure = Label::L3,
     .widestText = "Всего:  2 097 152 Кб.",
     .designFaceWidth = 127},
    {.name = "sl", .kind = slider, .at = {120, 2040, 2055, 375}, .spokenName = "Почистить, Кб"},
    {.name = "L4",
     .kind = label,
     .at = {2280, 2160, 1935, 255},
     .text = " 0",
     .font = Font::bold,
     .background = kFigureGrey,
     .figure = Label::L4,
     .widestText = " Почистить: 2077152",
     .designFaceWidth = 123},
    {.name = "prbar", .kind = bar, .at = {240, 600, 4005, 255}, .spokenName = "Использовано, %", .bar = Bar::prbar},
    {.name = "Frame1", .kind = frame, .at = {4320, 120, 1455, 2295}, .text = ""},
    {.name = "Command1",
     .kind = button,
     .at = {120, 240, 1215, 375},
     .in = "Frame1",
     .text = "Почистить",
     .command = Command::clean},
    {.name = "Command2",
     .kind = button,
     .at = {120, 720, 1215, 375},
     .in = "Frame1",
     .text = "О программе",
     .command = Command::about},
    {.name = "Command3",
     .kind = button,
     .at = {120, 1680, 1215, 375},
     .in = "Frame1",
     .text = "Выход",
     .command = Command::exit},
    {.name = "prbar2", .kind = bar, .at = {240, 1320, 3975, 255}, .spokenName = "Свободно, %", .bar = Bar::prbar2},
};

// The order of the rows is the tab order, so GoldButton1 comes first although it stands at the
// bottom right. The lines have no height; RightEdge uses their right ends as a limit for labels.
const Control kAbout[] = {
    {.name = "GoldButton1", .kind = button, .at = {4800, 2520, 1095, 375}, .text = "OK", .command = Command::ok},
    {.name = "Label1",
     .kind = label,
     .at = {3240, 120, 1815, 255},
     .text = "Идея и разработка:",
     .font = Font::bold,
     .designFaceWidth = 118},
    {.name = "Label2",
     .kind = label,
     .at = {3240, 480, 2055, 255},
     .text = "Ozmirel project",
     .tooltip = "Нажми чтобы написать письмо.",
     .designFaceWidth = 69},
    {.name = "Label3", .kind = label, .at = {3240, 1320, 1215, 255}, .text = "ozmirel@example.org"},
    {.name = "Label4",
     .kind = label,
     .at = {3240, 960, 1095, 255},
     .text = "Мой e-mail:",
     .font = Font::bold,
     .designFaceWidth = 65},
    {.name = "Label5",
     .kind = label,
     .at = {3240, 1800, 1695, 255},
     .text = "Сайт программы:",
     .font = Font::bold,
     .designFaceWidth = 104},
    {.name = "Label6",
     .kind = label,
     .at = {3240, 2160, 1575, 255},
     .text = "<UnderConstruction>",
     .designFaceWidth = 100},
    {.name = "Label7", .kind = label, .at = {120, 2760, 1455, 255}, .text = "Январь 2003 год.", .designFaceWidth = 88},
    {.name = "Image1", .kind = picture, .at = {120, 120, 2970, 2280}},
    {.name = "Line1_0", .kind = line, .at = {3240, 840, 2640, 0}},
    {.name = "Line1_1", .kind = line, .at = {3240, 1680, 2640, 0}},
};

// The names are compared as text because equal literals need not share an address. Two controls
// without a frame match by their null pointers; a framed and an unframed one do not match.
bool SameContainer(const Control& a, const Control& b) {
    return a.in == b.in || (a.in && b.in && std::strcmp(a.in, b.in) == 0);
}

// The first match wins. The pointer leads into the static table, so it stays valid and the caller
// must not free it.
template <class Match>
const Control* FindIf(const Window& w, Match match) {
    const auto found = std::find_if(w.begin(), w.end(), match);
    return found == w.end() ? nullptr : &*found;
}

}  // namespace

const Control* Window::Find(const char* controlName) const {
    // Neither name may be null, as strcmp reads both.
    return FindIf(*this, [controlName](const Control& c) { return std::strcmp(c.name, controlName) == 0; });
}
const Control* Window::Find(Label figure) const {
    // An empty optional is unequal to every figure, so rows that show none are passed over.
    return FindIf(*this, [figure](const Control& c) { return c.figure == figure; });
}
const Control* Window::Find(Bar shown) const {
    return FindIf(*this, [shown](const Control& c) { return c.bar == shown; });
}
const Control* Window::FindSlider() const {
    // Null for Form2, which has no slider. Form1 dereferences the result while it is being
    // created, so its table must keep a slider row.
    return FindIf(*this, [](const Control& c) { return c.kind == Kind::slider; });
}

TwipsBox Window::InClientArea(const Control& c) const {
    TwipsBox at = c.at;
    // Adds up the origins of the enclosing frames and leaves the size alone. Command1 at 120, 240
    // inside Frame1 at 4320, 120 comes out at 4440, 360. An unknown frame name ends the walk, but
    // frames must not enclose one another in a circle, or it would not end.
    for (const Control* frame = c.in ? Find(c.in) : nullptr; frame; frame = frame->in ? Find(frame->in) : nullptr) {
        at.left += frame->at.left;
        at.top += frame->at.top;
    }
    return at;
}

int Window::RightEdge(const Control& label) const {
    // The margin is the smallest left edge among the unframed controls, 120 in both windows.
    // Framed ones are skipped because their left is measured from the frame.
    int margin = client.width;
    for (const Control& c : *this)
        if (!c.in) margin = std::min(margin, c.at.left);
    const int top = label.at.top, bottom = label.at.top + label.at.height;
    // Optionals tell "none found" apart from an edge at 0.
    std::optional<int> neighbour, lineEnd;
    for (const Control& c : *this) {
        if (&c == &label || !SameContainer(c, label)) continue;
        if (c.kind == Kind::line) {
            // A line counts when the label's left edge falls within its span, at whatever height
            // the line stands. Of several lines the one reaching furthest right is taken.
            if (c.at.left <= label.at.left && label.at.left <= c.at.left + c.at.width)
                lineEnd = std::max(lineEnd.value_or(0), c.at.left + c.at.width);
        } else if (c.at.left > label.at.left && c.at.top < bottom && top < c.at.top + c.at.height) {
            // Only a control that starts further right and shares some height with the label is in
            // its way; touching edges do not count. The nearest one wins.
            neighbour = std::min(neighbour.value_or(c.at.left), c.at.left);
        }
    }
    // A neighbour outranks a line. L1 meets Frame1 at 4320 and may reach 4200; Label7 meets
    // GoldButton1 at 4800 and may reach 4680. Label3 has no neighbour, so it may reach 5880, where
    // the lines end (3240 + 2640).
    if (neighbour) return *neighbour - margin;
    if (lineEnd) return *lineEnd;
    return client.width - margin;
}

// The box is left, top, width and height in twips, 1440 to the inch, so 15 to a pixel at 96 dpi:
// Form1's client area is 391 by 168 pixels there. OZM_VERSION_TEXT must be a string literal, since
// it is joined to the caption by the compiler.
const Window kForm1 = {"Form1", "Ozmirel " OZM_VERSION_TEXT, {5475, 4935, 5865, 2520}, kMain};
// By the same measure this client area is 399 by 203 pixels.
const Window kForm2 = {"Form2", "О программе Ozmirel", {5550, 4680, 5985, 3045}, kAbout};

}  // namespace ozm::design
