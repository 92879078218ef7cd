#pragma once
#include <cstdint>

namespace ozm {

// What the program relies on from a slider: Value always within Min..Max.
// Lowering Max below Value pulls Value down; raising Max leaves it alone.
class SliderModel {
public:
    SliderModel(std::int32_t min, std::int32_t max) : min_(min), max_(max), value_(min) {}

    std::int32_t Min() const { return min_; }
    std::int32_t Max() const { return max_; }
    std::int32_t Value() const { return value_; }

    // A maximum below Min is refused.
    bool SetMax(std::int32_t max);
    // Kept within Min..Max, as the thumb can stand nowhere else.
    void SetValue(std::int32_t value);

private:
    std::int32_t min_;
    std::int32_t max_;
    std::int32_t value_;
};

// A bar over 0..100; a value outside the range (or not a number) is refused.
class ProgressBarModel {
public:
    float Min() const { return 0.0f; }
    float Max() const { return 100.0f; }
    float Value() const { return value_; }
    bool SetValue(float value);
    // The filled share of the bar's length, 0 to 1.
    float FilledShare() const { return (value_ - Min()) / (Max() - Min()); }

private:
    float value_ = 0.0f;
};

}  // namespace ozm
