/*
 * Owns the two windows and carries out what the shared logic asks of them: hide or show the main
 * one, show or unload About. Start registers both classes before it creates Form1, and the message
 * loop offers each message to PreTranslate before dispatching it.
 */
#include "program.h"

#include <commctrl.h>

namespace ozm::win32 {

Program::Program(HINSTANCE instance, PlatformPorts p, std::function<void()> onMainClosed)
    : instance_(instance),
      logic_({controls_, p, *this}),
      onMainClosed_(std::move(onMainClosed)) {}

Program::~Program() {
    // The windows go while the logic and controls they refer to still exist.
    form2_.reset();
    unloaded_.reset();
    form1_.reset();
}

bool Program::Start() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&icc);
    if (!Form1::Register(instance_) || !Form2::Register(instance_)) return false;
    form1_ = std::make_unique<Form1>(logic_, widgets_, controls_, [this] {
        if (onMainClosed_) onMainClosed_();
    });
    if (!form1_->Create(instance_)) return false;
    form1_->Show();
    return true;
}

bool Program::PreTranslate(MSG& msg) {
    HWND active = ::GetActiveWindow();
    // Main() and About() are null without their window, so a null `active` must be turned away
    // before it can match them.
    if (!active || (active != Main() && active != About())) return false;
    return ::IsDialogMessageW(active, &msg) != FALSE;
}

// Hidden, the main window keeps its place, its controls and Timer1.
void Program::HideMain() { ::ShowWindow(Main(), SW_HIDE); }

void Program::ShowMain() { form1_->Show(); }

void Program::ShowAbout() {
    unloaded_.reset();
    // An About window still up is only shown again; after UnloadAbout a new one is made.
    if (!form2_) {
        form2_ = std::make_unique<Form2>(logic_);
        if (!form2_->Create(instance_)) {
            form2_.reset();
            return;
        }
    }
    form2_->Show();
    // Painted now, before the main window leaves: hiding it may take Wine a while.
    ::RedrawWindow(About(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void Program::UnloadAbout() {
    if (!form2_) return;
    if (HWND about = form2_->Hwnd()) ::DestroyWindow(about);
    unloaded_ = std::move(form2_);
}

int RunMessageLoop(Program& program) {
    MSG msg{};
    BOOL got;
    while ((got = ::GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1) return 1;
        // IsDialogMessageW has already processed a message it took, so dispatching it too would
        // handle it twice.
        if (program.PreTranslate(msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace ozm::win32
