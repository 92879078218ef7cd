// Writes the digit-group separator the program reads from its environment as its code
// points in upper-case hexadecimal, space-separated ("A0", "202F"), or "-" for none.
#include <cstdio>
#include <iostream>

#include "platform/platform.h"
#include "probe_io.h"

namespace {

// UTF-8 to code points; a malformed byte stands for itself, so it shows.
std::string CodePoints(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        std::uint32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
        bool ok = i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = cp << 6 | (c & 0x3F);
        }
        std::size_t used = len;
        if (!ok) {
            cp = b;
            used = 1;
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s%X", out.empty() ? "" : " ", static_cast<unsigned>(cp));
        out += buf;
        i += used;
    }
    return out.empty() ? "-" : out;
}

}  // namespace

int main() {
    ozm::probe::RawStdout();
    std::cout << CodePoints(ozm::platform::MakeNumberConventions()->GroupSeparator()) << '\n';
    return 0;
}
