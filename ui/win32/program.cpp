#include "program.h"

#include <commctrl.h>

namespace ozm::win32 {

Program::Program(HINSTANCE instance, PlatformPorts p, std::function<void()> onMainClosed)
    : instance_(instance),
      logic_({controls_, p, *this}),
      onMainClosed_(std::move(onMainClosed)) {}

Program::~Program() {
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
    if (!active || (active != Main() && active != About())) return false;
    return ::IsDialogMessageW(active, &msg) != FALSE;
}

// Hidden, the main window waits as a message-only window: it keeps its controls and Timer1, and
// has no X window under Wine. (Wine 9.22 and later, with no window manager, leave a shown
// window's X window mapped whatever is done to it, waiting for a WM_STATE that only a window
// manager writes; Wine takes the X window away when the window leaves the desktop.)
void Program::HideMain() {
    HWND main = Main();
    ::ShowWindow(main, SW_HIDE);
    ::GetWindowRect(main, &hiddenAt_);
    ::SetParent(main, HWND_MESSAGE);
}

void Program::ShowMain() {
    HWND main = Main();
    if (::GetAncestor(main, GA_PARENT) != ::GetDesktopWindow()) {
        ::SetParent(main, nullptr);
        ::SetWindowPos(main, nullptr, hiddenAt_.left, hiddenAt_.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // What a message-only window is not told: new system colours, a changed screen.
        ::SendMessageW(main, WM_SYSCOLORCHANGE, 0, 0);
        ::SendMessageW(main, WM_DISPLAYCHANGE, 0, 0);
    }
    form1_->Show();
}

void Program::ShowAbout() {
    unloaded_.reset();
    if (!form2_) {
        form2_ = std::make_unique<Form2>(logic_);
        if (!form2_->Create(instance_)) {
            form2_.reset();
            return;
        }
    }
    form2_->Show();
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
        if (program.PreTranslate(msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace ozm::win32
