#include <windows.h>

#include <cstdio>

#include "platform/platform.h"

namespace ozm::platform {
namespace {

// ExitProcess rather than a return through WinMain or exit(): no atexit handler, static
// destructor, timer tick or window message of the program runs after this. Whatever is
// still buffered in stdio is handed over first.
class ImmediateExit : public Process {
public:
    void EndProgram() override {
        std::fflush(nullptr);
        ::ExitProcess(0);
    }
};

}  // namespace

std::unique_ptr<Process> MakeProcess() { return std::make_unique<ImmediateExit>(); }

}  // namespace ozm::platform
