/*
 * Keeps values within their ranges: the slider pulls a stray value to the nearest end, while the
 * bar refuses it and keeps the old one.
 */
#include "slider_model.h"

namespace ozm {

bool SliderModel::SetMax(std::int32_t max) {
    if (max < min_) return false;
    max_ = max;
    if (value_ > max_) value_ = max_;
    return true;
}

void SliderModel::SetValue(std::int32_t value) {
    if (value < min_) value = min_;
    if (value > max_) value = max_;
    value_ = value;
}

bool ProgressBarModel::SetValue(float value) {
    // Negated so that NaN, which fails both comparisons, is refused.
    if (!(value >= Min() && value <= Max())) return false;
    value_ = value;
    return true;
}

}  // namespace ozm
