/*
 * Turns the codes and facts that other layers report into Chinese sentences for windows, message
 * boxes and the command line. A Failure carries a code, a subject and a list of detail strings
 * whose meaning depends on their position, so each switch reads the places that belong to its
 * code. Picture faults take a shared path: pictureFaultReason words the fault, and
 * pictureFaultText wraps it for the maker, photo and pair messages, while set-up messages use the
 * reason directly. No function here keeps state between calls, so they can be called in any order.
 */
#include "texts/messages.h"

#include "game/gamerules.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

const QString kHintTitle = QStringLiteral("提示");
// Separates the paragraphs of the window texts. The command-line texts don't use it: their
// messages stay on one line, and the help text has plain "\n".
const QString kLineBreak = QStringLiteral("\r\n");

// A relative path is completed from the current working directory, so the user sees where the file
// really is.
QString native(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Gives an empty string for a place the list doesn't have, so a failure with too few details still
// yields a sentence, with a gap in it. Only the upper end is checked: `i` must not be negative.
QString detail(const QStringList& details, int i) {
    return i < details.size() ? details.at(i) : QString();
}

// What is wrong with a set, after "无法开始:".
QString setupProblemText(const Failure<SetupProblem>& failure) {
    // Place 0 is the file the sentence names, place 1 the fact about it. For the two picture codes
    // place 1 is instead where the picture's own failure begins.
    const QString entry = detail(failure.details, 0);
    const QString second = detail(failure.details, 1);
    switch (failure.code) {
    case SetupProblem::ProfileUnreadable:
        return QStringLiteral("找不到或无法读取文件 %1。").arg(entry);
    // The limit in `second` is put in as it comes and must already be in megabytes.
    case SetupProblem::ProfileTooLarge:
        return QStringLiteral("文件 %1 超过 %2 MB,不是找茬图的配置文件。").arg(entry, second);
    case SetupProblem::CountNotANumber:
        return QStringLiteral("文件 %1 中的不同之处数目“%2”不是有效的数字。").arg(entry, second);
    case SetupProblem::TooFewRegions: {
        // A set without a profile name gets no file part: with "a.dat" and "4" the text begins "文件
        // a.dat 只有 4 处不同", without an entry it begins "只有 4 处不同". The first arg call fills %1 and
        // %2 together, which leaves %3 as the lowest marker for the number.
        const QString where = entry.isEmpty() ? QString() : QStringLiteral("文件 %1 ").arg(entry);
        return QStringLiteral("%1只有 %2 处不同,至少需要 %3 处。")
            .arg(where, second)
            .arg(kDifferencesPerGame);
    }
    case SetupProblem::TooManyRegions:
        return QStringLiteral("不同之处太多。");
    // %2 stands twice and one argument fills both: region "3" reads "第 3 处不同(键 3)".
    case SetupProblem::RegionIncomplete:
        return QStringLiteral("文件 %1 中第 %2 处不同(键 %2)缺失或不是四个有效的数字,"
                              "或宽高不为正。")
            .arg(entry, second);
    case SetupProblem::RegionUnreachable:
        // Without a profile there is no key to point at, so only the region's number is named.
        if (entry.isEmpty())
            return QStringLiteral("第 %1 处不同在画面之外或太小,玩家无法点中。").arg(second);
        return QStringLiteral("文件 %1 中第 %2 处不同(键 %2)在画面之外或太小,"
                              "玩家无法点中。")
            .arg(entry, second);
    case SetupProblem::NoBasePicture:
        return QStringLiteral("没有原始图片。");
    case SetupProblem::NoAlteredPicture:
        return QStringLiteral("没有找茬图片。");
    // The picture's name takes place 0, so its failure is unpacked from place 1 on. Whatever
    // builds these details must keep the name in front, or the fault would be read from the wrong
    // string.
    case SetupProblem::BasePictureFailed:
        return QStringLiteral("原始图片 %1 %2。")
            .arg(entry, pictureFaultReason(pictureFailureFrom(failure.details, 1)));
    case SetupProblem::AlteredPictureFailed:
        return QStringLiteral("找茬图片 %1 %2。")
            .arg(entry, pictureFaultReason(pictureFailureFrom(failure.details, 1)));
    // Gives an empty text, after which setupMessage would end at its colon.
    case SetupProblem::None:
        break;
    }
    return {};
}

QString sizeText(const QString& width, const QString& height) {
    return QStringLiteral("%1×%2 像素").arg(width, height);
}

// Builds the body of the maker's message box. `failure.subject` is the path the problem is about
// and goes on a line of its own; the details hold the other facts. The three lambdas keep the
// wording for the base and the altered picture alike.
QString makeProblemText(const Failure<MakeProblem>& failure) {
    // An empty subject stays empty rather than being turned into an absolute path.
    const QString path = failure.subject.isEmpty() ? QString() : native(failure.subject);
    const QStringList& d = failure.details;
    auto notChosen = [](const QString& what, const QString& button) {
        return QStringLiteral("还没有选择%1,请先点击\"%2\"。").arg(what, button);
    };
    auto missing = [&](const QString& what, const QString& button) {
        return QStringLiteral("找不到%1,请点击\"%2\"重新选择:").arg(what, button) + kLineBreak +
               path;
    };
    // The path travels as the subject here, so the picture's failure starts at place 0 of the
    // details, not at 1 as in setupProblemText.
    auto unusable = [&](const QString& what) {
        return QStringLiteral("%1无法打开,%2:")
                   .arg(what, pictureFaultText(pictureFailureFrom(d, 0))) +
               kLineBreak + path;
    };
    switch (failure.code) {
    // The 10 is part of the sentence and doesn't follow kDifferencesPerGame.
    case MakeProblem::TooFewBoxes:
        return QStringLiteral("请至少要选出10处不同的地方,才可以制作!");
    case MakeProblem::NameEmpty:
        return QStringLiteral("请在上面的文本框内为你的找茬图设置一个好听的名字吧!");
    // The exact name problem travels as a decimal number in place 0 and is cast back to the enum.
    // A missing or non-numeric detail converts to 0.
    case MakeProblem::BadName:
        return setNameMessage(SetNameProblem(detail(d, 0).toInt()));
    case MakeProblem::BaseNotChosen:
        return notChosen(QStringLiteral("原始图片"), QStringLiteral("打开原始图片"));
    case MakeProblem::AlteredNotChosen:
        return notChosen(QStringLiteral("找茬图片"), QStringLiteral("打开找茬图片"));
    case MakeProblem::BaseMissing:
        return missing(QStringLiteral("原始图片"), QStringLiteral("打开原始图片"));
    case MakeProblem::AlteredMissing:
        return missing(QStringLiteral("找茬图片"), QStringLiteral("打开找茬图片"));
    case MakeProblem::BaseUnusable:
        return unusable(QStringLiteral("原始图片"));
    case MakeProblem::AlteredUnusable:
        return unusable(QStringLiteral("找茬图片"));
    // The details are base width, base height, altered width, altered height, in that order.
    case MakeProblem::SizesDiffer:
        return QStringLiteral("原始图片和找茬图片的大小必须一样:") + kLineBreak +
               QStringLiteral("原始图片 ") + sizeText(detail(d, 0), detail(d, 1)) + kLineBreak +
               QStringLiteral("找茬图片 ") + sizeText(detail(d, 2), detail(d, 3));
    case MakeProblem::StoreFolderMissing:
        return QStringLiteral("无法创建保存找茬图的文件夹:") + kLineBreak + path;
    case MakeProblem::TargetNotAFile:
        return QStringLiteral("无法保存,这个位置已经被一个文件夹占用:") + kLineBreak + path +
               kLineBreak + QStringLiteral("请换一个名称。");
    case MakeProblem::SourceUnreadable:
        return QStringLiteral("无法读取文件:") + kLineBreak + path + kLineBreak +
               QStringLiteral("找茬图没有保存。");
    case MakeProblem::Incomplete:
        return QStringLiteral("找茬图没有完整保存,缺少文件:") + kLineBreak + path;
    // Both codes leave the switch for the text below it, so None also reads as a failed write
    // rather than as an empty string.
    case MakeProblem::WriteFailed:
    case MakeProblem::None:
        break;
    }
    return QStringLiteral("无法把找茬图保存到:") + kLineBreak + path + kLineBreak +
           QStringLiteral("请检查磁盘空间和写入权限。原有的文件都没有改动。");
}

} // namespace

