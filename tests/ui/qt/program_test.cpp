// The Linux program's real widgets and window logic, over fake platform ports.
#include "ui/qt/program.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>
#include <cmath>
#include <memory>

#include "named.h"
#include "slider_helpers.h"
#include "core/number_text.h"
#include "tests/support/fakes.h"
#include "ui/qt/click_slider.h"
#include "ui/desktop_rules.h"
#include "ui/qt/gold_button.h"
#include "ui/window_design.h"

using namespace ozm;
using ozm::qt::Program;

namespace {

// Where About's design puts its client area, every time it opens.
QRect AboutPlace() {
    // ScreenBox is unpacked as left, top, width and height, the order QRect's constructor takes.
    // The last test checks the same place as plain numbers: (370, 312, 399, 203).
    const ScreenBox at = Pixels(design::kForm2.client, kDesignDpi);
    return {at.left, at.top, at.width, at.height};
}

// Both amounts are in bytes: 523,760 x 1024 = 536,330,240 and 196,608 x 1024 = 201,326,592. That
// leaves 327,152 KB in use.
constexpr std::uint32_t kTotal523760 = 536330240;  // 523,760 KB
constexpr std::uint32_t kAvail196608 = 201326592;

// One program on fake ports, as main() builds it on the real ones.
struct Rig {
    // The fakes are declared before program, so they are built first and destroyed after it. Sound
    // must also come before process, which is given its address. Tests change these objects after
    // Build and expect the running program to notice, so the ports have to lead to these very
    // objects and not to copies.
    fake::Memory memory{62, kTotal523760, kAvail196608};
    fake::Numbers numbers;
    fake::BlockSource blocks;
    fake::Sound sound;
    fake::Process process{&sound};
    std::unique_ptr<Program> program;

    void Build() { program = std::make_unique<Program>(PlatformPorts{memory, numbers, blocks, sound, process}); }
    // Builds the program only if the test has not done so. A test that must reach the main window
    // while it is still hidden calls Build first, then Start.
    void Start() {
        if (!program) Build();
        program->Start();
    }
    qt::Form1& Main() { return program->Main(); }
    // Timer1's tick without waiting a second for it.
    void Tick() { QVERIFY(QMetaObject::invokeMethod(Main().Timer1, "timeout", Qt::DirectConnection)); }
    // Joins the block requests in the order they were made, each as its size and then + if granted
    // or - if refused. A request for 303001 bytes that is refused, followed by one byte that is
    // granted, reads "303001-,1+".
    QString Requests() const {
        QStringList out;
        for (const auto& r : blocks.Takes()) out << QString("%1%2").arg(r.size).arg(r.granted ? "+" : "-");
        return out.join(",");
    }
};

// The caption L4 shows for an amount, with its leading space and with ungrouped digits: 64000
// gives " Почистить: 64000".
QString Amount(int value) { return QString(" Почистить: %1").arg(value); }

// Records what the window showed the first time it appeared.
struct FirstShow : QObject {
    qt::Form1& form;
    fake::Memory& memory;
    QString l4;
    // A negative count means that no show has been seen yet; once it is set, later shows leave the
    // record alone.
    int snapshots = -1;
    FirstShow(qt::Form1& f, fake::Memory& m) : form(f), memory(m) { form.installEventFilter(this); }
    // A filter sees the event before the form does, so the caption and the snapshot count are
    // those the load steps left. Returning false lets the event go on to the form.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && snapshots < 0) {
            l4 = form.Figure(ozm::Label::L4)->text();
            snapshots = memory.calls;
        }
        return false;
    }
};

// deleteLater only posts an event, and an ordinary processEvents call does not deliver it. Sending
// the deferred deletions explicitly makes an unloaded window really go, so that a QPointer to it
// turns null.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

// Each test builds its own Rig, works the real widgets by mouse, key or direct call, and reads the
// outcome from the widgets and from what the fakes recorded. The _data slots supply the rows for
// the test of the same name. Timer1 runs at its own pace unless a test stops it, and Rig::Tick
// adds a tick at a chosen moment.
class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void StartShowsTheFirstFigures_data();
    void StartShowsTheFirstFigures();
    void EveryLoadShowsWholeOnTheBars();
    void SliderClickWritesTheAmountKeyboardWaitsForTheTick_data();
    void SliderClickWritesTheAmountKeyboardWaitsForTheTick();
    void CleanTakesTheAmount_data();
    void CleanTakesTheAmount();
    void AboutWaitOk();
    void AboutTwiceIsFreshEachTime();
    void ClosingAboutActsAsOk();
    void ClickingTheAboutTextsDoesNothing();
    void EnterPressesTheFocusedButtonEscapeInAboutActsAsOk();
    void ATickRepaintsOnlyWhatChanged();
    void LinesAndBarsStandOutUnderEachStyle_data();
    void LinesAndBarsStandOutUnderEachStyle();
    void ExitCleansBeepsThenEnds_data();
    void ExitCleansBeepsThenEnds();
    void ClosingTheMainWindowEndsWithNoCleanOut();
    void FocusStartsOnTheSliderAndTabsThroughTheButtons();
    void ScreenReaderReadsFiguresAndReachesCommands();
    void EachCommandASecondTimeDoesWhatTheFirstDid_data();
    void EachCommandASecondTimeDoesWhatTheFirstDid();
};

