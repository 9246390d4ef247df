// kelvadore-setgen: draws the puzzle sets that ship with the game into a store folder.
//
//   kelvadore-setgen --out <folder> [--seed N] [--preview <folder>]
//
// The same seed always writes the same files.

#include "scenes/generator.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

int main(int argc, char* argv[]) {
    // Nothing is shown; the pictures are drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws Kelvadore's bundled puzzle sets."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("Store folder to write the sets into."),
                                       QStringLiteral("folder"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Seed of the scenes (default 1)."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption previewOption(
        QStringLiteral("preview"),
        QStringLiteral("Also write PNG previews with the boxes drawn in, for checking by eye."),
        QStringLiteral("folder"));
    parser.addOptions({outOption, seedOption, previewOption});
    parser.process(app);

    bool seedOk = false;
    const quint32 seed = parser.value(seedOption).toUInt(&seedOk);
    if (!parser.isSet(outOption) || !seedOk) {
        err << "usage: kelvadore-setgen --out <folder> [--seed N] [--preview <folder>]\n";
        return 2;
    }
    const QString folder = parser.value(outOption);
    for (const kv::scenes::ThemeInfo& theme : kv::scenes::themes()) {
        QString error;
        const auto set = kv::scenes::generateSet(theme, seed, &error);
        if (!set || !kv::scenes::writeSet(*set, folder, &error)) {
            err << "kelvadore-setgen: " << error << "\n";
            return 1;
        }
        out << theme.setName << " (" << theme.caption << "): " << set->differences.size()
            << " differences:";
        for (const auto& d : set->differences)
            out << " " << kv::scenes::changeName(d.kind);
        out << "\n";

        if (parser.isSet(previewOption)) {
            QDir().mkpath(parser.value(previewOption));
            QImage base = QImage::fromData(set->baseJpeg);
            QImage altered = QImage::fromData(set->alteredJpeg);
            QImage sheet(base.width() * 2 + 10, base.height(), QImage::Format_RGB32);
            sheet.fill(Qt::white);
            QPainter p(&sheet);
            p.drawImage(0, 0, base);
            p.drawImage(base.width() + 10, 0, altered);
            p.setPen(QPen(Qt::red, 2));
            for (const auto& d : set->differences)
                p.drawRect(kv::scenes::pixelsForRegion(d.region, altered.size())
                               .translated(base.width() + 10, 0));
            p.end();
            sheet.save(QDir(parser.value(previewOption)).filePath(theme.caption + ".png"));
        }
    }
    return 0;
}
