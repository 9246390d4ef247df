#include "maker/makeset.h"

#include "pictures/picturefile.h"
#include "store/canvas.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

const QString kHintTitle = QStringLiteral("提示");
const QString kLineBreak = QStringLiteral("\r\n");

QString native(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

MakeOutcome refuse(const QString& text, const QString& title = kHintTitle) {
    return MakeOutcome{false, text, title};
}

} // namespace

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

namespace {

struct PictureCheck {
    QSize size;      // the picture's own pixel size
    QString problem; // empty when the picture is usable
};

// `what` names the picture ("原始图片" or "找茬图片"), `button` the button that opens it.
PictureCheck checkPicture(const QString& path, const QString& what, const QString& button) {
    if (path.isEmpty())
        return {{}, QStringLiteral("还没有选择%1,请先点击\"%2\"。").arg(what, button)};
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {{},
                QStringLiteral("找不到%1,请点击\"%2\"重新选择:").arg(what, button) + kLineBreak +
                    native(path)};
    // Decoding at the canvas size proves the picture loads, also for photos too large to
    // decode whole, and costs a fraction of a full decode.
    QString why;
    PictureFault fault = PictureFault::Unreadable;
    const auto picture = decodeForPanel(path, canvasSizePx(), &why, &fault);
    if (!picture)
        return {{},
                QStringLiteral("%1无法打开,%2:").arg(what, pictureFaultText(fault, why)) +
                    kLineBreak + native(path)};
    return {picture->naturalSize, {}};
}

QString sizeText(const QSize& size) {
    return QStringLiteral("%1×%2 像素").arg(size.width()).arg(size.height());
}

QString writeMessage(const SetWriteResult& result) {
    const QString path = native(result.path);
    switch (result.error) {
    case SetWriteError::StoreFolderMissing:
        return QStringLiteral("无法创建保存找茬图的文件夹:") + kLineBreak + path;
    case SetWriteError::TargetNotAFile:
        return QStringLiteral("无法保存,这个位置已经被一个文件夹占用:") + kLineBreak + path +
               kLineBreak + QStringLiteral("请换一个名称。");
    case SetWriteError::SourceUnreadable:
        return QStringLiteral("无法读取文件:") + kLineBreak + path + kLineBreak +
               QStringLiteral("找茬图没有保存。");
    case SetWriteError::BadName:
    case SetWriteError::WriteFailed:
    case SetWriteError::None:
        break;
    }
    return QStringLiteral("无法把找茬图保存到:") + kLineBreak + path + kLineBreak +
           QStringLiteral("请检查磁盘空间和写入权限。原有的文件都没有改动。");
}

} // namespace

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

std::optional<MakeOutcome> checkMakeRequest(const MakeRequest& request) {
    if (request.regions.size() < kMinimumBoxes)
        return refuse(QStringLiteral("请至少要选出10处不同的地方,才可以制作!"), QString());
    if (request.name.isEmpty())
        return refuse(QStringLiteral("请在上面的文本框内为你的找茬图设置一个好听的名字吧!"));
    if (const SetNameProblem problem = checkSetName(request.name); problem != SetNameProblem::None)
        return refuse(setNameMessage(problem));

    const PictureCheck base =
        checkPicture(request.basePath, QStringLiteral("原始图片"), QStringLiteral("打开原始图片"));
    if (!base.problem.isEmpty())
        return refuse(base.problem);
    const PictureCheck altered = checkPicture(request.alteredPath, QStringLiteral("找茬图片"),
                                              QStringLiteral("打开找茬图片"));
    if (!altered.problem.isEmpty())
        return refuse(altered.problem);
    // The game lays both pictures over the panel with the base picture's scale.
    if (base.size != altered.size)
        return refuse(QStringLiteral("原始图片和找茬图片的大小必须一样:") + kLineBreak +
                      QStringLiteral("原始图片 ") + sizeText(base.size) + kLineBreak +
                      QStringLiteral("找茬图片 ") + sizeText(altered.size));
    return std::nullopt;
}

MakeOutcome makeSet(const MakeRequest& request) {
    if (auto refused = checkMakeRequest(request))
        return *refused;
    const SetWriteResult result = writePuzzleSet(
        request.storeFolder, request.name, request.basePath, request.alteredPath, request.regions);
    if (!result.ok())
        return refuse(writeMessage(result));
    const PuzzleSet& set = result.set;
    for (const QString& file : {set.basePath, set.alteredPath, set.profilePath}) {
        if (!QFileInfo(file).isFile())
            return refuse(QStringLiteral("找茬图没有完整保存,缺少文件:") + kLineBreak +
                          native(file));
    }

    const QStringList lines{QStringLiteral("把你伟大的作品也给作者发一份吧!把这3个文件"),
                            native(set.basePath), native(set.alteredPath), native(set.profilePath),
                            QStringLiteral("发到作者的邮箱") + QLatin1String(kAuthorEmail) +
                                QStringLiteral("就可以了")};
    return MakeOutcome{true, lines.join(kLineBreak), QStringLiteral("制作成功")};
}

} // namespace kv