void ProgramTest::StartShowsTheFirstFigures_data() {
    QTest::addColumn<bool>("snapshot");
    QTest::addColumn<uint>("total");
    QTest::addColumn<uint>("avail");
    QTest::addColumn<uint>("load");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("l3");
    QTest::addColumn<int>("used");
    QTest::addColumn<int>("free");
    // In both rows with a snapshot the slider's maximum is the total in KB less 20,000: 523,760
    // gives 503,760 and 60,000 gives 40,000. The thumb starts at 64,000 in the first; that lies
    // beyond the second row's range, where it starts at the maximum.
    QTest::newRow("523,760 KB") << true << uint(kTotal523760) << uint(kAvail196608) << 62u << 503760 << 64000
                                << "Всего:   523 760 Кб." << 62 << 38;
    QTest::newRow("60,000 KB") << true << 61440000u << 30720000u << 50u << 40000 << 40000
                               << "Всего:   60 000 Кб." << 50 << 50;
    // With no snapshot the program must still start: the range is empty, the bars stand at 0 and
    // the total's caption keeps its words without a number.
    QTest::newRow("no snapshot") << false << 0u << 0u << 0u << 0 << 0 << "Всего:     Кб." << 0 << 0;
}

void ProgramTest::StartShowsTheFirstFigures() {
    QFETCH(bool, snapshot);
    QFETCH(uint, total);
    QFETCH(uint, avail);
    QFETCH(uint, load);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(QString, l3);
    QFETCH(int, used);
    QFETCH(int, free);
    Rig rig;
    rig.memory = fake::Memory(load, total, avail);
    rig.memory.available = snapshot;
    rig.Build();
    // The filter has to be in place between Build and Start, as Start is what shows the window.
    FirstShow first(rig.Main(), rig.memory);
    QVERIFY(!rig.Main().isVisible());
    rig.Start();

    QVERIFY(rig.Main().isVisible());
    QCOMPARE(first.snapshots, 1);  // the load steps ran before the window first showed
    QCOMPARE(first.l4, Amount(value));
    QCOMPARE(rig.Main().Slider()->maximum(), max);
    QCOMPARE(rig.Main().Slider()->value(), value);
    QCOMPARE(rig.Main().Figure(ozm::Label::L3)->text(), l3);
    QCOMPARE(rig.Main().FigureBar(ozm::Bar::prbar)->value(), used);
    QCOMPARE(rig.Main().FigureBar(ozm::Bar::prbar2)->value(), free);
    QVERIFY(rig.Main().Figure(ozm::Label::L1)->text().startsWith("Использовано: "));
    QVERIFY(rig.Main().Figure(ozm::Label::L2)->text().startsWith("Свободно: "));
}

// Each percent the snapshot gives, 1 to 100, as each bar's fill: the nearest whole step, never
// one short, as a float's 0.57 x 100 would be if it were cut rather than rounded.
void ProgramTest::EveryLoadShowsWholeOnTheBars() {
    Rig rig;
    rig.Start();
    QProgressBar* used = rig.Main().FigureBar(ozm::Bar::prbar);
    QProgressBar* free = rig.Main().FigureBar(ozm::Bar::prbar2);
    QString wrong;
    for (uint load = 1; load <= 100; ++load) {  // 0 in use shows no figure at all
        // The product needs 64 bits: the total times 9 is already beyond 32 bits, and the factor
        // here goes up to 99.
        const std::uint32_t avail = static_cast<std::uint32_t>(std::uint64_t{kTotal523760} * (100 - load) / 100);
        rig.memory = fake::Memory(load, kTotal523760, avail);
        // The tick is a direct call, finished when Tick returns, so the bars can be read without
        // running the event loop.
        rig.Tick();
        const int full = used->maximum();
        // For a load of 57 on a bar of 100 steps this wants 57 used and 43 free. Taking the free
        // part as the remainder makes the two bars add up to a full one.
        const int wantUsed = static_cast<int>(std::lround(load * full / 100.0)), wantFree = full - wantUsed;
        // Wrong percentages are collected rather than failing at the first, so one run names them
        // all.
        if (used->value() != wantUsed || free->value() != wantFree)
            wrong += QString(" %1%: %2/%3").arg(load).arg(used->value()).arg(free->value());
    }
    QCOMPARE(wrong, QString());
}

// BesideThumb and the two drags are mouse gestures on the slider; the rest are single key presses.
enum class Move { BesideThumb, DragReleasedOver, DragReleasedOutside, Right, PageDown, End, Home };
Q_DECLARE_METATYPE(Move)

