#pragma once
#include <string>

#include "core/ports.h"

namespace ozm::platform {

// The LC_NUMERIC thousands separator of the named locale ("" = the user's, from the
// environment), as UTF-8; read without touching the process's global locale.
std::string ThousandsSeparator(const char* localeName = "");

// A process's locale environment does not change while it runs: read it once.
class LocaleNumbers : public NumberConventions {
public:
    LocaleNumbers() : separator_(ThousandsSeparator()) {}
    std::string GroupSeparator() override { return separator_; }

private:
    std::string separator_;
};

}  // namespace ozm::platform
