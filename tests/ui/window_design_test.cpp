#include "ui/window_design.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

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
        EXPECT_EQ(count(kForm1, [label](const Control& c) { return c.figure == label; }), 1);
    for (Bar bar : {Bar::prbar, Bar::prbar2})
        EXPECT_EQ(count(kForm1, [bar](const Control& c) { return c.bar == bar; }), 1);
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

// About's column of texts runs to the lines' right end; the date under the picture, to the
// window's margin short of OK; a figure label, to the margin short of Frame1.
TEST(WindowDesign, LabelsGrowToTheirRightEdge) {
    const struct {
        const Window& window;
        const char* label;
        int edge;
    } cases[] = {
        {kForm2, "Label3", 3240 + 2640},
        {kForm2, "Label1", 3240 + 2640},
        {kForm2, "Label7", 4800 - 120},
        {kForm1, "L4", 4320 - 120},
    };
    for (const auto& c : cases) EXPECT_EQ(c.window.RightEdge(*c.window.Find(c.label)), c.edge) << c.label;
}

}  // namespace
}  // namespace ozm::design