void ProgramTest::SliderClickWritesTheAmountKeyboardWaitsForTheTick_data() {
    QTest::addColumn<Move>("move");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<int>("to");  // where a key takes the thumb from 64000 in 0..503760; -1: a gesture's own
    QTest::newRow("click beside the thumb") << Move::BesideThumb << true << -1;
    QTest::newRow("drag, released over the slider") << Move::DragReleasedOver << true << -1;
    QTest::newRow("drag, released below it") << Move::DragReleasedOutside << false << -1;
    // The steps come from the range 0 to 503,760. A hundredth is 5037.6, cut to 5037, so Right
    // leads to 69,037; a tenth is 50,376, so Page Down leads to 13,624. Page Down lowers the
    // amount.
    QTest::newRow("right arrow, a hundredth") << Move::Right << false << 64000 + 5037;
    QTest::newRow("page down, a tenth") << Move::PageDown << false << 64000 - 50376;
    QTest::newRow("end") << Move::End << false << 503760;
    QTest::newRow("home") << Move::Home << false << 0;
}

void ProgramTest::SliderClickWritesTheAmountKeyboardWaitsForTheTick() {
    QFETCH(Move, move);
    QFETCH(bool, atOnce);
    QFETCH(int, to);
    Rig rig;
    rig.Start();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.Main()));
    qt::ClickSlider* sl = rig.Main().Slider();
    switch (move) {
        case Move::BesideThumb: ClickBesideThumb(sl); break;
        case Move::DragReleasedOver: DragThumb(sl, 40, ThumbRect(*sl).center() + QPoint(40, 0)); break;
        case Move::DragReleasedOutside: DragThumb(sl, 40, ThumbRect(*sl).center() + QPoint(40, 50)); break;
        case Move::Right: QTest::keyClick(sl, Qt::Key_Right); break;
        case Move::PageDown: QTest::keyClick(sl, Qt::Key_PageDown); break;
        case Move::End: QTest::keyClick(sl, Qt::Key_End); break;
        case Move::Home: QTest::keyClick(sl, Qt::Key_Home); break;
    }
    // The value is kept because each gesture's end point depends on the style's thumb. Without the
    // check below, a gesture that missed the slider would pass the rows that expect the old
    // caption.
    const int moved = sl->value();
    QVERIFY2(moved != 64000, "the gesture did not move the thumb");
    if (to >= 0) QCOMPARE(moved, to);
    QCOMPARE(sl->tickInterval(), sl->pageStep());  // a tick for each page
    QCOMPARE(rig.blocks.Takes().size(), 0u);
    // The thumb has moved in every row, but only a click or a release over the slider writes the
    // new amount at once. After the others L4 still says 64000, until the tick below brings it up
    // to date. Moving the thumb requests no memory.
    QCOMPARE(rig.Main().Figure(ozm::Label::L4)->text(), atOnce ? Amount(moved) : Amount(64000));
    rig.Tick();
    QCOMPARE(rig.Main().Figure(ozm::Label::L4)->text(), Amount(moved));
    QCOMPARE(sl->value(), moved);
}

void ProgramTest::CleanTakesTheAmount_data() {
    QTest::addColumn<int>("amount");
    QTest::addColumn<long long>("limit");
    QTest::addColumn<bool>("bySpace");
    QTest::addColumn<QString>("requests");
    QTest::addColumn<int>("after");
    // The first request is the amount times 1212, plus 1: 250 x 1212 + 1 = 303,001. The second is
    // the single byte the block is left with. At amount 0 the slider's maximum is used instead,
    // 503,760 x 1212 + 1 = 610,557,121, and the slider ends up there.
    QTest::newRow("250") << 250 << -1LL << false << "303001+,1+" << 250;
    QTest::newRow("250 by Space") << 250 << -1LL << true << "303001+,1+" << 250;
    QTest::newRow("0 takes the whole range") << 0 << -1LL << false << "610557121+,1+" << 503760;
    // A limit of 1000 refuses the large block but grants the single byte. The command must still
    // finish: it beeps and leaves a block of one byte.
    QTest::newRow("block refused") << 250 << 1000LL << false << "303001-,1+" << 250;
}

void ProgramTest::CleanTakesTheAmount() {
    QFETCH(int, amount);
    QFETCH(long long, limit);
    QFETCH(bool, bySpace);
    QFETCH(QString, requests);
    QFETCH(int, after);
    Rig rig;
    rig.blocks.limit = limit;
    rig.Start();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.Main()));
    rig.Main().Slider()->setValue(amount);  // as the user left it
    const QString l4 = rig.Main().Figure(ozm::Label::L4)->text();

    if (bySpace) {
        QTest::keyClick(Named<ozm::qt::GoldButton>(rig.Main(), "Command1"), Qt::Key_Space);
    } else {
        QTest::mouseClick(Named<ozm::qt::GoldButton>(rig.Main(), "Command1"), Qt::LeftButton);
    }
    QCOMPARE(rig.Requests(), requests);
    // Whether the large request was granted or refused, the block ends at one byte.
    QCOMPARE(rig.program->Logic().Block().Size(), std::optional<std::size_t>(1));
    QCOMPARE(rig.sound.beeps, 1);
    QVERIFY(!rig.process.ended);
    QCOMPARE(rig.Main().Slider()->value(), after);
    QCOMPARE(rig.Main().Figure(ozm::Label::L4)->text(), l4);  // the command refreshes nothing
    QVERIFY(rig.Main().isVisible());
}

