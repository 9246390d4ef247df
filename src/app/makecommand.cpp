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

QString usage() {
    return QStringLiteral(
               "用法: %1 [--store 文件夹] [--dry-run] 名称 原始图片.jpg 找茬图片.jpg\n"
               "      %1 [--store 文件夹] [--dry-run] [--level 简单|普通|困难] [--seed 数字]\n"
               "         名称 照片\n"
               "\n"
               "找出两张图片的不同之处,每处一行输出框框 左,上,宽,高(单位 twip,\n"
               "画布 6735×6855),然后把找茬图保存为“名称”。至少要找到 10 处不同。\n"
               "\n"
               "只给一张照片(JPG 或 PNG)时,程序自己在照片里画出不同之处:照片的中间部分\n"
               "是原始图片,画好的是找茬图片,同样每处一行输出框框。内容太少的照片\n"
               "(一面墙、一片天空)无法公平地制作,会被拒绝。\n"
               "\n"
               "  --store 文件夹  保存到这个文件夹(默认: 程序的找茬图文件夹 %2)\n"
               "  --dry-run       只找框框并检查,不保存任何文件\n"
               "  --level 难度    只给照片时: 简单(10-12 处)、普通(12-14 处,默认)或\n"
               "                  困难(14-16 处,更小更难找)\n"
               "  --seed 数字     只给照片时: 同一张照片、难度和数字总是画出同样的找茬图\n"
               "                  (默认 1)\n"
               "  --help          显示这个说明\n"
               "\n"
               "成功时退出码为 0;出错时在标准错误输出一行说明,退出码为 1,不写入任何文件。\n")
        .arg(kProgram, QDir::toNativeSeparators(kv::storeFolder()));
}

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
        return fail(parser.errorText() + QStringLiteral(" (用法见 --help)"));
    if (parser.isSet(help)) {
        QTextStream(stdout) << usage();
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    const bool fromPhoto = args.size() == 2;
    if (args.size() != 3 && !fromPhoto)
        return fail(QStringLiteral("需要三个参数: 名称 原始图片.jpg 找茬图片.jpg,"
                                   "或者两个参数: 名称 照片 (用法见 --help)"));
    if (!fromPhoto && (parser.isSet(level) || parser.isSet(seed)))
        return fail(QStringLiteral("--level 和 --seed 只用于一张照片 (用法见 --help)"));
    kv::scenes::Level chosenLevel = kv::scenes::Level::Normal;
    if (parser.isSet(level)) {
        const auto named = kv::scenes::levelFromName(parser.value(level));
        if (!named)
            return fail(QStringLiteral("--level 只能是 简单、普通 或 困难"));
        chosenLevel = *named;
    }
    quint32 chosenSeed = 1;
    if (parser.isSet(seed)) {
        bool ok = false;
        chosenSeed = parser.value(seed).toUInt(&ok);
        if (!ok)
            return fail(QStringLiteral("--seed 需要一个不小于 0 的整数"));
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
        return fail(QStringLiteral("--store 需要一个文件夹"));

    // The name first: finding the differences of large photos takes a moment.
    if (name.isEmpty())
        return fail(QStringLiteral("找茬图名称不能是空的"));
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
            return fail(QStringLiteral("无法创建临时文件夹: ") + painted.errorString());
        basePath = painted.filePath(QStringLiteral("1.jpg"));
        alteredPath = painted.filePath(QStringLiteral("2.jpg"));
        for (const auto& [path, bytes] :
             {std::pair{basePath, jpegs.base}, {alteredPath, jpegs.altered}}) {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                !file.commit())
                return fail(
                    QStringLiteral("无法写入临时文件 %1").arg(QDir::toNativeSeparators(path)));
        }
        boxes = puzzle.boxes;
    } else {
        kv::PairDifferences found = kv::findDifferencesInFiles(basePath, alteredPath);
        if (!found)
            return fail(kv::pairProblemLine(found.failure(), args[1], args[2]));
        boxes = std::move(found->boxes);
    }
    if (boxes.size() < std::size_t(kv::kMinimumBoxes))
        return fail(QStringLiteral("只找到了 %1 处不同,至少要有 %2 处才可以制作")
                        .arg(boxes.size())
                        .arg(kv::kMinimumBoxes));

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
