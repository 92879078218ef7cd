/*
 * Talks to the X server over Qt's own xcb connection, to write window hints, read the frame's
 * extents and push or await queued requests. These calls fetch the connection through Connection
 * first and return at once where there is none. Reachable instead opens a short connection of its
 * own, so it needs no QApplication, and BringsFrame only inspects an event it is given.
 */
#include "x11.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace ozm::qt::x11 {
namespace {

xcb_connection_t* Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // Waits for the server's answer. The 0 asks for the atom to be created if it does not exist
    // yet; a failed request gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
}

// The Motif hints as window managers read them: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kFlagFunctions = 1, kFlagDecorations = 2;
constexpr std::uint32_t kFuncMove = 4, kFuncClose = 32;
constexpr std::uint32_t kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16;

}  // namespace

bool BringsFrame(const void* message, QWidget& window) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // internalWinId does not create a native window as winId would; it is 0 until there is one.
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    // The top bit marks an event sent by another client, so it is masked off: 147 and 19 are both
    // XCB_MAP_NOTIFY.
    switch (event->response_type & ~0x80) {
        case XCB_MAP_NOTIFY: return reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == id;
        case XCB_REPARENT_NOTIFY: return reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == id;
        case XCB_PROPERTY_NOTIFY: return reinterpret_cast<const xcb_property_notify_event_t*>(event)->window == id;
        default: return false;
    }
}

bool Reachable(const char* display) {
    xcb_connection_t* c = xcb_connect(display, nullptr);
    const bool reachable = c && !xcb_connection_has_error(c);
    // xcb_connect returns an object even when connecting fails, and that must be released too.
    if (c) xcb_disconnect(c);
    return reachable;
}

void WriteHints(QWidget& window, bool systemMenu) {
    xcb_connection_t* c = Connection();
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // With the system menu, functions are 4 + 32 = 36 and decorations 2 + 8 + 16 = 26; without it,
    // 4 and 10.
    const std::uint32_t hints[5] = {kFlagFunctions | kFlagDecorations, kFuncMove | (systemMenu ? kFuncClose : 0u),
                                    kDecorBorder | kDecorTitle | (systemMenu ? kDecorMenu : 0u), 0, 0};
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
    xcb_flush(c);
}

std::optional<FrameMargins> StatedFrame(QWidget& window) {
    xcb_connection_t* c = Connection();
    if (!c) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    static const xcb_atom_t extentsAtom = Atom(c, "_NET_FRAME_EXTENTS");  // the program's one connection
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<FrameMargins> frame;
    // Only four 32-bit values, 16 bytes, are taken as a frame. A property not set yet comes back
    // with format 0 and leaves the result empty.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        std::uint32_t extents[4];
        std::memcpy(extents, xcb_get_property_value(reply), sizeof extents);
        frame = FrameFromExtents(extents, window.devicePixelRatioF());
    }
    free(reply);
    return frame;
}

void Flush() {
    if (xcb_connection_t* c = Connection()) xcb_flush(c);
}

void WaitForServer(std::chrono::milliseconds most) {
    xcb_connection_t* c = Connection();
    if (!c) return;
    // This request changes nothing but has a reply, and the server handles one client's requests
    // in order, so its answer shows that the earlier ones are done.
    const unsigned int request = xcb_get_input_focus(c).sequence;
    // Polling does not send queued requests, so without this flush the answer might not come
    // before the deadline.
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + most;
    // The toolkit's own thread reads the connection too: poll for the answer, don't read for it.
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        const int answered = xcb_poll_for_reply(c, request, &reply, &error);
        free(reply);
        free(error);
        // An error counts as an answer too. A broken connection or the deadline also ends the
        // wait.
        if (answered || xcb_connection_has_error(c) || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace ozm::qt::x11
