#include "desktop.h"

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
#include <QWindow>
#include <cstdlib>
#include <optional>

#include "ui/desktop_rules.h"
#include "x11.h"

namespace ozm::qt {
namespace {

// Places the window at its first showing, then again once the window manager's frame is known,
// for the frame counts in what lies on the screen. A window manager may frame the window late
// (one that starts after the program, a busy machine), and no event tells of it, so the frame is
// polled for ten times a second until the window has kept its place inside a real frame for half
// a second; after that, moves are the user's own and are left alone. Shown again, the window's
// frame goes back where it was when hidden; it is fitted whole on its screen again only when
// the screen, or the screen's size, changes.
class Fitter : public QObject {
public:
    Fitter(QWidget& window, TitleBar bar, QPoint designed)
        : QObject(&window), window_(window), bar_(bar), designed_(designed) {
        window.installEventFilter(this);
        poll_.setInterval(100);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Settle(); });
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                x11::WriteHints(window_, bar_ == TitleBar::SystemMenuAndClose);
                if (!watching_) WatchScreen();
                Place(Frame());
                polls_ = steady_ = 0;
                poll_.start();
                break;
            case QEvent::Move:
            case QEvent::Resize:
                if (poll_.isActive())
                    if (const auto frame = Frame()) Place(frame);
                break;
            case QEvent::Hide:
                poll_.stop();
                KeepFramePlace(false);
                break;
            default: break;
        }
        return false;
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
    void KeepFramePlace(bool fit) {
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
            if (frameAt_ || !poll_.isActive()) KeepFramePlace(true);
            if (!window_.isVisible()) return;  // fitted at the next showing
            Place(Frame());
            polls_ = steady_ = 0;
            poll_.start();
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
        if (at == client.topLeft()) return false;
        window_.move(window_.pos() + at - client.topLeft());
        return true;
    }

    void Settle() {
        // With no window manager at all there is never a frame: a minute is enough to wait for one.
        if (++polls_ >= kMostPolls) poll_.stop();
        const auto frame = Frame();
        if (!frame) return;
        steady_ = Place(frame) ? 0 : steady_ + 1;
        if (steady_ >= kSteadyPolls) poll_.stop();
    }

    static constexpr int kSteadyPolls = 5, kMostPolls = 600;
    // The window manager's frame as last seen, by any window: a window not yet mapped has none.
    static inline FrameMargins lastSeen_{0, 0, 0, 0};
    QWidget& window_;
    TitleBar bar_;
    QPoint designed_;
    std::optional<QPoint> frameAt_;  // none: the designed place
    bool fit_ = true;
    bool watching_ = false;
    QMetaObject::Connection screenSize_;
    QTimer poll_;
    int polls_ = 0, steady_ = 0;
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
