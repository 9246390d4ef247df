// kelvadore-soundgen: synthesises the game's sound files into a folder.
//
//   kelvadore-soundgen <folder>

#include "synth.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        err << "usage: kelvadore-soundgen <folder>\n";
        return 2;
    }
    QString error;
    if (!kv::soundgen::writeCues(args.at(1), &error)) {
        err << "kelvadore-soundgen: " << error << "\n";
        return 1;
    }
    return 0;
}
