#include "ui/main_controls.h"

#include <gtest/gtest.h>

#include <vector>

namespace ozm {
namespace {

// Widgets that keep what they were last shown and count the range changes.
struct ShownWidgets : FigureWidgets {
    bool ShowCaption(Label, const std::string& text) override {
        caption = text;
        return captionsTake;
    }
    void ShowSliderRange(std::int32_t mn, std::int32_t mx, std::int32_t ln, std::int32_t pg) override {
        min = mn, max = mx, line = ln, page = pg;
        ++ranges;
    }
    // Showing a value moves the thumb too, as on a real slider; a test that writes thumb alone
    // plays the user.
    void ShowSliderValue(std::int32_t v) override { thumb = value = v; }
    std::optional<std::int32_t> Thumb() override { return thumb; }
    void ShowBar(Bar bar, float v) override { bars[static_cast<int>(bar)] = v; }

    std::string caption;
    bool captionsTake = true;
    // -1 is a figure no test expects to be shown, so a field still holding it was never written.
    std::int32_t min = -1, max = -1, line = -1, page = -1, value = -1;
    std::optional<std::int32_t> thumb;
    int ranges = 0;
    float bars[2] = {-1, -1};
};

TEST(MainControls, ShowGivesTheWidgetsTheModelsAsCreated) {
    ShownWidgets w;
    MainControls controls(w);
    controls.Show();
    EXPECT_EQ(w.min, 0);
    EXPECT_EQ(w.max, 64000);
    EXPECT_EQ(w.line, 640);  // a hundredth of the range
    EXPECT_EQ(w.page, 6400);  // a tenth
    EXPECT_EQ(w.value, 0);
    EXPECT_EQ(w.bars[0], 0.0f);
    EXPECT_EQ(w.bars[1], 0.0f);
}

TEST(MainControls, RangeAndStepsAreShownOnlyWhenTheMaximumChanges) {
    ShownWidgets w;
    MainControls controls(w);
    controls.Show();
    // The value starts at the top of the range, so lowering the maximum to 40000 has to move it.
    ASSERT_TRUE(controls.SetSliderValue(64000));
    ASSERT_TRUE(controls.SetSliderMax(40000));
    EXPECT_EQ(w.max, 40000);
    EXPECT_EQ(w.value, 40000);  // pulled down with the maximum
    EXPECT_EQ(w.line, 400);
    EXPECT_EQ(w.page, 4000);
    const int ranges = w.ranges;
    // Setting the same maximum again succeeds but must not reach ShowSliderRange, so the count
    // stays.
    ASSERT_TRUE(controls.SetSliderMax(40000));
    EXPECT_EQ(w.ranges, ranges);
    // A hundredth of 50 is 0 in whole numbers, so the line step is raised to 1; a tenth is 5.
    ASSERT_TRUE(controls.SetSliderMax(50));
    EXPECT_EQ(w.line, 1);  // never a step of nothing
    EXPECT_EQ(w.page, 5);
    // A refused maximum leaves the earlier 50 in force.
    EXPECT_FALSE(controls.SetSliderMax(-1));
    EXPECT_EQ(controls.SliderMax(), 50);
}

TEST(MainControls, TheValueIsWhereTheUserLeftTheThumb) {
    ShownWidgets w;
    MainControls controls(w);
    controls.Show();
    w.thumb = 1234;  // moved by the mouse or the keyboard, nobody told
    EXPECT_EQ(controls.SliderValue(), 1234);
    // Only the widget knows of the 60000. If the new maximum brought back an older value, the
    // thumb would jump and the last check would fail.
    w.thumb = 60000;
    ASSERT_TRUE(controls.SetSliderMax(503760));
    EXPECT_EQ(controls.SliderValue(), 60000);  // raising the maximum keeps the thumb's value
}

TEST(MainControls, BarsRefuseValuesOutsideTheirRangeAndCaptionsPassTheWidgetsAnswer) {
    ShownWidgets w;
    MainControls controls(w);
    EXPECT_TRUE(controls.SetBarValue(Bar::prbar2, 62.0f));
    EXPECT_EQ(w.bars[1], 62.0f);
    // Just above the top of the range: the refusal must come before the widget is called, so bar 0
    // keeps its initial -1.
    EXPECT_FALSE(controls.SetBarValue(Bar::prbar, 100.5f));
    EXPECT_EQ(w.bars[0], -1.0f);  // not shown
    EXPECT_TRUE(controls.SetCaption(Label::L3, "Всего:"));
    EXPECT_EQ(w.caption, "Всего:");
    w.captionsTake = false;
    EXPECT_FALSE(controls.SetCaption(Label::L3, "x"));
}

}  // namespace
}  // namespace ozm
