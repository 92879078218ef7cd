// The main window's class icons are the module's shared ones: registering again (each program
// start in one process, each test) makes no new icon handles that nobody destroys.
#include <windows.h>

#include <gtest/gtest.h>

#include "ui/win32/main_window.h"
#include "ui/win32/resource.h"

namespace ozm::win32 {
namespace {

HICON SharedIcon(HINSTANCE instance, int cx, int cy) {
    return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_OZMIREL), IMAGE_ICON,
                                           ::GetSystemMetrics(cx), ::GetSystemMetrics(cy), LR_SHARED));
}

TEST(Form1Class, IconsAreTheModulesSharedOnes) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (int registration = 0; registration < 2; ++registration) {
        ASSERT_TRUE(Form1::Register(instance));
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        ASSERT_TRUE(::GetClassInfoExW(instance, Form1::kClass, &wc));
        ASSERT_NE(wc.hIcon, nullptr);
        EXPECT_EQ(wc.hIcon, SharedIcon(instance, SM_CXICON, SM_CYICON));
        EXPECT_EQ(wc.hIconSm, SharedIcon(instance, SM_CXSMICON, SM_CYSMICON));
    }
}

}  // namespace
}  // namespace ozm::win32
