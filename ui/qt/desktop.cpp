#include "desktop.h"

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <optional>

#include "ui/desktop_rules.h"
#include "x11.h"

namespace ozm::qt {
namespace {

bool IsX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
bool IsWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Places the window at its first showing, then again once the window manager's frame is known,
// for the frame counts in what lies on the screen. A window manager may frame the window late
// (one that starts after the program, a busy machine): the X events that come with a frame (the
// window reparented into it, the frame's extents stated) place it again, and nothing runs while
// none comes. A move that is not the program's and comes with no new frame is the user's or
// the window manager's: the window is held where it was put (a frame still to come makes it
// whole there). Once the window has kept its place inside a real frame for a second, the
// program stops placing it. Shown again, the window's frame goes back where it was
// when hidden; it is fitted whole on its screen again only when the screen, or the screen's
// size, changes.
class Fitter : public QObject, public QAbstractNativeEventFilter {
public:
    Fitter(QWidget& window, TitleBar bar, QPoint designed)
        : QObject(&window), window_(window), bar_(bar), designed_(designed) {
        window.installEventFilter(this);
        settled_.setSingleShot(true);
        settled_.setInterval(1000);
        QObject::connect(&settled_, &QTimer::timeout, [this] { placing_ = false; });
        if (IsX11()) QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Fitter() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                x11::WriteHints(window_, bar_ == TitleBar::SystemMenuAndClose);
                if (IsWayland() && !size_.isValid()) KeepWaylandSize();
                if (!watching_) WatchScreen();
                Place(Frame());
                StartPlacing();
                break;
            case QEvent::Move:
                if (placing_) Moved();
                break;
            case QEvent::Resize:
                if (size_.isValid() && window_.size() != size_ && !(window_.windowState() & Qt::WindowMaximized))
                    QTimer::singleShot(0, &window_, [this] { window_.resize(size_); });
                if (placing_) Settle();
                break;
            case QEvent::Hide:
                placing_ = false;
                settled_.stop();
                // The frame as last seen while shown: read now, a window manager letting the
                // window go may already state none, or an empty one.
                KeepFramePlace(false, false);
                break;
            default: break;
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (placing_ && type == "xcb_generic_event_t" && x11::BringsFrame(message, window_)) Settle();
        return false;  // Qt sees every event too
    }

private:
    std::optional<FrameMargins> Frame() {
        if (auto stated = x11::StatedFrame(window_)) return stated;
        const QRect client = window_.geometry(), frame = window_.frameGeometry();
        if (frame == client) return std::nullopt;
        return FrameMargins{client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                            frame.bottom() - client.bottom()};
    }

    // From now on the window is held with its frame where it stands; `fit`: also whole on its
    // screen, moved the least distance.
    void KeepFramePlace(bool fit, bool readFrame = true) {
        if (readFrame)
            if (const auto frame = Frame()) lastSeen_ = *frame;
        frameAt_ = window_.geometry().topLeft() - QPoint(lastSeen_.left, lastSeen_.top);
        fit_ = fit;
    }

    void WatchScreen() {
        QWindow* handle = window_.windowHandle();
        if (!handle) return;
        watching_ = true;
        const auto refit = [this] {
            // Still being placed the first time, it stays held to its designed place.
            if (frameAt_ || !placing_) KeepFramePlace(true);
            if (!window_.isVisible()) return;  // fitted at the next showing
            Place(Frame());
            StartPlacing();
        };
        const auto watch = [this, refit](QScreen* screen) {
            QObject::disconnect(screenSize_);
            if (screen) screenSize_ = QObject::connect(screen, &QScreen::availableGeometryChanged, this, refit);
        };
        QObject::connect(handle, &QWindow::screenChanged, this, [watch, refit](QScreen* screen) {
            watch(screen);
            refit();
        });
        watch(handle->screen());
    }

    // Qt's Wayland title bar offers maximize whatever the window asks, and a window of fixed
    // size that a compositor maximizes breaks the protocol and is ended: there it may take any
    // size, and is given back its own at once. Minimized, a window may have no way back on a
    // compositor without a task bar (Wayland has no request to bring it back): it is mapped
    // afresh.
    void KeepWaylandSize() {
        size_ = window_.size();
        window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        QObject::connect(window_.windowHandle(), &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (state != Qt::WindowMinimized && state != Qt::WindowMaximized) return;
            QTimer::singleShot(0, &window_, [this, state] {
                // The window's own state: Qt 6.8 may not have told the widget of it yet.
                window_.windowHandle()->setWindowStates(Qt::WindowNoState);
                if (state == Qt::WindowMinimized) {
                    window_.hide();
                    window_.show();
                }
            });
        });
    }

