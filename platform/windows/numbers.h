#pragma once
#include <string>

#include "core/ports.h"

namespace ozm::platform {

// The user's LOCALE_STHOUSAND as UTF-8; read at every call, as the user may change it.
class UserLocaleNumbers : public NumberConventions {
public:
    std::string GroupSeparator() override;
};

}  // namespace ozm::platform
