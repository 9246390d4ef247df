// The yardstick of bench/startup.py: a bare Qt window of the main window's start size,
// with nothing in it, shown the way the program shows its window.

#include "store/canvas.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(kv::twipsSize(13815, 7665));
    window.show();
    return QApplication::exec();
}
