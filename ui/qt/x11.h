#pragma once
// What the Linux program asks of an X server directly (xcb), where Qt offers no call for it.
// Each is a no-op, or says nothing, off X11.
#include <chrono>
#include <optional>

#include "ui/desktop_rules.h"

class QWidget;

namespace ozm::qt::x11 {

// Whether an X server answers at `display` ("DISPLAY" as the environment gives it).
bool Reachable(const char* display);

// Asks the window manager, through the Motif hints, for a title bar with or without the system
// menu and close box, a thin border, and moving alone. Qt writes its own hints when it makes
// the native window; these replace them, so they go before each map.
void WriteHints(QWidget& window, bool systemMenu);

// The frame as the window manager itself states it (_NET_FRAME_EXTENTS), in the window's units.
std::optional<FrameMargins> StatedFrame(QWidget& window);

// Whether `event` (an xcb event as Qt's native event filter gives it) is one that comes with
// the window manager's frame for `window`: the window mapped, reparented into a frame, or a
// property of it changed (the frame's extents stated).
bool BringsFrame(const void* event, QWidget& window);

// Writes the queued requests (a bell) to the server now; it delivers no events, so no handler
// of ours runs meanwhile.
void Flush();

// Sends a request and waits, `most` at the longest, until the server has answered it, so that
// it has handled every request sent before (a bell). A server that does not answer is left.
void WaitForServer(std::chrono::milliseconds most);

}  // namespace ozm::qt::x11
