// kelvadore-make: turns a picture pair, or one photo, into a puzzle set without the maker
// window.
//
//   kelvadore-make [--store DIR] [--dry-run] NAME BASE.jpg ALTERED.jpg
//   kelvadore-make [--store DIR] [--dry-run] [--level 简单|普通|困难] [--seed N] NAME PHOTO
//
// Finds the differences of the pair, or paints them into the photo, prints each box as
// "left,top,width,height" in canvas twips on standard output, and (unless --dry-run) saves the set
// through the maker's own checks and all-or-nothing save. Exit status 0 on success; on any failure
// one line on standard error, exit status 1 and nothing written.

#include "maker/makeset.h"
#include "photo/photopuzzle.h"
#include "plugins/finder/finder.h"
#include "store/puzzlestore.h"
#include "texts/messages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

const QString kProgram = QStringLiteral("kelvadore-make");

// One line on standard error, then exit status 1.
int fail(const QString& message) {
    QString line = message;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\n', u' ');
    QTextStream(stderr) << kProgram << ": " << line << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kProgram);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption store(QStringLiteral("store"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"));
    const QCommandLineOption level(QStringLiteral("level"), QString(), QStringLiteral("LEVEL"));
    const QCommandLineOption seed(QStringLiteral("seed"), QString(), QStringLiteral("N"));
    const QCommandLineOption help(QStringLiteral("help"));
    parser.addOptions({store, dryRun, level, seed, help});
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(
            kv::makeCommandMessage(kv::MakeCommandProblem::BadOption, {parser.errorText()}));
    if (parser.isSet(help)) {
        QTextStream(stdout) << kv::makeCommandUsage(kProgram,
                                                    QDir::toNativeSeparators(kv::storeFolder()));
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    const bool fromPhoto = args.size() == 2;
    if (args.size() != 3 && !fromPhoto)
        return fail(kv::makeCommandMessage(kv::MakeCommandProblem::WrongArguments));
    if (!fromPhoto && (parser.isSet(level) || parser.isSet(seed)))
        return fail(kv::makeCommandMessage(kv::MakeCommandProblem::PhotoOptionsWithPair));
    kv::scenes::Level chosenLevel = kv::scenes::Level::Normal;
    if (parser.isSet(level)) {
        const auto named = kv::scenes::levelFromName(parser.value(level));
        if (!named)
            return fail(kv::makeCommandMessage(kv::MakeCommandProblem::BadLevel));
        chosenLevel = *named;
    }
    quint32 chosenSeed = 1;
    if (parser.isSet(seed)) {
        bool ok = false;
        chosenSeed = parser.value(seed).toUInt(&ok);
        if (!ok)
            return fail(kv::makeCommandMessage(kv::MakeCommandProblem::BadSeed));
    }
    const QString& name = args[0];
    // Relative paths are taken from the current folder and kept absolute from here on.
    const auto absolute = [](const QString& path) {
        return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    };
    QString basePath = absolute(args[1]);
    QString alteredPath = fromPhoto ? QString() : absolute(args[2]);
    const QString storeFolder =
        parser.isSet(store) ? absolute(parser.value(store)) : kv::storeFolder();
    if (storeFolder.isEmpty())
        return fail(kv::makeCommandMessage(kv::MakeCommandProblem::NoStoreFolder));

    // The name first: finding the differences of large photos takes a moment.
    if (name.isEmpty())
        return fail(kv::makeCommandMessage(kv::MakeCommandProblem::EmptyName));
    if (const kv::SetNameProblem problem = kv::checkSetName(name);
        problem != kv::SetNameProblem::None)
        return fail(kv::setNameMessage(problem));

    std::vector<kv::RegionTwips> boxes;
    // The painted pictures wait in a folder of their own until the set is saved.
    QTemporaryDir painted;
    if (fromPhoto) {
        kv::photo::PuzzleJpegs jpegs;
        const kv::PhotoPuzzle puzzle =
            kv::photo::makeCheckedPhotoPuzzle(basePath, chosenLevel, chosenSeed, jpegs);
        if (puzzle.problem != kv::PhotoProblem::None)
            return fail(kv::photoProblemText(puzzle, basePath));
        if (!painted.isValid())
            return fail(kv::makeCommandMessage(kv::MakeCommandProblem::NoTemporaryFolder,
                                               {painted.errorString()}));
        basePath = painted.filePath(QStringLiteral("1.jpg"));
        alteredPath = painted.filePath(QStringLiteral("2.jpg"));
        for (const auto& [path, bytes] :
             {std::pair{basePath, jpegs.base}, {alteredPath, jpegs.altered}}) {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                !file.commit())
                return fail(kv::makeCommandMessage(kv::MakeCommandProblem::TemporaryFileUnwritable,
                                                   {QDir::toNativeSeparators(path)}));
        }
        boxes = puzzle.boxes;
    } else {
        kv::PairDifferences found = kv::findDifferencesInFiles(basePath, alteredPath);
        if (!found)
            return fail(kv::pairProblemLine(found.failure(), args[1], args[2]));
        boxes = std::move(found->boxes);
    }
    if (boxes.size() < std::size_t(kv::kMinimumBoxes))
        return fail(kv::makeCommandMessage(
            kv::MakeCommandProblem::TooFewBoxes,
            {QString::number(boxes.size()), QString::number(kv::kMinimumBoxes)}));

    const kv::MakeRequest request{storeFolder, name, basePath, alteredPath, boxes};
    if (parser.isSet(dryRun)) {
        if (const auto refused = kv::checkMakeRequest(request))
            return fail(kv::makeFailureMessage(*refused).text);
    } else {
        const kv::MakeResult made = kv::makeSet(request);
        if (!made)
            return fail(kv::makeFailureMessage(made.failure()).text);
    }
    QTextStream out(stdout);
    for (const kv::RegionTwips& box : boxes)
        out << kv::regionText(box.left, box.top, box.width, box.height) << '\n';
    return 0;
}
