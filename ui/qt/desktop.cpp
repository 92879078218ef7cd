#include "desktop.h"

#include <xcb/xcb.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/desktop_rules.h"

namespace ozm::qt {
namespace {

bool IsX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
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

// Qt writes its own hints when it makes the native window; these replace them before each map.
void WriteHints(QWidget& window, TitleBar bar) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const bool menu = bar == TitleBar::SystemMenuAndClose;
    const std::uint32_t hints[5] = {kFlagFunctions | kFlagDecorations, kFuncMove | (menu ? kFuncClose : 0u),
                                    kDecorBorder | kDecorTitle | (menu ? kDecorMenu : 0u), 0, 0};
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
    xcb_flush(c);
}

// Places the window at each showing, then again whenever the window manager's frame is known
// during the next five seconds (Qt learns the frame without an event of its own, so it is
// looked for ten times a second); after that, moves are the user's own and are left alone.
class Fitter : public QObject {
public:
    Fitter(QWidget& window, TitleBar bar, QPoint designed)
        : QObject(&window), window_(window), bar_(bar), designed_(designed) {
        window.installEventFilter(this);
        look_.setInterval(100);
        QObject::connect(&look_, &QTimer::timeout, [this] { Settle(); });
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                if (IsX11()) WriteHints(window_, bar_);
                Place();
                looks_ = 0;
                look_.start();
                break;
            case QEvent::Move:
            case QEvent::Resize:
                if (look_.isActive()) Settle();
                break;
            case QEvent::Hide: look_.stop(); break;
            default: break;
        }
        return false;
    }

private:
    void Place() {
        QScreen* screen = window_.screen();
        if (!screen) return;
        const QRect area = screen->availableGeometry();
        const QRect client = window_.geometry(), frame = window_.frameGeometry();
        // Before its first map a window has no frame yet: count on the last one seen.
        static FrameMargins lastSeen{0, 0, 0, 0};
        if (frame != client)
            lastSeen = {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom()};
        const FrameMargins margins = lastSeen;
        const ScreenPoint at = PlaceOnScreen({designed_.x(), designed_.y()}, client.width(), client.height(),
                                             margins, {area.left(), area.top(), area.width(), area.height()});
        if (QPoint(at.x, at.y) != client.topLeft()) window_.move(window_.pos() + QPoint(at.x, at.y) - client.topLeft());
    }

    // The window manager may still answer its first placement after ours: keep to the
    // designed place, or the nearest whole one, until the window has settled.
    void Settle() {
        if (window_.frameGeometry() != window_.geometry()) Place();
        if (++looks_ >= 50) look_.stop();
    }

    QWidget& window_;
    TitleBar bar_;
    QPoint designed_;
    QTimer look_;
    int looks_ = 0;
};

// An icon with no images: the window then carries none, not the program's.
class NoIcon : public QIconEngine {
public:
    void paint(QPainter*, const QRect&, QIcon::Mode, QIcon::State) override {}
    QPixmap pixmap(const QSize&, QIcon::Mode, QIcon::State) override { return {}; }
    QIconEngine* clone() const override { return new NoIcon; }
    bool isNull() override { return false; }  // else the program's icon stands in
};

QAccessibleInterface* WindowRole(const QString& key, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (key == QLatin1String("ozm::qt::Form1")) return new QAccessibleWidget(widget, QAccessible::Window);
    if (key == QLatin1String("ozm::qt::Form2")) return new QAccessibleWidget(widget, QAccessible::Dialog);
    return nullptr;
}

}  // namespace

void PreferX11WhereReachable() {
    const char* display = std::getenv("DISPLAY");
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !display || !*display) return;
    xcb_connection_t* c = xcb_connect(display, nullptr);
    const bool reachable = c && !xcb_connection_has_error(c);
    if (c) xcb_disconnect(c);
    if (reachable) qputenv("QT_QPA_PLATFORM", "xcb");
}

void UseWindowRoles() {
    static const bool installed = (QAccessible::installFactory(WindowRole), true);
    (void)installed;
}

void FitToDesktop(QWidget& window, TitleBar bar, QPoint designed) {
    // No system menu: no icon in the title bar either.
    if (bar == TitleBar::TitleOnly) window.setWindowIcon(QIcon(new NoIcon));
    new Fitter(window, bar, designed);
}

}  // namespace ozm::qt
