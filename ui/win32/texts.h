#pragma once
// The windows' own texts, shown exactly as written here.
#include <string>

namespace ozm::win32::text {

inline const std::string kMainCaption = "Ozmirel 1.3beta";
inline const std::string kL1 = "Использовано :";
inline const std::string kL2 = "Осталось:";
inline const std::string kL3 = "Всего:";
inline const std::string kL4 = " 0";
inline const std::string kCommand1 = "Почистить";
inline const std::string kCommand2 = "О программе";
inline const std::string kCommand3 = "Выход";
// Names for screen readers, where the control shows no text of its own.
inline const std::string kSliderName = "Почистить, Кб";
inline const std::string kUsedBarName = "Использовано, %";
inline const std::string kFreeBarName = "Свободно, %";

inline const std::string kAboutCaption = "О программе Ozmirel";
inline const std::string kLabel1 = "Идея и разработка:";
inline const std::string kLabel2 = "Ozmirel project";
inline const std::string kLabel2Tip = "Нажми чтобы написать письмо.";
inline const std::string kLabel3 = "ozmirel@example.org";
inline const std::string kLabel4 = "Мой e-mail:";
inline const std::string kLabel5 = "Сайт программы:";
inline const std::string kLabel6 = "<UnderConstruction>";
inline const std::string kLabel7 = "Январь 2003 год.";
inline const std::string kOk = "OK";

}  // namespace ozm::win32::text
