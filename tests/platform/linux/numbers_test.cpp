/*
 * Checks that the separator is empty for the C locales and unknown names, and that asking for it
 * leaves the global locale unchanged.
 */
#include "platform/linux/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace ozm::platform {
namespace {

TEST(ThousandsSeparator, CLocaleHasNone) {
    EXPECT_EQ(ThousandsSeparator("C"), "");
    EXPECT_EQ(ThousandsSeparator("C.UTF-8"), "");
}

TEST(ThousandsSeparator, UnknownLocaleFallsBackToC) {
    EXPECT_EQ(ThousandsSeparator("xx_NOWHERE.UTF-8"), "");
}

TEST(ThousandsSeparator, LeavesTheGlobalLocaleAlone) {
    // Copied, because a later setlocale call may overwrite the returned string.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ::setenv("LC_NUMERIC", "C.UTF-8", 1);
    ThousandsSeparator();
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

}  // namespace
}  // namespace ozm::platform
