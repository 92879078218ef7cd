#include <unistd.h>

#include <cstdio>

#include "platform/platform.h"

namespace ozm::platform {
namespace {

// No destructors, atexit handlers or toolkit teardown run: the program ends where it stands.
// Whatever is still buffered in stdio is handed over first.
class ImmediateExit : public Process {
public:
    void EndProgram() override {
        std::fflush(nullptr);
        ::_exit(0);
    }
};

}  // namespace

std::unique_ptr<Process> MakeProcess() { return std::make_unique<ImmediateExit>(); }

}  // namespace ozm::platform
