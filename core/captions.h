#pragma once
#include <string>

#include "number_text.h"

namespace ozm::caption {

inline const std::string kUsedHead = "Использовано: ";
inline const std::string kTotalHead = "Всего: ";
inline const std::string kFreeHead = "Свободно: ";
inline const std::string kAmountHead = " Почистить: ";
inline const std::string kUnit = " Кб.";

// " Почистить: 64000": written by the refresh and by the slider's click.
inline std::string Amount(double value) { return kAmountHead + PlainText(value); }

}  // namespace ozm::caption