    // Moves the window to where it is held in `frame`; false if it is there.
    bool Place(const std::optional<FrameMargins>& frame) {
        QScreen* screen = window_.screen();
        if (!screen) return false;
        // Before its first map a window has no frame yet: count on the last one seen.
        if (frame) lastSeen_ = *frame;
        const QRect area = screen->availableGeometry(), client = window_.geometry();
        QPoint at = frameAt_ ? *frameAt_ + QPoint(lastSeen_.left, lastSeen_.top) : designed_;
        if (fit_) {
            const ScreenPoint fitted = PlaceOnScreen({at.x(), at.y()}, client.width(), client.height(), lastSeen_,
                                                     {area.left(), area.top(), area.width(), area.height()});
            at = {fitted.x, fitted.y};
        }
        placedIn_ = frame;
        placedAt_ = at;
        if (at == client.topLeft()) return false;
        window_.move(window_.pos() + at - client.topLeft());
        return true;
    }

    // Until a real frame has come and the window has kept its place in it for a while; counted
    // from the window's mapping, as a frame seen before it may be the last mapping's.
    void StartPlacing() {
        placing_ = true;
        settled_.stop();
        if (!IsX11()) Settle();
    }

    // A move while being placed: with a new frame, the frame's, and the window is placed in it;
    // else, where the program put it, its own; else someone else's place, which it keeps.
    void Moved() {
        const auto frame = Frame();
        if (frame && frame != placedIn_) {
            Settle();
            return;
        }
        const QPoint client = window_.geometry().topLeft();
        if (client == placedAt_) return;
        placedAt_ = client;
        if (frame) {
            KeepFramePlace(false);
            return;
        }
        // Not framed yet: held by its client area, as at its designed place, for the frame
        // still to come to make it whole there.
        designed_ = client;
        frameAt_.reset();
    }

    // In a real frame: placed there, and left alone once it has stayed put for a while.
    void Settle() {
        const auto frame = Frame();
        if (!frame) return;
        Place(frame);
        settled_.start();
    }

    // The window manager's frame as last seen, by any window: a window not yet mapped has none.
    static inline FrameMargins lastSeen_{0, 0, 0, 0};
    QWidget& window_;
    TitleBar bar_;
    QPoint designed_;  // or where it was moved to before it had a frame
    std::optional<QPoint> frameAt_;  // none: the designed place
    // Where the program last put the window's client area, and in what frame.
    std::optional<QPoint> placedAt_;
    std::optional<FrameMargins> placedIn_;
    bool fit_ = true;
    bool watching_ = false;
    QMetaObject::Connection screenSize_;
    QTimer settled_;
    bool placing_ = false;
    QSize size_;  // a Wayland client's own size, kept by hand
};

// An icon with no images: the window then carries none, not the program's.
class NoIcon : public QIconEngine {
public:
    void paint(QPainter*, const QRect&, QIcon::Mode, QIcon::State) override {}
    QPixmap pixmap(const QSize&, QIcon::Mode, QIcon::State) override { return {}; }
    QIconEngine* clone() const override { return new NoIcon; }
    bool isNull() override { return false; }  // else the program's icon stands in
};

// A bar's value for screen readers, read-only: nothing they do changes it. (Qt's AT-SPI bridge
// lists Increase and Decrease on anything with a value, whatever the interface says.)
class ReadOnlyBar : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ReadOnlyBar(QProgressBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? Bar()->text() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    QVariant currentValue() const override { return Bar()->value(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Bar()->maximum(); }
    QVariant minimumValue() const override { return Bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    QProgressBar* Bar() const { return static_cast<QProgressBar*>(widget()); }
};

QAccessibleInterface* WindowRole(const QString& key, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (key == QLatin1String("ozm::qt::Form1")) return new QAccessibleWidget(widget, QAccessible::Window);
    if (key == QLatin1String("ozm::qt::Form2")) return new QAccessibleWidget(widget, QAccessible::Dialog);
    if (auto* bar = qobject_cast<QProgressBar*>(object)) return new ReadOnlyBar(bar);
    return nullptr;
}

}  // namespace

void PreferX11WhereReachable() {
    const char* display = std::getenv("DISPLAY");
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !display || !*display) return;
    if (x11::Reachable(display)) qputenv("QT_QPA_PLATFORM", "xcb");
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
