#include "ui/window_design.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "tests/support/names.h"

namespace ozm::design {
namespace {

// What each toolkit counts on when it walks the rows; a row that breaks it fails here.
TEST(WindowDesign, EveryRowCanBeBuilt) {
    for (const Window* window : {&kForm1, &kForm2}) {
        std::set<std::string_view> names, frames;
        for (const Control& c : *window) {
            SCOPED_TRACE(std::string(window->name) + " " + c.name);
            EXPECT_TRUE(names.insert(c.name).second) << "a second row of that name";
            if (c.in) {
                EXPECT_TRUE(frames.count(c.in)) << "stands in no frame made before it";
            }
            if (c.kind == Kind::frame) frames.insert(c.name);
            EXPECT_EQ(c.bar.has_value(), c.kind == Kind::bar) << "each bar shows one figure";
            EXPECT_EQ(c.command != Command::none, c.kind == Kind::button) << "each button gives one command";
            EXPECT_EQ(c.kind == Kind::line, c.at.height == 0) << "a line, and only a line, has no height";
            EXPECT_GT(c.at.width, 0);
            if (c.figure || c.background || c.tooltip) {
                EXPECT_EQ(c.kind, Kind::label) << "only a label shows a figure, a background or a tooltip";
            }
            if (c.spokenName) {
                EXPECT_EQ(c.text, nullptr) << "a control with a text is named by it";
            }
        }
    }
}

// The main window's logic writes each figure once into one control, and reads one slider; the
// About window has none of them.
TEST(WindowDesign, EachFigureHasOneControl) {
    const auto count = [](const Window& w, auto match) {
        int n = 0;
        for (const Control& c : w) n += match(c) ? 1 : 0;
        return n;
    };
    for (Label label : {Label::L1, Label::L2, Label::L3, Label::L4})
        EXPECT_EQ(count(kForm1, [label](const Control& c) { return c.figure == label; }), 1) << ozm::Name(label);
    for (Bar bar : {Bar::prbar, Bar::prbar2})
        EXPECT_EQ(count(kForm1, [bar](const Control& c) { return c.bar == bar; }), 1)
            << (bar == Bar::prbar ? "prbar" : "prbar2");
    EXPECT_EQ(count(kForm1, [](const Control& c) { return c.kind == Kind::slider; }), 1);
    EXPECT_EQ(count(kForm2, [](const Control& c) { return c.figure || c.bar || c.kind == Kind::slider; }), 0);
    EXPECT_EQ(count(kForm2, [](const Control& c) { return c.command == Command::ok; }), 1);
}

TEST(WindowDesign, AFramedControlStandsAtItsFramesPlacePlusItsOwn) {
    const TwipsBox at = kForm1.InClientArea(*kForm1.Find("Command3"));
    EXPECT_EQ(at.left, 4320 + 120);
    EXPECT_EQ(at.top, 120 + 1680);
    EXPECT_EQ(kForm1.InClientArea(*kForm1.Find("L1")).left, 240);
}

// A label grows up to the nearest control to its right, less the window's margin (its leftmost
// control's left); else to the end of a line that spans its left; else to the window's margin.
TEST(WindowDesign, LabelsGrowToTheirRightEdge) {
    const Control rows[] = {
        {.name = "picture", .kind = Kind::picture, .at = {120, 120, 2000, 2000}},
        {.name = "column", .kind = Kind::label, .at = {3000, 120, 1000, 255}},
        {.name = "line", .kind = Kind::line, .at = {2900, 600, 2500, 0}},
        {.name = "date", .kind = Kind::label, .at = {120, 2700, 1000, 255}},
        {.name = "ok", .kind = Kind::button, .at = {4000, 2500, 1000, 375}, .command = Command::ok},
        {.name = "alone", .kind = Kind::label, .at = {5500, 3300, 300, 255}},
        {.name = "frame", .kind = Kind::frame, .at = {2000, 4000, 3000, 1000}},
        {.name = "framed", .kind = Kind::label, .at = {100, 100, 500, 255}, .in = "frame"},
        {.name = "beside", .kind = Kind::button, .at = {1500, 200, 500, 375}, .in = "frame",
         .command = Command::ok},
    };
    const Window w{"Fixture", "", {0, 0, 6000, 6000}, rows};
    const struct {
        const char* label;
        int edge;
    } cases[] = {
        {"column", 2900 + 2500},  // the line's end
        {"date", 4000 - 120},     // OK, less the margin
        {"alone", 6000 - 120},    // the window's margin
        {"framed", 1500 - 120},   // its neighbour in the same frame
    };
    for (const auto& c : cases) EXPECT_EQ(w.RightEdge(*w.Find(c.label)), c.edge) << c.label;
}

}  // namespace
}  // namespace ozm::design
