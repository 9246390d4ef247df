// kelvadore-make: turns a picture pair into a puzzle set without the maker window.
//
//   kelvadore-make [--store DIR] [--dry-run] NAME BASE.jpg ALTERED.jpg
//
// Finds the differences, prints each box as "left,top,width,height" in canvas twips on
// standard output, and (unless --dry-run) saves the set through the maker's own checks and
// all-or-nothing save. Exit status 0 on success; on any failure one line on standard error,
// exit status 1 and nothing written.

#include "maker/makeset.h"
#include "plugins/finder/finder.h"
#include "store/puzzlestore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

const QString kProgram = QStringLiteral("kelvadore-make");

QString usage() {
    return QStringLiteral(
               "用法: %1 [--store 文件夹] [--dry-run] 名称 原始图片.jpg 找茬图片.jpg\n"
               "\n"
               "找出两张图片的不同之处,每处一行输出框框 左,上,宽,高(单位 twip,\n"
               "画布 6735×6855),然后把找茬图保存为“名称”。至少要找到 10 处不同。\n"
               "\n"
               "  --store 文件夹  保存到这个文件夹(默认: 程序的找茬图文件夹 %2)\n"
               "  --dry-run       只找框框并检查,不保存任何文件\n"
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

QString pairProblemText(const kv::PairDifferences& found, const QString& base,
                        const QString& altered) {
    const auto native = [](const QString& p) { return QDir::toNativeSeparators(p); };
    switch (found.problem) {
    case kv::PairProblem::BaseNotChosen:
        return QStringLiteral("没有给出原始图片");
    case kv::PairProblem::AlteredNotChosen:
        return QStringLiteral("没有给出找茬图片");
    case kv::PairProblem::BaseMissing:
        return QStringLiteral("找不到原始图片 %1").arg(native(base));
    case kv::PairProblem::AlteredMissing:
        return QStringLiteral("找不到找茬图片 %1").arg(native(altered));
    case kv::PairProblem::BaseUnreadable:
        return QStringLiteral("原始图片 %1 无法打开,%2")
            .arg(native(base), kv::pictureFaultText(found.fault, found.faultReason));
    case kv::PairProblem::AlteredUnreadable:
        return QStringLiteral("找茬图片 %1 无法打开,%2")
            .arg(native(altered), kv::pictureFaultText(found.fault, found.faultReason));
    case kv::PairProblem::SizesDiffer:
        return QStringLiteral("原始图片和找茬图片的大小必须一样: 原始图片 %1×%2 像素, "
                              "找茬图片 %3×%4 像素")
            .arg(found.baseSize.width())
            .arg(found.baseSize.height())
            .arg(found.alteredSize.width())
            .arg(found.alteredSize.height());
    case kv::PairProblem::None:
        break;
    }
    return {};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kProgram);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption store(QStringLiteral("store"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"));
    const QCommandLineOption help(QStringLiteral("help"));
    parser.addOptions({store, dryRun, help});
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText() + QStringLiteral(" (用法见 --help)"));
    if (parser.isSet(help)) {
        QTextStream(stdout) << usage();
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    if (args.size() != 3)
        return fail(QStringLiteral("需要三个参数: 名称 原始图片.jpg 找茬图片.jpg (用法见 --help)"));
    const QString& name = args[0];
    // Relative paths are taken from the current folder and kept absolute from here on.
    const auto absolute = [](const QString& path) {
        return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    };
    const QString basePath = absolute(args[1]);
    const QString alteredPath = absolute(args[2]);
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

    const kv::PairDifferences found = kv::findDifferencesInFiles(basePath, alteredPath);
    if (found.problem != kv::PairProblem::None)
        return fail(pairProblemText(found, args[1], args[2]));
    if (found.boxes.size() < std::size_t(kv::kMinimumBoxes))
        return fail(QStringLiteral("只找到了 %1 处不同,至少要有 %2 处才可以制作")
                        .arg(found.boxes.size())
                        .arg(kv::kMinimumBoxes));

    const kv::MakeRequest request{storeFolder, name, basePath, alteredPath, found.boxes};
    if (parser.isSet(dryRun)) {
        if (const auto refused = kv::checkMakeRequest(request))
            return fail(refused->text);
    } else {
        const kv::MakeOutcome outcome = kv::makeSet(request);
        if (!outcome.saved)
            return fail(outcome.text);
    }
    QTextStream out(stdout);
    for (const kv::RegionTwips& box : found.boxes)
        out << kv::regionText(box.left, box.top, box.width, box.height) << '\n';
    return 0;
}
