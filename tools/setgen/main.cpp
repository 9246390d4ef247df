// kelvadore-setgen: draws puzzle sets into a store folder.
//
//   kelvadore-setgen --out <folder> [--seed N] [--preview <folder>]
//       the sets that ship with the game: one per theme, named after the theme
//   kelvadore-setgen --out <folder> [--seed N] [--level 简单|普通|困难] [--count N]
//       N sets (8 when only --level is given) from the seeds N, N+1, ..., the themes in
//       turn, each named after its theme and seed ("花园-778"; at the easy and hard levels
//       with the level too, "花园-困难-778"), so that no set overwrites another
//
// The same options always write the same files.

#include "base/log.h"
#include "scenes/generator.h"
#include "store/canvas.h"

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
    const QCommandLineOption levelOption(
        QStringLiteral("level"),
        QStringLiteral("Level of the sets: 简单, 普通 or 困难 (default 普通)."),
        QStringLiteral("level"));
    const QCommandLineOption countOption(
        QStringLiteral("count"),
        QStringLiteral(
            "Number of sets, from consecutive seeds, each named after its theme and seed."),
        QStringLiteral("N"));
    parser.addOptions({outOption, seedOption, previewOption, levelOption, countOption});
    parser.process(app);

    const QString usage = QStringLiteral(
        "usage: kelvadore-setgen --out <folder> [--seed N] [--level 简单|普通|困难] [--count N] "
        "[--preview <folder>]\n");
    bool seedOk = false;
    const quint32 seed = parser.value(seedOption).toUInt(&seedOk);
    if (!parser.isSet(outOption) || !seedOk) {
        err << usage;
        return 2;
    }
    kv::scenes::Level level = kv::scenes::Level::Normal;
    if (parser.isSet(levelOption)) {
        const auto named = kv::scenes::levelFromName(parser.value(levelOption));
        if (!named) {
            err << "kelvadore-setgen: unknown level \"" << parser.value(levelOption)
                << "\" (简单, 普通 or 困难)\n"
                << usage;
            return 2;
        }
        level = *named;
    }
    const QList<kv::scenes::ThemeInfo>& themes = kv::scenes::themes();
    // Without --level and --count: the bundled sets, every theme from the one seed.
    const bool numbered = parser.isSet(levelOption) || parser.isSet(countOption);
    int count = int(themes.size());
    if (parser.isSet(countOption)) {
        bool countOk = false;
        count = parser.value(countOption).toInt(&countOk);
        if (!countOk || count < 1 || quint64(seed) + quint64(count) - 1 > 0xffffffffull) {
            err << "kelvadore-setgen: --count needs a whole number from 1 on (and seeds that "
                   "stay below 4294967296)\n"
                << usage;
            return 2;
        }
    }
    const QString folder = parser.value(outOption);
    int failed = 0;
    for (int k = 0; k < count; ++k) {
        const quint32 setSeed = numbered ? seed + quint32(k) : seed;
        kv::scenes::ThemeInfo theme = themes.at(k % themes.size());
        if (numbered) {
            QString name = theme.setName;
            if (level != kv::scenes::Level::Normal)
                name += u'-' + kv::scenes::levelName(level);
            theme.setName = name + u'-' + QString::number(setSeed);
            theme.caption += QStringLiteral(" %1").arg(setSeed);
        }
        QString error;
        const auto set = kv::scenes::generateSet(theme, setSeed, &error, level);
        if (!set && numbered) {
            // One seed that gives no fair set does not stop the others.
            qCWarning(kv::lcScenes) << "seed" << setSeed << "skipped:" << error;
            err << "kelvadore-setgen: " << error << " (no set " << theme.setName << ")\n";
            ++failed;
            continue;
        }
        // The store writes a set whole or not at all, so stopping here leaves no half set.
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
                p.drawRect(kv::twipsToPicture(d.region.toRectF(), altered.size(),
                                              kv::PictureEdges::Outward)
                               .toRect()
                               .translated(base.width() + 10, 0));
            p.end();
            sheet.save(QDir(parser.value(previewOption)).filePath(theme.caption + ".png"));
        }
    }
    return failed ? 1 : 0;
}