// Both strings go in through one arg call, so a set name containing "%2" is shown as it is and not
// taken for a marker.
QString setupMessage(const Failure<SetupProblem>& failure) {
    return QStringLiteral("找茬图“%1”无法开始:%2").arg(failure.subject, setupProblemText(failure));
}

QString winTimeText(const WinTime& win) {
    // With a new record the best time is left out. Otherwise 42 seconds against a best of 37 reads
    // "用时 42 秒,最好成绩 37 秒".
    if (win.newRecord)
        return QStringLiteral("用时 %1 秒,新纪录!").arg(win.seconds);
    return QStringLiteral("用时 %1 秒,最好成绩 %2 秒").arg(win.seconds).arg(win.best);
}

// The test is for the presence of a record, not its value: a best time of 0 would still be shown.
QString bestTimeText(std::optional<int> best) {
    return best ? QStringLiteral("最好成绩 %1 秒").arg(*best) : QString();
}

QString streakText(int days) {
    return QStringLiteral("连续 %1 天").arg(days);
}

QString setNameMessage(SetNameProblem problem) {
    switch (problem) {
    case SetNameProblem::DotName:
        return QStringLiteral("找茬图名称不能是\".\"或\"..\",请换一个名称。");
    case SetNameProblem::BadCharacter:
        return QStringLiteral("找茬图名称里不能有 \\ / : * ? \" < > | 这些符号,也不能有控制字符,"
                              "请换一个名称。");
    case SetNameProblem::EndsWithDotOrBlank:
        return QStringLiteral("找茬图名称不能以点或空格结尾,请换一个名称。");
    case SetNameProblem::TooLong:
        return QStringLiteral("找茬图名称太长了,请换一个短一些的名称。");
    // An empty name gets no sentence here; the maker reports it through MakeProblem::NameEmpty,
    // which has its own text.
    case SetNameProblem::Empty:
    case SetNameProblem::None:
        break;
    }
    return {};
}

