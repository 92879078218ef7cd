// x11.h where the program is built without its X11 code: there is no X server to ask.
#include "x11.h"

namespace ozm::qt::x11 {

bool Reachable(const char*) { return false; }
void WriteHints(QWidget&, bool) {}
std::optional<FrameMargins> StatedFrame(QWidget&) { return std::nullopt; }
bool BringsFrame(const void*, QWidget&) { return false; }
void Flush() {}
void WaitForServer(std::chrono::milliseconds) {}

}  // namespace ozm::qt::x11