void ProgramTest::AboutWaitOk() {
    Rig rig;
    rig.Start();
    qt::Form1& main = rig.Main();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // A value the load steps would not choose (they set 64,000), so finding it again after OK
    // proves they ran only once.
    main.Slider()->setValue(1234);
    const QRect place = main.geometry();

    QTest::mouseClick(Named<ozm::qt::GoldButton>(main, "Command2"), Qt::LeftButton);
    QVERIFY(!main.isVisible());
    // The QPointer turns null when the window is destroyed, which lets the test tell hidden from
    // deleted.
    QPointer<qt::Form2> about = rig.program->About();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QCOMPARE(about->geometry(), AboutPlace());

    // The machine changes while the About window is up; Timer1 goes on ticking.
    rig.memory.load = 30;
    rig.memory.avail = 375390208;  // 366,592 KB
    // The count is taken after the change, so any later snapshot has read the new figures. The
    // wait below runs the event loop and lets the real Timer1 tick while the main window is
    // hidden.
    const int snapshots = rig.memory.calls;
    QTRY_VERIFY_WITH_TIMEOUT(rig.memory.calls > snapshots, 5000);
    QCOMPARE(main.Figure(ozm::Label::L2)->text(), QString("Свободно:   366 592 Кб. ( 70% )."));

    QTest::mouseClick(Named<ozm::qt::GoldButton>(*about, "GoldButton1"), Qt::LeftButton);
    QVERIFY(main.isVisible());
    QCOMPARE(main.geometry(), place);
    // The steps of unloading come in this order: the program lets go of the window at once and it
    // is hidden, but the object lives until its deferred deletion is delivered.
    QCOMPARE(rig.program->About(), nullptr);
    QVERIFY(!about->isVisible());
    FlushDeletes();
    QVERIFY(!about);  // unloaded, not merely hidden
    QCOMPARE(main.Slider()->value(), 1234);  // the load steps did not run again
    QCOMPARE(main.FigureBar(ozm::Bar::prbar)->value(), 30);
    // The used amount is the total less the available: 523,760 - 366,592 = 157,168 KB. It is
    // written without digit grouping, unlike the free amount in L2.
    QCOMPARE(main.Figure(ozm::Label::L1)->text(), QString("Использовано: 157168 Кб. (   30%)."));
    QCOMPARE(rig.sound.beeps, 0);
    QCOMPARE(rig.blocks.Takes().size(), 0u);
}

void ProgramTest::AboutTwiceIsFreshEachTime() {
    Rig rig;
    rig.Start();
    QTest::mouseClick(Named<ozm::qt::GoldButton>(rig.Main(), "Command2"), Qt::LeftButton);
    QPointer<qt::Form2> first = rig.program->About();
    first->move(10, 10);  // wherever the user may have dragged it
    Named<ozm::qt::GoldButton>(*first, "GoldButton1")->click();
    FlushDeletes();
    // The first window must be gone by now; otherwise the second opening could be the same object
    // shown again, and the check of its place would prove less.
    QVERIFY(!first);

    QTest::mouseClick(Named<ozm::qt::GoldButton>(rig.Main(), "Command2"), Qt::LeftButton);
    qt::Form2* second = rig.program->About();
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QCOMPARE(second->geometry(), AboutPlace());
    QVERIFY(!rig.Main().isVisible());
    Named<ozm::qt::GoldButton>(*second, "GoldButton1")->click();
    QVERIFY(rig.Main().isVisible());
}

void ProgramTest::ClosingAboutActsAsOk() {
    Rig rig;
    rig.Start();
    // Qt emits this when the last visible primary window closes, and by default the application
    // then quits. The main window therefore has to be shown again before About is gone, or closing
    // About would end the program.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    QTest::mouseClick(Named<ozm::qt::GoldButton>(rig.Main(), "Command2"), Qt::LeftButton);
    QPointer<qt::Form2> about = rig.program->About();
    QVERIFY(about->close());  // what the window manager's close and Alt+F4 come to
    QVERIFY(rig.Main().isVisible());
    QCOMPARE(rig.program->About(), nullptr);
    FlushDeletes();
    QVERIFY(!about);
    QCOMPARE(lastClosed.count(), 0);
    QVERIFY(!rig.process.ended);
}

void ProgramTest::ClickingTheAboutTextsDoesNothing() {
    Rig rig;
    rig.Start();
    QTest::mouseClick(Named<ozm::qt::GoldButton>(rig.Main(), "Command2"), Qt::LeftButton);
    qt::Form2* about = rig.program->About();
    // The casts give the list one element type; Image1 is found as a label too. Sending the click
    // to each widget directly tests that widget, whatever lies above it.
    for (QWidget* w : {static_cast<QWidget*>(Named<QLabel>(*about, "Label2")), static_cast<QWidget*>(Named<QLabel>(*about, "Label3")),
                       static_cast<QWidget*>(Named<QLabel>(*about, "Image1")), Named(*about, "Line1_0")}) {
        QTest::mouseClick(w, Qt::LeftButton);
    }
    QTest::keyClick(about, Qt::Key_Return);  // no default button
    QCOMPARE(rig.program->About(), about);
    QVERIFY(about->isVisible());
    QVERIFY(!rig.Main().isVisible());
}