QString pictureFaultReason(const PictureFailure& failure) {
    const QStringList& d = failure.details;
    // Details are strings; this reads one as a 64-bit number, and a missing or non-numeric one as
    // 0.
    auto number = [&](int i) { return detail(d, i).toLongLong(); };
    // Expects width, height and the pixel limit in places 1 to 3. The limit is shown in units of 万
    // (10,000), rounded down: 50,000,000 becomes "5000 万像素".
    auto tooManyPixels = [&](const QString& kind) {
        return QStringLiteral("太大(%1×%2 像素;%3最多 %4 万像素)")
            .arg(detail(d, 1), detail(d, 2), kind)
            .arg(number(3) / 10'000);
    };
    // Sizes are divided as whole numbers and so rounded down: 70,000,000 bytes is shown as 66 MB.
    constexpr qint64 kMegabyte = 1024 * 1024;
    switch (failure.code) {
    case PictureFault::Missing:
        return QStringLiteral("不存在");
    case PictureFault::NotOpened:
        return QStringLiteral("无法读取");
    case PictureFault::OutsideStore:
        return QStringLiteral("是指向图库文件夹之外的链接,不予读取");
    case PictureFault::Truncated:
        return QStringLiteral("不完整(文件在图片数据结束之前就断了,可能没有下载或复制完)");
    case PictureFault::TooLarge:
        // Place 0 says which bound was exceeded, and that decides what the later places mean. A
        // number that matches no bound leaves the inner switch and ends at the general "无法读取"
        // text.
        switch (PictureBound(number(0))) {
        // Place 3 is the number of scans here, where the pixel bounds keep their limit.
        case PictureBound::JpegScans:
            return QStringLiteral("太大(%1×%2 像素,分 %3 次扫描,解码要花的时间太长)")
                .arg(detail(d, 1), detail(d, 2), detail(d, 3));
        case PictureBound::JpegPixels:
            return tooManyPixels(QStringLiteral("JPG 图片"));
        case PictureBound::ProgressiveJpegPixels:
            return tooManyPixels(QStringLiteral("渐进式 JPG 图片"));
        case PictureBound::MultiScanJpegPixels:
            return tooManyPixels(QStringLiteral("分多次扫描的 JPG 图片"));
        case PictureBound::OtherPixels:
            return tooManyPixels(QStringLiteral("这种格式的图片"));
        // Place 1 is the file's size in bytes and place 2 the limit. The size may be absent; the
        // string itself is tested, because number() would turn an absent size into 0 and show "0
        // MB".
        case PictureBound::FileBytes:
            if (detail(d, 1).isEmpty())
                return QStringLiteral("太大(图片文件最多 %1 MB)").arg(number(2) / kMegabyte);
            return QStringLiteral("太大(%1 MB;图片文件最多 %2 MB)")
                .arg(number(1) / kMegabyte)
                .arg(number(2) / kMegabyte);
        }
        break;
    case PictureFault::Unreadable:
    case PictureFault::None:
        break;
    }
    return QStringLiteral("无法读取,可能不是图片或已损坏");
}

// The reason follows "它" directly, so each phrase of pictureFaultReason must also read well after
// that word. Truncated, for example, gives "它不完整(…)".
QString pictureFaultText(const PictureFailure& failure) {
    if (failure.code == PictureFault::Unreadable || failure.code == PictureFault::Missing)
        return QStringLiteral("它可能不是JPG图片或者已经损坏");
    return QStringLiteral("它") + pictureFaultReason(failure);
}

QString photoProblemText(const PhotoPuzzle& puzzle, const QString& path) {
    switch (puzzle.problem) {
    case PhotoProblem::NotChosen:
        return QStringLiteral("还没有选择照片。");
    case PhotoProblem::Missing:
        return QStringLiteral("找不到照片:") + kLineBreak + native(path);
    // The puzzle keeps the fault and its details apart, so they are put back into a PictureFailure
    // for the shared wording.
    case PhotoProblem::Unreadable:
        return QStringLiteral("照片无法打开,%1:")
                   .arg(pictureFaultText(PictureFailure{puzzle.fault, path, puzzle.why})) +
               kLineBreak + native(path);
    case PhotoProblem::TooPlain:
        return QStringLiteral("这张照片内容太少，无法公平地制作找茬图，请换一张内容丰富的照片。");
    case PhotoProblem::None:
        break;
    }
    return {};
}

QString photoGameMessage(const PhotoGame& game, const QString& picturesFolder) {
    // Built before the switch because two of the codes end with the same advice. An empty folder
    // gets a note in brackets in place of a path.
    const QString where =
        QStringLiteral("请把照片(JPEG 或 PNG 格式,至少 %1 × %2 像素)放进图片文件夹:")
            .arg(kSmallestPhotoLongSide)
            .arg(kSmallestPhotoShortSide) +
        kLineBreak +
        (picturesFolder.isEmpty() ? QStringLiteral("(系统没有设置图片文件夹)")
                                  : native(picturesFolder)) +
        kLineBreak + QStringLiteral("然后再点“新图”。");
    switch (game.problem) {
    case PhotoGameProblem::NoPhotos:
        return QStringLiteral("没有找到可以做成找茬图的照片。") + kLineBreak + where;
    case PhotoGameProblem::NoneAccepted:
        return QStringLiteral("找到的照片都不适合做找茬图(画面内容太少,或者无法打开)。") +
               kLineBreak + QStringLiteral("请换一些内容丰富的照片。") + kLineBreak + where;
    // Photos wouldn't help in this case, so the folder advice is left out and `game.error` follows
    // on its own line.
    case PhotoGameProblem::NoPainter:
        return QStringLiteral("这次安装缺少把照片做成找茬图的组件,请选择“插画”。") + kLineBreak +
               game.error;
    // A cancelled search gives an empty text, so there is nothing to show for it.
    case PhotoGameProblem::Cancelled:
    case PhotoGameProblem::None:
        break;
    }
    return {};
}

QString pairProblemMessage(const Failure<PairProblem>& failure) {
    const QString base = QStringLiteral("原始图片"), altered = QStringLiteral("找茬图片");
    // Already begins with a line break, so the cases append it directly. Unlike native(), this
    // only changes the separators and doesn't make the path absolute.
    const QString path = kLineBreak + QDir::toNativeSeparators(failure.subject);
    const QStringList& d = failure.details;
    switch (failure.code) {
    case PairProblem::BaseNotChosen:
        return QStringLiteral("还没有选择原始图片,请先点击\"打开原始图片\"。");
    case PairProblem::AlteredNotChosen:
        return QStringLiteral("还没有选择找茬图片,请先点击\"打开找茬图片\"。");
    case PairProblem::BaseMissing:
        return QStringLiteral("找不到%1,请点击\"打开原始图片\"重新选择:").arg(base) + path;
    case PairProblem::AlteredMissing:
        return QStringLiteral("找不到%1,请点击\"打开找茬图片\"重新选择:").arg(altered) + path;
    case PairProblem::BaseUnreadable:
        return QStringLiteral("%1无法打开,%2:").arg(base, pictureFaultText(pictureFailureFrom(d))) +
               path;
    case PairProblem::AlteredUnreadable:
        return QStringLiteral("%1无法打开,%2:")
                   .arg(altered, pictureFaultText(pictureFailureFrom(d))) +
               path;
    case PairProblem::SizesDiffer:
        return QStringLiteral("原始图片和找茬图片的大小必须一样:\r\n原始图片 %1×%2 像素\r\n"
                              "找茬图片 %3×%4 像素")
            .arg(detail(d, 0), detail(d, 1), detail(d, 2), detail(d, 3));
    // Place 0 holds the explanation that comes with the failure, shown below the advice to draw
    // the boxes by hand.
    case PairProblem::FinderMissing:
        return QStringLiteral("这次安装缺少自动找框的组件,请点击\"添加框框\"用手画出框框。") +
               kLineBreak + detail(d, 0);
    case PairProblem::None:
        break;
    }
    return {};
}

// Names the pictures from the two arguments and ignores `failure.subject`. The codes and detail
// places are those of pairProblemMessage, so a change to either must be made in both.
QString pairProblemLine(const Failure<PairProblem>& failure, const QString& basePath,
                        const QString& alteredPath) {
    const QString base = QDir::toNativeSeparators(basePath);
    const QString altered = QDir::toNativeSeparators(alteredPath);
    const QStringList& d = failure.details;
    switch (failure.code) {
    case PairProblem::BaseNotChosen:
        return QStringLiteral("没有给出原始图片");
    case PairProblem::AlteredNotChosen:
        return QStringLiteral("没有给出找茬图片");
    case PairProblem::BaseMissing:
        return QStringLiteral("找不到原始图片 %1").arg(base);
    case PairProblem::AlteredMissing:
        return QStringLiteral("找不到找茬图片 %1").arg(altered);
    case PairProblem::BaseUnreadable:
        return QStringLiteral("原始图片 %1 无法打开,%2")
            .arg(base, pictureFaultText(pictureFailureFrom(d)));
    case PairProblem::AlteredUnreadable:
        return QStringLiteral("找茬图片 %1 无法打开,%2")
            .arg(altered, pictureFaultText(pictureFailureFrom(d)));
    case PairProblem::SizesDiffer:
        return QStringLiteral("原始图片和找茬图片的大小必须一样: 原始图片 %1×%2 像素, "
                              "找茬图片 %3×%4 像素")
            .arg(detail(d, 0), detail(d, 1), detail(d, 2), detail(d, 3));
    // The window's advice names a button, so here the failure's own explanation stands alone.
    case PairProblem::FinderMissing:
        return detail(d, 0);
    case PairProblem::None:
        break;
    }
    return {};
}

QString makeCommandMessage(MakeCommandProblem problem, const QStringList& details) {
    // Added to the problems where the command was put together wrongly; the others say by
    // themselves what to change.
    const QString seeHelp = QStringLiteral(" (用法见 --help)");
    switch (problem) {
    case MakeCommandProblem::BadOption:
        return detail(details, 0) + seeHelp;
    case MakeCommandProblem::WrongArguments:
        return QStringLiteral("需要三个参数: 名称 原始图片.jpg 找茬图片.jpg,"
                              "或者两个参数: 名称 照片") +
               seeHelp;
    case MakeCommandProblem::PhotoOptionsWithPair:
        return QStringLiteral("--level 和 --seed 只用于一张照片") + seeHelp;
    case MakeCommandProblem::BadLevel:
        return QStringLiteral("--level 只能是 简单、普通 或 困难");
    case MakeCommandProblem::BadSeed:
        return QStringLiteral("--seed 需要一个不小于 0 的整数");
    case MakeCommandProblem::NoStoreFolder:
        return QStringLiteral("--store 需要一个文件夹");
    case MakeCommandProblem::EmptyName:
        return QStringLiteral("找茬图名称不能是空的");
    case MakeCommandProblem::NoTemporaryFolder:
        return QStringLiteral("无法创建临时文件夹: ") + detail(details, 0);
    case MakeCommandProblem::TemporaryFileUnwritable:
        return QStringLiteral("无法写入临时文件 %1").arg(detail(details, 0));
    // Both counts come as text, found first: "7" and "10" read "只找到了 7 处不同,至少要有 10 处才可以制作".
    case MakeCommandProblem::TooFewBoxes:
        return QStringLiteral("只找到了 %1 处不同,至少要有 %2 处才可以制作")
            .arg(detail(details, 0), detail(details, 1));
    }
    return {};
}

// One arg call fills both places of %1 and the %2, so a folder name with a percent sign stays
// intact. Limits, defaults and level ranges are plain text here and must be edited by hand when
// the options change.
QString makeCommandUsage(const QString& program, const QString& storeFolder) {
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
        .arg(program, storeFolder);
}

MakeMessage makeFailureMessage(const Failure<MakeProblem>& failure) {
    // Too few boxes is the one refusal whose box has no title.
    return {makeProblemText(failure),
            failure.code == MakeProblem::TooFewBoxes ? QString() : kHintTitle};
}

// The first line speaks of 3 files, which matches the three paths listed after it. QLatin1String
// reads the address as Latin-1, so kAuthorEmail must hold no other characters.
MakeMessage madeMessage(const PuzzleSet& set) {
    const QStringList lines{QStringLiteral("把你伟大的作品也给作者发一份吧!把这3个文件"),
                            native(set.basePath), native(set.alteredPath), native(set.profilePath),
                            QStringLiteral("发到作者的邮箱") + QLatin1String(kAuthorEmail) +
                                QStringLiteral("就可以了")};
    return {lines.join(kLineBreak), QStringLiteral("制作成功")};
}

} // namespace kv
