// The floor for the Linux program's start: a Qt Widgets window of the main window's size and
// nothing in it, built against the same Qt (start_bench.sh times the two).
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.setFixedSize(391, 168);
    window.show();
    return app.exec();
}
