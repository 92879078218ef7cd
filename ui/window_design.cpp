#include "window_design.h"

#include <cstring>

#include "ui/version.h"

namespace ozm::design {
namespace {

using K = Kind;
using F = Font;

// In tab order, as the design numbers it.
const Control kMain[] = {
    {"L1", K::label, nullptr, {240, 240, 3975, 255}, "Использовано :", F::regular, 0},
    {"L2", K::label, nullptr, {240, 960, 3975, 255}, "Осталось:", F::regular, 1},
    {"L3", K::label, nullptr, {240, 1680, 3975, 255}, "Всего:", F::bold, 2},
    {"sl", K::slider, nullptr, {120, 2040, 2055, 375}, nullptr, F::none, 3},
    {"L4", K::label, nullptr, {2280, 2160, 1935, 255}, " 0", F::bold, 4},
    {"prbar", K::progressBar, nullptr, {240, 600, 4005, 255}, nullptr, F::none, 5},
    {"Frame1", K::frame, nullptr, {4320, 120, 1455, 2295}, "", F::regular, 6},
    {"Command1", K::button, "Frame1", {120, 240, 1215, 375}, "Почистить", F::regular, 7},
    {"Command2", K::button, "Frame1", {120, 720, 1215, 375}, "О программе", F::regular, 8},
    {"Command3", K::button, "Frame1", {120, 1680, 1215, 375}, "Выход", F::regular, 9},
    {"prbar2", K::progressBar, nullptr, {240, 1320, 3975, 255}, nullptr, F::none, 10},
};

const Control kAbout[] = {
    {"GoldButton1", K::button, nullptr, {4800, 2520, 1095, 375}, "OK", F::regular, 0},
    {"Label1", K::label, nullptr, {3240, 120, 1815, 255}, "Идея и разработка:", F::bold, 1},
    {"Label2", K::label, nullptr, {3240, 480, 2055, 255}, "Ozmirel project", F::regular, 2,
     "Нажми чтобы написать письмо."},
    {"Label3", K::label, nullptr, {3240, 1320, 1215, 255}, "ozmirel@example.org", F::regular, 3},
    {"Label4", K::label, nullptr, {3240, 960, 1095, 255}, "Мой e-mail:", F::bold, 4},
    {"Label5", K::label, nullptr, {3240, 1800, 1695, 255}, "Сайт программы:", F::bold, 5},
    {"Label6", K::label, nullptr, {3240, 2160, 1575, 255}, "<UnderConstruction>", F::regular, 6},
    {"Label7", K::label, nullptr, {120, 2760, 1455, 255}, "Январь 2003 год.", F::regular, 7},
    {"Image1", K::picture, nullptr, {120, 120, 2970, 2280}, nullptr, F::none, -1},
    {"Line1_0", K::line, nullptr, {3240, 840, 2640, 0}, nullptr, F::none, -1},
    {"Line1_1", K::line, nullptr, {3240, 1680, 2640, 0}, nullptr, F::none, -1},
};

}  // namespace

const Control* Window::Find(const char* controlName) const {
    for (const Control& c : *this)
        if (std::strcmp(c.name, controlName) == 0) return &c;
    return nullptr;
}

const Window kForm1 = {"Form1", "Ozmirel " OZM_VERSION_TEXT, {5475, 4935, 5865, 2520}, kMain,
                       sizeof kMain / sizeof kMain[0]};
const Window kForm2 = {"Form2", "О программе Ozmirel", {5550, 4680, 5985, 3045}, kAbout,
                       sizeof kAbout / sizeof kAbout[0]};

}  // namespace ozm::design
