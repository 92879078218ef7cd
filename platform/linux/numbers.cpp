#include "numbers.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

namespace ozm::platform {
namespace {

// The locale that LC_NUMERIC comes from, as setlocale(LC_NUMERIC, "") would choose it.
std::string NumericLocaleName() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) return value;
    }
    return "C";
}

// The separator's bytes are in the codeset of the locale they come from.
std::string ToUtf8(const std::string& text, const char* codeset) {
    if (text.empty() || std::strcmp(codeset, "UTF-8") == 0) return text;
    iconv_t cd = iconv_open("UTF-8", codeset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
    std::string in = text;
    char out[64];
    char* inp = in.data();
    char* outp = out;
    std::size_t inLeft = in.size(), outLeft = sizeof out;
    const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &outp, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return ok ? std::string(out, outp) : std::string();
}

}  // namespace

std::string ThousandsSeparator(const char* localeName) {
    const std::string name = *localeName ? localeName : NumericLocaleName();
    // One object for both categories from the one name, so its codeset is the separator's.
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) {
        // The environment names a locale this machine lacks: the C conventions apply.
        return std::string();
    }
    const std::string sep = nl_langinfo_l(THOUSANDS_SEP, loc);
    const std::string codeset = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    return ToUtf8(sep, codeset.c_str());
}

}  // namespace ozm::platform
