#include "game/gamesetup.h"

#include "store/canvas.h"
#include "store/numtext.h"
#include "store/profile.h"
#include "store/storefiles.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace kv {

namespace {

QString cannotStart(const QString& name, const QString& why) {
    return QStringLiteral("找茬图“%1”无法开始:%2").arg(name, why);
}

// The count check shared by sets of files and sets in memory: empty when there are enough
// regions for a game, else what is wrong.
QString tooFewRegions(const QString& where, int count) {
    if (count >= kDifferencesPerGame)
        return {};
    return QStringLiteral("%1只有 %2 处不同,至少需要 %3 处。")
        .arg(where)
        .arg(count)
        .arg(kDifferencesPerGame);
}

// Why a file of the store could not be opened, after its name.
QString openProblem(StoreFileError error) {
    switch (error) {
    case StoreFileError::Missing:
        return QStringLiteral("不存在");
    case StoreFileError::OutsideStore:
        return QStringLiteral("是指向图库文件夹之外的链接,不予读取");
    case StoreFileError::NotAFile:
    case StoreFileError::Unreadable:
    case StoreFileError::None:
        break;
    }
    return QStringLiteral("无法读取");
}

} // namespace

PanelPicturePair decodeSetPictures(const QString& storeFolder, const QByteArray& baseFile,
                                   const QByteArray& alteredFile, QSize pixels) {
    PanelPicturePair pair;
    QFile base, altered;
    const StoreFileError baseError = openStoreFile(storeFolder, baseFile, base);
    const StoreFileError alteredError = openStoreFile(storeFolder, alteredFile, altered);
    if (baseError == StoreFileError::None && alteredError == StoreFileError::None)
        return decodePairForPanel(&base, &altered, pixels);
    if (baseError == StoreFileError::None)
        pair.first = decodeForPanel(&base, pixels, &pair.firstError);
    else
        pair.firstError = openProblem(baseError);
    if (alteredError == StoreFileError::None)
        pair.second = decodeForPanel(&altered, pixels, &pair.secondError);
    else
        pair.secondError = openProblem(alteredError);
    return pair;
}

QDateTime storeFileModified(const QString& storeFolder, const QByteArray& fileName) {
    QFile file;
    if (openStoreFile(storeFolder, fileName, file) != StoreFileError::None)
        return {};
    return file.fileTime(QFileDevice::FileModificationTime);
}

SetupResult prepareSet(const QString& storeFolder, const QString& entry, QSize panelPixels) {
    const QString name = setNameFromEntry(entry);
    PreparedSet set;
    set.files = puzzleSet(storeFolder, name);
    auto fail = [&](const QString& why) {
        return SetupResult{std::nullopt, cannotStart(name, why)};
    };

    // The files are opened by their names' bytes on disk, which for sets made on Chinese
    // Windows differ from the text the list shows.
    const std::optional<StoreEntry> found = findStoreEntry(storeFolder, entry);
    QFile profileFile;
    if (!found || openStoreFile(storeFolder, found->fileName, profileFile) != StoreFileError::None)
        return fail(QStringLiteral("找不到或无法读取文件 %1。").arg(entry));
    const ProfileSection profile = ProfileSection::read(kSetSection, profileFile);
    if (profile.status() == ProfileStatus::TooLarge)
        return fail(QStringLiteral("文件 %1 超过 %2 MB,不是找茬图的配置文件。")
                        .arg(entry)
                        .arg(kProfileMaxBytes / (1024 * 1024)));
    if (!profile.fileRead())
        return fail(QStringLiteral("找不到或无法读取文件 %1。").arg(entry));
    const QString countText =
        profile.text(QString::fromLatin1(kCountKey), QString::fromLatin1(kDefaultCount));
    const auto count = toInt16(countText);
    if (!count)
        return fail(
            QStringLiteral("文件 %1 中的不同之处数目“%2”不是有效的数字。").arg(entry, countText));
    if (const QString why = tooFewRegions(QStringLiteral("文件 %1 ").arg(entry), *count);
        !why.isEmpty())
        return fail(why);
    set.regionCount = *count;
    set.regions.reserve(*count);
    for (int i = 0; i < *count; ++i) {
        const RegionFields fields = parseRegionText(profile.text(QString::number(i), {}));
        if (!fields.complete())
            return fail(QStringLiteral("文件 %1 中第 %2 处不同(键 %2)缺失或不是四个有效的数字,"
                                       "或宽高不为正。")
                            .arg(entry)
                            .arg(i));
        if (!regionCanBePressed(fields.region()))
            return fail(QStringLiteral("文件 %1 中第 %2 处不同(键 %2)在画面之外或太小,"
                                       "玩家无法点中。")
                            .arg(entry)
                            .arg(i));
        set.regions.push_back(fields.region());
    }

    set.baseFile = found->setFileName("-1.jpg");
    set.alteredFile = found->setFileName("-2.jpg");
    PanelPicturePair pictures =
        decodeSetPictures(storeFolder, set.baseFile, set.alteredFile, panelPixels);
    if (!pictures.first)
        return fail(QStringLiteral("原始图片 %1 %2。")
                        .arg(QFileInfo(set.files.basePath).fileName(), pictures.firstError));
    if (!pictures.second)
        return fail(QStringLiteral("找茬图片 %1 %2。")
                        .arg(QFileInfo(set.files.alteredPath).fileName(), pictures.secondError));
    set.base = std::move(*pictures.first);
    set.altered = std::move(*pictures.second);
    return SetupResult{std::move(set), {}};
}

