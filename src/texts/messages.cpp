#include "texts/messages.h"

#include "game/gamerules.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

const QString kHintTitle = QStringLiteral("提示");
const QString kLineBreak = QStringLiteral("\r\n");

QString native(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString detail(const QStringList& details, int i) {
    return i < details.size() ? details.at(i) : QString();
}

// What is wrong with a set, after "无法开始:".
QString setupProblemText(const Failure<SetupProblem>& failure) {
    const QString entry = detail(failure.details, 0);
    const QString second = detail(failure.details, 1);
    switch (failure.code) {
    case SetupProblem::ProfileUnreadable:
        return QStringLiteral("找不到或无法读取文件 %1。").arg(entry);
    case SetupProblem::ProfileTooLarge:
        return QStringLiteral("文件 %1 超过 %2 MB,不是找茬图的配置文件。").arg(entry, second);
    case SetupProblem::CountNotANumber:
        return QStringLiteral("文件 %1 中的不同之处数目“%2”不是有效的数字。").arg(entry, second);
    case SetupProblem::TooFewRegions: {
        const QString where = entry.isEmpty() ? QString() : QStringLiteral("文件 %1 ").arg(entry);
        return QStringLiteral("%1只有 %2 处不同,至少需要 %3 处。")
            .arg(where, second)
            .arg(kDifferencesPerGame);
    }
    case SetupProblem::TooManyRegions:
        return QStringLiteral("不同之处太多。");
    case SetupProblem::RegionIncomplete:
        return QStringLiteral("文件 %1 中第 %2 处不同(键 %2)缺失或不是四个有效的数字,"
                              "或宽高不为正。")
            .arg(entry, second);
    case SetupProblem::RegionUnreachable:
        if (entry.isEmpty())
            return QStringLiteral("第 %1 处不同在画面之外或太小,玩家无法点中。").arg(second);
        return QStringLiteral("文件 %1 中第 %2 处不同(键 %2)在画面之外或太小,"
                              "玩家无法点中。")
            .arg(entry, second);
    case SetupProblem::NoBasePicture:
        return QStringLiteral("没有原始图片。");
    case SetupProblem::NoAlteredPicture:
        return QStringLiteral("没有找茬图片。");
    case SetupProblem::BasePictureFailed:
        return QStringLiteral("原始图片 %1 %2。").arg(entry, second);
    case SetupProblem::AlteredPictureFailed:
        return QStringLiteral("找茬图片 %1 %2。").arg(entry, second);
    case SetupProblem::None:
        break;
    }
    return {};
}

QString sizeText(const QString& width, const QString& height) {
    return QStringLiteral("%1×%2 像素").arg(width, height);
}

QString makeProblemText(const Failure<MakeProblem>& failure) {
    const QString path = failure.subject.isEmpty() ? QString() : native(failure.subject);
    const QStringList& d = failure.details;
    auto notChosen = [](const QString& what, const QString& button) {
        return QStringLiteral("还没有选择%1,请先点击\"%2\"。").arg(what, button);
    };
    auto missing = [&](const QString& what, const QString& button) {
        return QStringLiteral("找不到%1,请点击\"%2\"重新选择:").arg(what, button) + kLineBreak +
               path;
    };
    auto unusable = [&](const QString& what) {
        const auto fault = PictureFault(detail(d, 0).toInt());
        return QStringLiteral("%1无法打开,%2:").arg(what, pictureFaultText(fault, detail(d, 1))) +
               kLineBreak + path;
    };
    switch (failure.code) {
    case MakeProblem::TooFewBoxes:
        return QStringLiteral("请至少要选出10处不同的地方,才可以制作!");
    case MakeProblem::NameEmpty:
        return QStringLiteral("请在上面的文本框内为你的找茬图设置一个好听的名字吧!");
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
    case MakeProblem::WriteFailed:
    case MakeProblem::None:
        break;
    }
    return QStringLiteral("无法把找茬图保存到:") + kLineBreak + path + kLineBreak +
           QStringLiteral("请检查磁盘空间和写入权限。原有的文件都没有改动。");
}

} // namespace

QString setupMessage(const Failure<SetupProblem>& failure) {
    return QStringLiteral("找茬图“%1”无法开始:%2").arg(failure.subject, setupProblemText(failure));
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
    case SetNameProblem::Empty:
    case SetNameProblem::None:
        break;
    }
    return {};
}

QString pictureFaultText(PictureFault fault, const QString& why) {
    if (fault == PictureFault::Unreadable || fault == PictureFault::Missing)
        return QStringLiteral("它可能不是JPG图片或者已经损坏");
    return QStringLiteral("它") + why;
}

QString photoProblemText(const PhotoPuzzle& puzzle, const QString& path) {
    switch (puzzle.problem) {
    case PhotoProblem::NotChosen:
        return QStringLiteral("还没有选择照片。");
    case PhotoProblem::Missing:
        return QStringLiteral("找不到照片:") + kLineBreak + native(path);
    case PhotoProblem::Unreadable:
        return QStringLiteral("照片无法打开,%1:").arg(pictureFaultText(puzzle.fault, puzzle.why)) +
               kLineBreak + native(path);
    case PhotoProblem::TooPlain:
        return QStringLiteral("这张照片内容太少，无法公平地制作找茬图，请换一张内容丰富的照片。");
    case PhotoProblem::None:
        break;
    }
    return {};
}

QString photoGameMessage(const PhotoGame& game, const QString& picturesFolder) {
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
    case PhotoGameProblem::NoPainter:
        return QStringLiteral("这次安装缺少把照片做成找茬图的组件,请选择“插画”。") + kLineBreak +
               game.error;
    case PhotoGameProblem::Cancelled:
    case PhotoGameProblem::None:
        break;
    }
    return {};
}

MakeMessage makeFailureMessage(const Failure<MakeProblem>& failure) {
    // Too few boxes is the one refusal whose box has no title.
    return {makeProblemText(failure),
            failure.code == MakeProblem::TooFewBoxes ? QString() : kHintTitle};
}

MakeMessage madeMessage(const PuzzleSet& set) {
    const QStringList lines{QStringLiteral("把你伟大的作品也给作者发一份吧!把这3个文件"),
                            native(set.basePath), native(set.alteredPath), native(set.profilePath),
                            QStringLiteral("发到作者的邮箱") + QLatin1String(kAuthorEmail) +
                                QStringLiteral("就可以了")};
    return {lines.join(kLineBreak), QStringLiteral("制作成功")};
}

} // namespace kv