void ProgramTest::EnterPressesTheFocusedButtonEscapeInAboutActsAsOk() {
    Rig rig;
    rig.Start();
    qt::Form1& main = rig.Main();
    // Escape in the main window, and Enter on the slider, do nothing.
    QTest::keyClick(&main, Qt::Key_Escape);
    // The slider must not hand Return on to a button: no About window opens and no block is
    // requested.
    QTest::keyClick(main.Slider(), Qt::Key_Return);
    QCOMPARE(rig.program->About(), nullptr);
    QCOMPARE(rig.blocks.Takes().size(), 0u);
    // Enter on О программе opens About; Enter on its OK, and Escape, each act as OK.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        auto* command2 = Named<ozm::qt::GoldButton>(main, "Command2");
        command2->setFocus();
        QTest::keyClick(command2, Qt::Key_Enter, Qt::KeypadModifier);
        QPointer<qt::Form2> about = rig.program->About();
        QVERIFY(about);
        QVERIFY(!main.isVisible());
        auto* ok = Named<ozm::qt::GoldButton>(*about, "GoldButton1");
        // The focus is set by hand here, so the pass does not depend on the window being active.
        // On the second pass the key is Escape, which goes to the same button and must still close
        // the window.
        ok->setFocus();
        QTest::keyClick(ok, key);
        QCOMPARE(rig.program->About(), nullptr);
        QVERIFY(main.isVisible());
    }
    // Enter on Почистить cleans out.
    QTest::keyClick(Named<ozm::qt::GoldButton>(main, "Command1"), Qt::Key_Return);
    // One clean-out makes two requests, the large block and then the single byte.
    QCOMPARE(rig.blocks.Takes().size(), 2u);
}

// Counts the paints of every widget in a window.
struct Paints : QObject {
    // Keyed by object name, or by class name for a widget without one, so unnamed widgets of one
    // class share a count. The map keeps its keys sorted, which lets a test compare them with a
    // fixed list.
    QMap<QString, int> counts;
    explicit Paints(QWidget& window) {
        window.installEventFilter(this);
        // Only widgets that exist now are watched; a child added later would not be counted.
        for (QWidget* w : window.findChildren<QWidget*>()) w->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++counts[o->objectName().isEmpty() ? o->metaObject()->className() : o->objectName()];
        return false;
    }
};

// As most seconds go: a little more memory free. The tick repaints the two captions that
// changed and nothing else; with nothing changed, nothing at all.
void ProgramTest::ATickRepaintsOnlyWhatChanged() {
    Rig rig;
    rig.Start();
    qt::Form1& main = rig.Main();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // With the real timer stopped, only the ticks made below can cause repaints. Running the
    // events first clears the paints left over from showing the window, before counting starts.
    rig.Main().Timer1->stop();
    QApplication::processEvents();
    Paints paints(main);
    // Takes 8 KB from the available amount, 196,608 to 196,600, and leaves the load at 62. Both
    // captions with KB figures change, while the bars follow the load and must stay as they are.
    rig.memory.avail -= 8192;
    rig.Tick();
    QApplication::processEvents();
    QCOMPARE(QStringList(paints.counts.keys()), QStringList({"L1", "L2"}));
    paints.counts.clear();
    rig.Tick();
    QApplication::processEvents();
    QCOMPARE(QStringList(paints.counts.keys()), QStringList());
}

void ProgramTest::LinesAndBarsStandOutUnderEachStyle_data() {
    QTest::addColumn<QString>("style");
    for (const char* style : {"Adwaita-Dark", "Adwaita", "Fusion"}) QTest::newRow(style) << style;
}

// About's lines against its window, and each bar's fill against its trough as the style draws
// them, at 3:1 or better.
void ProgramTest::LinesAndBarsStandOutUnderEachStyle() {
    QFETCH(QString, style);
    // A style missing from this machine skips its row instead of failing it. Otherwise the row
    // would be measuring some other style.
    if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
        QSKIP(qPrintable(style + " is not installed (adwaita-qt6 has the Adwaita styles)"));
    const QString before = QApplication::style()->name();
    QApplication::setStyle(style);
    const QPalette palette = QApplication::palette();
    Rig rig;
    rig.Start();
    for (QProgressBar* bar : {rig.Main().FigureBar(ozm::Bar::prbar), rig.Main().FigureBar(ozm::Bar::prbar2)}) {
        // At 50 the fill ends in the middle, so a sample a quarter of the way along lies on the
        // fill and one at three quarters lies on the trough.
        bar->setValue(50);
        const QImage drawn = bar->grab().toImage();
        // The mask drops the alpha byte that rgb() puts on top, leaving plain red, green and blue
        // for ContrastRatio.
        const auto at = [&](double x) { return drawn.pixelColor(int(drawn.width() * x), drawn.height() / 2).rgb() & 0xFFFFFF; };
        const double ratio = ContrastRatio(at(0.25), at(0.75));
        QVERIFY2(ratio >= 3, qPrintable(QString("%1: fill on trough %2:1").arg(bar->objectName()).arg(ratio)));
    }
    QTest::mouseClick(Named<ozm::qt::GoldButton>(rig.Main(), "Command2"), Qt::LeftButton);
    qt::Form2* about = rig.program->About();
    QVERIFY(about);
    const QImage shown = about->grab().toImage();
    for (const char* name : {"Line1_0", "Line1_1"}) {
        const QRect line = Named(*about, name)->geometry();
        const auto line_ = shown.pixelColor(line.center()).rgb() & 0xFFFFFF;
        // Three pixels below the line's centre is the window's ground. The line's geometry is
        // relative to its parent, so these points are right only while the lines are direct
        // children of About.
        const auto ground = shown.pixelColor(line.center() + QPoint(0, 3)).rgb() & 0xFFFFFF;
        const double ratio = ContrastRatio(line_, ground);
        QVERIFY2(ratio >= 3, qPrintable(QString("%1 on its window %2:1").arg(name).arg(ratio)));
    }
    // The program and its windows go before the style is switched back, so they are not restyled
    // on the way out.
    rig.program.reset();
    QApplication::setStyle(before);
    QApplication::setPalette(palette);
}