SetupResult prepareSet(const PictureSet& pictures, QSize panelPixels) {
    auto fail = [&](const QString& why) {
        return SetupResult{std::nullopt, cannotStart(pictures.name, why)};
    };
    if (pictures.regions.size() > size_t(std::numeric_limits<std::int16_t>::max()))
        return fail(QStringLiteral("不同之处太多。"));
    if (const QString why = tooFewRegions({}, int(pictures.regions.size())); !why.isEmpty())
        return fail(why);
    PreparedSet set;
    set.regionCount = std::int16_t(pictures.regions.size());
    for (size_t i = 0; i < pictures.regions.size(); ++i) {
        const Region& r = pictures.regions[i];
        if (r.width <= 0 || r.height <= 0 || !regionCanBePressed(r))
            return fail(QStringLiteral("第 %1 处不同在画面之外或太小,玩家无法点中。").arg(i));
    }
    set.regions = pictures.regions;
    auto base = pictureForPanel(pictures.base, panelPixels);
    if (!base)
        return fail(QStringLiteral("没有原始图片。"));
    auto altered = pictureForPanel(pictures.altered, panelPixels);
    if (!altered)
        return fail(QStringLiteral("没有找茬图片。"));
    set.base = std::move(*base);
    set.altered = std::move(*altered);
    return SetupResult{std::move(set), {}};
}

void dealGame(GameState& state, const PreparedSet& set, RandomSource& random) {
    // Natural size in twips over the panel's size in twips, worked out in double precision.
    state.scaleX = float(pxToTwips(set.base.naturalSize.width()) / double(kCanvasWidthTwips));
    state.scaleY = float(pxToTwips(set.base.naturalSize.height()) / double(kCanvasHeightTwips));
    state.regionCount = set.regionCount;
    SetA(state, random);
    for (int i = 0; i < kDifferencesPerGame; ++i) {
        const Region& r = set.regions.at(state.picked[i]);
        state.regionLeft[i] = r.left;
        state.regionTop[i] = r.top;
        state.regionWidth[i] = r.width;
        state.regionHeight[i] = r.height;
    }
}

QRectF pictureRectForRegion(const QImage& image, const GameState& state, int i) {
    return twipsToPicture(QRectF(state.regionLeft[i], state.regionTop[i], state.regionWidth[i],
                                 state.regionHeight[i]),
                          image.size());
}

} // namespace kv
