#include "ui/window_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "ui/version.h"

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
            const TwipsBox at = window->InClientArea(c);
            EXPECT_TRUE(at.left >= 0 && at.top >= 0 && at.left + at.width <= window->client.width &&
                        at.top + at.height <= window->client.height)
                << "reaches out of the client area";
            if (c.kind == Kind::label) {
                EXPECT_NE(c.text, nullptr) << "a label with no text to show when made";
            }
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

// The windows and every control they are documented with, in twips, written out here once:
// the design must hold each of them so, and both toolkits' tests hold their widgets to the
// design. A row the design adds beside them is no failure here.
struct Documented {
    const char* name;
    const char* in;  // the frame it stands in; nullptr: the client area
    TwipsBox at;
    const char* text;  // nullptr: none of its own, or the implementer's choice
    Font font;
    int tabOrder;  // -1: none
};
constexpr Font R = Font::regular, B = Font::bold;
const Documented kForm1Documented[] = {
    {"L1", nullptr, {240, 240, 3975, 255}, "Использовано :", R, 0},
    {"prbar", nullptr, {240, 600, 4005, 255}, nullptr, R, 5},
    {"L2", nullptr, {240, 960, 3975, 255}, "Осталось:", R, 1},
    {"prbar2", nullptr, {240, 1320, 3975, 255}, nullptr, R, 10},
    {"L3", nullptr, {240, 1680, 3975, 255}, "Всего:", B, 2},
    {"sl", nullptr, {120, 2040, 2055, 375}, nullptr, R, 3},
    {"L4", nullptr, {2280, 2160, 1935, 255}, " 0", B, 4},
    {"Frame1", nullptr, {4320, 120, 1455, 2295}, "", R, 6},
    {"Command1", "Frame1", {120, 240, 1215, 375}, "Почистить", R, 7},
    {"Command2", "Frame1", {120, 720, 1215, 375}, "О программе", R, 8},
    {"Command3", "Frame1", {120, 1680, 1215, 375}, "Выход", R, 9},
};
const Documented kForm2Documented[] = {
    {"Image1", nullptr, {120, 120, 2970, 2280}, nullptr, R, -1},
    {"Label1", nullptr, {3240, 120, 1815, 255}, "Идея и разработка:", B, 1},
    {"Label2", nullptr, {3240, 480, 2055, 255}, nullptr, R, 2},
    {"Line1_0", nullptr, {3240, 840, 2640, 0}, nullptr, R, -1},
    {"Label4", nullptr, {3240, 960, 1095, 255}, "Мой e-mail:", B, 4},
    {"Label3", nullptr, {3240, 1320, 1215, 255}, nullptr, R, 3},
    {"Line1_1", nullptr, {3240, 1680, 2640, 0}, nullptr, R, -1},
    {"Label5", nullptr, {3240, 1800, 1695, 255}, "Сайт программы:", B, 5},
    {"Label6", nullptr, {3240, 2160, 1575, 255}, "<UnderConstruction>", R, 6},
    {"GoldButton1", nullptr, {4800, 2520, 1095, 375}, "OK", R, 0},
    {"Label7", nullptr, {120, 2760, 1455, 255}, "Январь 2003 год.", R, 7},
};

bool Same(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

TEST(WindowDesign, HoldsEveryDocumentedControl) {
    const struct {
        const Window& window;
        const char* caption;
        TwipsBox client;
        std::span<const Documented> controls;
    } windows[] = {
        {kForm1, "Ozmirel " OZM_VERSION_TEXT, {5475, 4935, 5865, 2520}, kForm1Documented},
        {kForm2, "О программе Ozmirel", {5550, 4680, 5985, 3045}, kForm2Documented},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window.name);
        EXPECT_STREQ(w.window.caption, w.caption);
        EXPECT_EQ(std::make_tuple(w.window.client.left, w.window.client.top, w.window.client.width, w.window.client.height),
                  std::make_tuple(w.client.left, w.client.top, w.client.width, w.client.height));
        const Control* previous = nullptr;  // in tab order
        for (const Documented& d : w.controls) {
            SCOPED_TRACE(d.name);
            const Control* c = w.window.Find(d.name);
            ASSERT_NE(c, nullptr) << "no row of that name";
            EXPECT_TRUE(Same(c->in, d.in)) << "stands in " << (c->in ? c->in : "the client area");
            EXPECT_EQ(std::make_tuple(c->at.left, c->at.top, c->at.width, c->at.height),
                      std::make_tuple(d.at.left, d.at.top, d.at.width, d.at.height));
            if (d.text) {
                EXPECT_STREQ(c->text, d.text);
            }
            EXPECT_EQ(c->font, d.font) << "bold where documented, else regular";
        }
        // The rows stand in tab order, so the focus and the screen readers' order follow them.
        for (int order = 0;; ++order) {
            const auto d = std::find_if(w.controls.begin(), w.controls.end(),
                                        [order](const Documented& x) { return x.tabOrder == order; });
            if (d == w.controls.end()) break;
            const Control* c = w.window.Find(d->name);
            ASSERT_NE(c, nullptr);
            if (previous) {
                EXPECT_LT(w.window.IndexOf(*previous), w.window.IndexOf(*c)) << d->name << " out of tab order";
            }
            previous = c;
        }
    }
    EXPECT_STREQ(kForm2.Find("Label2")->tooltip, "Нажми чтобы написать письмо.");
    for (const char* figure : {"L1", "L2", "L3", "L4"}) EXPECT_EQ(kForm1.Find(figure)->background, kFigureGrey) << figure;
    EXPECT_EQ(kFigureGrey, 0xC0C0C0u);
    EXPECT_EQ(kLineColour, 0x404040u);
    EXPECT_STREQ(kFontFace, "MS Sans Serif");
    EXPECT_EQ(kFontPointsX100, 825);
    EXPECT_EQ(kFontCharset, 204);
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
