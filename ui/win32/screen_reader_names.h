#pragma once
// Names for screen readers, where a control shows no text of its own.
#include <string>

namespace ozm::win32::name {

inline const std::string kSlider = "Почистить, Кб";
inline const std::string kUsedBar = "Использовано, %";
inline const std::string kFreeBar = "Свободно, %";

}  // namespace ozm::win32::name
