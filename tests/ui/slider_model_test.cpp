#include "ui/slider_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ozm {
namespace {

TEST(SliderModel, LoweringMaxPullsValueDownRaisingItDoesNot) {
    SliderModel sl(0, 64000);
    sl.SetValue(64000);
    EXPECT_TRUE(sl.SetMax(40000));
    EXPECT_EQ(sl.Value(), 40000);
    // The 64000 set at first is not remembered, so the wider range leaves the value at 40000.
    EXPECT_TRUE(sl.SetMax(503760));
    EXPECT_EQ(sl.Value(), 40000);
    EXPECT_TRUE(sl.SetMax(0));
    EXPECT_EQ(sl.Value(), 0);
}

TEST(SliderModel, ValueStaysWithinRange) {
    SliderModel sl(0, 100);
    EXPECT_EQ(sl.Value(), 0);  // a new thumb stands at the minimum, as a toolkit's slider's does
    sl.SetValue(100);
    EXPECT_EQ(sl.Value(), 100);
    sl.SetValue(250);
    EXPECT_EQ(sl.Value(), 100);
    sl.SetValue(-5);
    EXPECT_EQ(sl.Value(), 0);
    // A maximum below the minimum is refused and the range stays as it was.
    EXPECT_FALSE(sl.SetMax(-1));
    EXPECT_EQ(sl.Max(), 100);
}

TEST(ProgressBarModel, AcceptsOnlyValuesInItsRange) {
    ProgressBarModel bar;
    EXPECT_EQ(bar.Value(), 0);  // empty until a refresh fills it
    EXPECT_TRUE(bar.SetValue(62));
    EXPECT_FLOAT_EQ(bar.FilledShare(), 0.62f);
    for (float bad : {-1.0f, 100.5f, std::nanf("")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(bar.SetValue(bad));
        EXPECT_EQ(bar.Value(), 62);
    }
    EXPECT_TRUE(bar.SetValue(100));
    EXPECT_TRUE(bar.SetValue(0));
}

}  // namespace
}  // namespace ozm
