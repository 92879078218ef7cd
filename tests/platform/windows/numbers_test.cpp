// The separator as the user sets it in the regional settings (HKCU\Control Panel\International,
// sThousand), set through the locale API and put back afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace ozm::platform {
namespace {

constexpr const wchar_t* kInternational = L"Control Panel\\International";

std::wstring LocaleSeparator(LCTYPE flags = 0) {
    wchar_t buf[8] = {};
    const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND | flags, buf, 8);
    return n > 0 ? std::wstring(buf) : std::wstring();
}

// The user's own sThousand while it lives; the setting as it was (or its absence) afterwards.
class UserSeparator {
public:
    UserSeparator() {
        hadValue_ = Stored(saved_);
        if (!hadValue_) saved_ = LocaleSeparator(LOCALE_NOUSEROVERRIDE);
    }
    ~UserSeparator() {
        ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, saved_.c_str());
        if (!hadValue_) ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kInternational, L"sThousand");
    }
    // True once the user's settings hold it, as the regional settings would leave it.
    bool Set(const std::wstring& sep) {
        std::wstring stored;
        return ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep.c_str()) && Stored(stored) && stored == sep;
    }

private:
    static bool Stored(std::wstring& value) {
        wchar_t buf[16] = {};
        DWORD size = sizeof buf;
        if (::RegGetValueW(HKEY_CURRENT_USER, kInternational, L"sThousand", RRF_RT_REG_SZ, nullptr, buf, &size) !=
            ERROR_SUCCESS)
            return false;
        value = buf;
        return true;
    }

    bool hadValue_ = false;
    std::wstring saved_;
};

TEST(UserLocaleNumbers, ReadsTheUsersSeparatorAsUtf8AtEachCall) {
    const struct {
        const wchar_t* sep;
        std::string utf8;
    } cases[] = {
        {L" ", " "},
        {L"\u00A0", "\xC2\xA0"},
        {L"\u202F", "\xE2\x80\xAF"},
        {L",", ","},
        {L"'", "'"},
        {L"\u00A0.", "\xC2\xA0."},
    };
    auto numbers = MakeNumberConventions();
    ASSERT_NE(numbers, nullptr);
    UserSeparator user;
    for (const auto& c : cases) {
        ASSERT_TRUE(user.Set(c.sep)) << c.utf8;
        EXPECT_EQ(numbers->GroupSeparator(), c.utf8);
    }
}

}  // namespace
}  // namespace ozm::platform
