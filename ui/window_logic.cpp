#include "window_logic.h"

#include "core/captions.h"
#include "core/refresh.h"

namespace ozm {

void WindowLogic::Load() {
    if (loaded_) return;
    // Set before the work, so a repeated or nested call returns at once.
    loaded_ = true;
    if (auto max = p_.controls.SliderMax()) p_.controls.SetSliderValue(*max);
    RefreshMemoryInfo(p_.controls, p_.platform.memory, p_.platform.numbers);
}

void WindowLogic::Tick() { RefreshMemoryInfo(p_.controls, p_.platform.memory, p_.platform.numbers); }

void WindowLogic::SliderClick() {
    // With no slider value, L4 keeps its old caption.
    if (auto value = p_.controls.SliderValue()) p_.controls.SetCaption(Label::L4, caption::Amount(*value));
}

void WindowLogic::CleanClicked() { cleanOut_.CleanCommand(); }

void WindowLogic::ExitClicked() { cleanOut_.ExitCommand(); }

// About first: hiding the main window while it is still the active one would hand the
// activation to some other program's window until About took it.
void WindowLogic::AboutClicked() {
    p_.windowSystem.ShowAbout();
    p_.windowSystem.HideMain();
}

void WindowLogic::Give(design::Command command) {
    switch (command) {
        case design::Command::none: break;
        case design::Command::clean: CleanClicked(); break;
        case design::Command::about: AboutClicked(); break;
        case design::Command::exit: ExitClicked(); break;
        case design::Command::ok: AboutOk(); break;
    }
}

void WindowLogic::AboutOk() {
    // Main is shown before About is unloaded, so the switch back does not pass through a state
    // with neither window.
    p_.windowSystem.ShowMain();
    p_.windowSystem.UnloadAbout();
}

}  // namespace ozm
