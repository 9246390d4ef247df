// kelvadore-icongen: renders the program's icon as PNG files in the hicolor theme layout.
//
//   kelvadore-icongen <folder> <icon-name>
//
// writes <folder>/<N>x<N>/apps/<icon-name>.png for each installed size N.

#include "widgets/appicon.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: kelvadore-icongen <folder> <icon-name>\n";
        return 2;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
        const QString file = QDir(dir).filePath(args[2] + QStringLiteral(".png"));
        if (!QDir().mkpath(dir) || !kv::appIconImage(size).save(file, "PNG")) {
            QTextStream(stderr) << "kelvadore-icongen: cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