void ProgramTest::ExitCleansBeepsThenEnds_data() {
    QTest::addColumn<int>("amount");
    QTest::addColumn<QString>("requests");
    // The same sum as for the clean command: 100 x 1212 + 1 = 121,201 and 100,000 x 1212 + 1 =
    // 121,200,001.
    QTest::newRow("100") << 100 << "121201+,1+";
    QTest::newRow("100,000") << 100000 << "121200001+,1+";
    QTest::newRow("0 takes the whole range") << 0 << "610557121+,1+";
}

void ProgramTest::ExitCleansBeepsThenEnds() {
    QFETCH(int, amount);
    QFETCH(QString, requests);
    Rig rig;
    rig.Start();
    rig.Main().Slider()->setValue(amount);
    QTest::mouseClick(Named<ozm::qt::GoldButton>(rig.Main(), "Command3"), Qt::LeftButton);
    QCOMPARE(rig.Requests(), requests);
    // The fake only notes that the end was asked for, so the test carries on and can look at what
    // came before it.
    QVERIFY(rig.process.ended);
    QCOMPARE(rig.process.beepsAtEnd, 1);  // the beep came before the end
}

void ProgramTest::ClosingTheMainWindowEndsWithNoCleanOut() {
    Rig rig;
    rig.Start();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.Main()));
    // As in main(): the close box is used while the event loop runs, and the loop ends.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    // The zero timer fires only once exec is running, so the close happens inside the loop, as a
    // user's would.
    QTimer::singleShot(0, &rig.Main(), [&] { rig.Main().close(); });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, qApp, &QCoreApplication::quit);
    giveUp.start(5000);
    QApplication::exec();
    // A single-shot timer is no longer active once it has fired. If it is still active here, the
    // loop ended because of the close and not because the five seconds ran out.
    QVERIFY2(giveUp.isActive(), "closing the main window did not end the event loop");
    QCOMPARE(lastClosed.count(), 1);
    QVERIFY(!rig.Main().isVisible());
    QCOMPARE(rig.sound.beeps, 0);
    QCOMPARE(rig.blocks.Takes().size(), 0u);
    // Closing the window ends the loop and never reaches the process port; only the exit command
    // does that.
    QVERIFY(!rig.process.ended);
}

void ProgramTest::FocusStartsOnTheSliderAndTabsThroughTheButtons() {
    Rig rig;
    rig.Start();
    qt::Form1& main = rig.Main();
    main.activateWindow();
    // Without an active window focusWidget can be null, and the keys below are sent to whatever it
    // returns.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QCOMPARE(QApplication::focusWidget(), main.Slider());
    // The order in which Tab must visit the controls, starting from the slider. The slider stands
    // last to show that the chain closes into a ring.
    const QList<QWidget*> order{Named<ozm::qt::GoldButton>(main, "Command1"), Named<ozm::qt::GoldButton>(main, "Command2"), Named<ozm::qt::GoldButton>(main, "Command3"), main.Slider()};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Space on a focused button runs its command: About from the keyboard alone.
    QTest::keyClick(main.Slider(), Qt::Key_Tab);
    QTest::keyClick(Named<ozm::qt::GoldButton>(main, "Command1"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Named<ozm::qt::GoldButton>(main, "Command2"));
    QTest::keyClick(Named<ozm::qt::GoldButton>(main, "Command2"), Qt::Key_Space);
    qt::Form2* about = rig.program->About();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowActive(about));
    QCOMPARE(QApplication::focusWidget(), Named<ozm::qt::GoldButton>(*about, "GoldButton1"));
    QTest::keyClick(Named<ozm::qt::GoldButton>(*about, "GoldButton1"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Named<ozm::qt::GoldButton>(*about, "GoldButton1"));  // the only control that takes it
    QTest::keyClick(Named<ozm::qt::GoldButton>(*about, "GoldButton1"), Qt::Key_Space);
    QVERIFY(main.isVisible());
}

void ProgramTest::ScreenReaderReadsFiguresAndReachesCommands() {
    Rig rig;
    rig.Start();
    qt::Form1& main = rig.Main();

    // The expected role, spoken name and value of each figure; the values are those of the Rig's
    // default snapshot, 62 percent in use and a slider at 64,000.
    const struct {
        QWidget* widget;
        QAccessible::Role role;
        QString name;
        int value;
    } figures[] = {
        {main.FigureBar(ozm::Bar::prbar), QAccessible::ProgressBar, "Использовано, %", 62},
        {main.FigureBar(ozm::Bar::prbar2), QAccessible::ProgressBar, "Свободно, %", 38},
        {main.Slider(), QAccessible::Slider, "Почистить, Кб", 64000},
    };
    for (const auto& f : figures) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f.widget);
        QVERIFY(a);
        QCOMPARE(a->role(), f.role);
        QCOMPARE(a->text(QAccessible::Name), f.name);
        QVERIFY(a->valueInterface());
        QCOMPARE(a->valueInterface()->currentValue().toInt(), f.value);
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(main.Slider())->valueInterface()->maximumValue().toInt(), 503760);
    // The values follow the figures.
    rig.memory.load = 30;
    rig.Tick();
    QCOMPARE(QAccessible::queryAccessibleInterface(main.FigureBar(ozm::Bar::prbar))->valueInterface()->currentValue().toInt(), 30);
    // The bars' values are theirs to show, not a screen reader's to set: read-only, with no
    // action of their own.
    for (QProgressBar* bar : {main.FigureBar(ozm::Bar::prbar), main.FigureBar(ozm::Bar::prbar2)}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(a->state().readOnly);
        QVERIFY(!a->actionInterface() || a->actionInterface()->actionNames().isEmpty());
        const int before = bar->value();
        // The bars now stand at 30 and 70, so adding 10 stays within 0 to 100. If the value does
        // not move, it is because the bar refuses the change, not because the range cut it off.
        a->valueInterface()->setCurrentValue(before + 10);
        QCOMPARE(bar->value(), before);
        QCOMPARE(a->valueInterface()->minimumValue().toInt(), 0);
        QCOMPARE(a->valueInterface()->maximumValue().toInt(), 100);
    }

    for (qt::GoldButton* b : {Named<ozm::qt::GoldButton>(main, "Command1"), Named<ozm::qt::GoldButton>(main, "Command2"), Named<ozm::qt::GoldButton>(main, "Command3")}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), b->text());
        QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    QAccessible::queryAccessibleInterface(Named<ozm::qt::GoldButton>(main, "Command2"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(rig.program->About());  // the press is animated, so the click comes a moment later
    QCOMPARE(QAccessible::queryAccessibleInterface(Named<QLabel>(*rig.program->About(), "Label2"))->text(QAccessible::Description),
             QString("Нажми чтобы написать письмо."));
}

// What one run does. CleanAtZeroAgain and RefreshAfterCleanAtZero click the same button; the
// second adds a tick, to see the figures written after the slider has jumped to its maximum.
enum class Again { Clean, CleanAtZeroAgain, Exit, AboutThenOk, SliderClick, RefreshAfterCleanAtZero };
Q_DECLARE_METATYPE(Again)

void ProgramTest::EachCommandASecondTimeDoesWhatTheFirstDid_data() {
    QTest::addColumn<Again>("command");
    QTest::addColumn<int>("amount");  // the slider before each run; -1: as the first run left it
    QTest::addColumn<QString>("takes");  // what each run asks for
    QTest::addColumn<int>("after");      // the slider after each run; -1: where the run left it
    QTest::newRow("Clean") << Again::Clean << 250 << "303001+,1+" << 250;
    QTest::newRow("Clean at 0, the slider back at 0") << Again::CleanAtZeroAgain << 0 << "610557121+,1+" << 503760;
    QTest::newRow("Exit") << Again::Exit << 100 << "121201+,1+" << 100;
    QTest::newRow("About then OK") << Again::AboutThenOk << 250 << "" << 250;
    QTest::newRow("slider click") << Again::SliderClick << 250 << "" << -1;
    QTest::newRow("refresh after a clean-out at 0") << Again::RefreshAfterCleanAtZero << 0 << "610557121+,1+"
                                                    << 503760;
}

// Each command run a second time on what the first run left in the real widgets (the About
// window unloaded but not yet destroyed, the main window's kept place, MemBlock's one byte):
// the second run does all that the first did.
void ProgramTest::EachCommandASecondTimeDoesWhatTheFirstDid() {
    QFETCH(Again, command);
    QFETCH(int, amount);
    QFETCH(QString, takes);
    QFETCH(int, after);
    Rig rig;
    rig.Start();
    qt::Form1& main = rig.Main();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.Timer1->stop();  // the ticks come when the rows say
    // Length of the request text when the previous run ended; the next run's requests start after
    // it.
    qsizetype asked = 0;
    for (int run = 1; run <= 2; ++run) {
        const QByteArray where = QByteArray("run ") + QByteArray::number(run);
        main.Slider()->setValue(amount);
        const int beeps = rig.sound.beeps;
        // The fake's flag stays set after an exit command, so it is cleared to let the second run
        // prove itself.
        rig.process.ended = false;
        // Each run sees 8 KB less than the one before, 196,600 and then 196,592, so a caption left
        // over from the first run cannot pass for a fresh one.
        rig.memory.avail -= 8192;
        const int snapshots = rig.memory.calls;
        // A marker that no command writes: finding it afterwards proves that the caption was left
        // alone.
        main.Figure(ozm::Label::L4)->setText("before");
        // The About rows move the window to (100, 50) and then (200, 100), so returning to the
        // first run's place would show. Other commands keep the current position, and the loop
        // below is then skipped.
        const QPoint place = command == Again::AboutThenOk ? QPoint(100 * run, 50 * run) : main.pos();
        // Held where it is placed until it has stood still there for a second after each
        // showing; moves after that are the user's (a busy machine may need another try).
        for (int attempt = 0; attempt < 5 && main.pos() != place; ++attempt) {
            QTest::qWait(1100);
            main.move(place);
            QApplication::processEvents();
        }
        QCOMPARE(main.pos(), place);
        // Set where a case makes a tick; it decides below whether a snapshot and new captions are
        // expected.
        bool refreshes = false;

        switch (command) {
            case Again::Clean:
            case Again::CleanAtZeroAgain:
                QTest::mouseClick(Named<ozm::qt::GoldButton>(main, "Command1"), Qt::LeftButton);
                break;
            case Again::Exit: QTest::mouseClick(Named<ozm::qt::GoldButton>(main, "Command3"), Qt::LeftButton); break;
            case Again::AboutThenOk: {
                QTest::mouseClick(Named<ozm::qt::GoldButton>(main, "Command2"), Qt::LeftButton);
                qt::Form2* about = rig.program->About();
                QVERIFY2(about && about->isVisible(), where);
                QVERIFY2(!main.isVisible(), where);
                QCOMPARE(about->geometry(), QRect(370, 312, 399, 203));
                // This tick comes while the main window is hidden, and its captions must be
                // brought up to date all the same.
                rig.Tick();
                refreshes = true;
                about->move(10, 10);  // dragged away: the next one opens at its place all the same
                // OK; the next run's click may come before the unloaded window is destroyed.
                QTest::mouseClick(Named<ozm::qt::GoldButton>(*about, "GoldButton1"), Qt::LeftButton);
                QCOMPARE(rig.program->About(), nullptr);
                QVERIFY2(main.isVisible(), where);
                break;
            }
            case Again::SliderClick: ClickBesideThumb(main.Slider()); break;
            case Again::RefreshAfterCleanAtZero:
                QTest::mouseClick(Named<ozm::qt::GoldButton>(main, "Command1"), Qt::LeftButton);
                rig.Tick();
                refreshes = true;
                break;
        }

        // Cuts out this run's part of the text, stepping over the comma that joins it to the
        // earlier part. The first run's "303001+,1+" is 10 characters long, so the second run's
        // part starts at 11.
        const QString asks = rig.Requests().mid(asked ? asked + 1 : 0);
        asked = rig.Requests().size();
        QCOMPARE(asks, takes);
        QCOMPARE(rig.sound.beeps - beeps, takes.isEmpty() ? 0 : 1);
        QCOMPARE(rig.process.ended, command == Again::Exit);
        const int value = after >= 0 ? after : main.Slider()->value();
        if (after < 0) QVERIFY2(value != amount, "the click did not move the thumb");
        QCOMPARE(main.Slider()->value(), value);
        // The amount is written by a tick or by a click on the slider. A clean-out or an exit
        // leaves the marker, even where it moves the thumb from 0 to 503,760.
        const bool showsAmount = refreshes || command == Again::SliderClick;
        QCOMPARE(main.Figure(ozm::Label::L4)->text(), showsAmount ? Amount(value) : QString("before"));
        // A tick takes exactly one snapshot, and the commands by themselves take none.
        QCOMPARE(rig.memory.calls - snapshots, refreshes ? 1 : 0);
        if (refreshes)
            QCOMPARE(main.Figure(ozm::Label::L2)->text(),
                     QString("Свободно: %1 Кб. ( 38% ).").arg(QString::fromStdString(GroupedText((kAvail196608 - 8192 * run) / 1024.0))));
        QVERIFY2(main.isVisible(), where);
        QCOMPARE(main.pos(), place);  // where the user left it, About and OK or not
    }
    FlushDeletes();
    QCOMPARE(rig.program->About(), nullptr);
    // No block exists if nothing was ever requested; after a clean-out or an exit it holds one
    // byte.
    QCOMPARE(rig.program->Logic().Block().Size(), takes.isEmpty() ? std::nullopt : std::optional<std::size_t>(1));
    // Two runs make four granted requests, yet one block is outstanding: the others have been
    // given back, so repeating a command does not pile up memory.
    QCOMPARE(rig.blocks.outstanding, takes.isEmpty() ? 0u : 1u);
}

// Supplies main with the application object the widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ProgramTest)
#include "program_test.moc"
