#include "game/gamesetup.h"

#include "store/canvas.h"
#include "store/numtext.h"
#include "store/profile.h"
#include "store/storefiles.h"

#include "base/log.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace kv {

namespace {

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
    const ViewClip whole{QRect(), pixels, QRectF(0, 0, kCanvasWidthTwips, kCanvasHeightTwips)};
    return decodeSetPictures(storeFolder, baseFile, alteredFile, whole, whole);
}

PanelPicturePair decodeSetPictures(const QString& storeFolder, const QByteArray& baseFile,
                                   const QByteArray& alteredFile, const ViewClip& baseClip,
                                   const ViewClip& alteredClip) {
    PanelPicturePair pair;
    QFile base, altered;
    const StoreFileError baseError = openStoreFile(storeFolder, baseFile, base);
    const StoreFileError alteredError = openStoreFile(storeFolder, alteredFile, altered);
    if (baseError == StoreFileError::None && alteredError == StoreFileError::None)
        return decodePairForPanel(&base, baseClip.source, baseClip.pixels, &altered,
                                  alteredClip.source, alteredClip.pixels);
    if (baseError == StoreFileError::None)
        pair.first =
            decodeForPanel(&base, baseClip.pixels, &pair.firstError, nullptr, baseClip.source);
    else
        pair.firstError = openProblem(baseError);
    if (alteredError == StoreFileError::None)
        pair.second = decodeForPanel(&altered, alteredClip.pixels, &pair.secondError, nullptr,
                                     alteredClip.source);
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
    auto fail = [&](SetupProblem problem, QStringList details) -> SetupResult {
        qCDebug(lcGame) << "Set" << entry << "refused:" << int(problem) << details;
        return Failure<SetupProblem>{problem, name, std::move(details)};
    };

    // The files are opened by their names' bytes on disk, which for sets made on Chinese
    // Windows differ from the text the list shows.
    const std::optional<StoreEntry> found = findStoreEntry(storeFolder, entry);
    QFile profileFile;
    if (!found || openStoreFile(storeFolder, found->fileName, profileFile) != StoreFileError::None)
        return fail(SetupProblem::ProfileUnreadable, {entry});
    const ProfileSection profile = ProfileSection::read(kSetSection, profileFile);
    if (profile.status() == ProfileStatus::TooLarge)
        return fail(SetupProblem::ProfileTooLarge,
                    {entry, QString::number(kProfileMaxBytes / (1024 * 1024))});
    if (!profile.fileRead())
        return fail(SetupProblem::ProfileUnreadable, {entry});
    const QString countText =
        profile.text(QString::fromLatin1(kCountKey), QString::fromLatin1(kDefaultCount));
    const auto count = toInt16(countText);
    if (!count)
        return fail(SetupProblem::CountNotANumber, {entry, countText});
    if (*count < kDifferencesPerGame)
        return fail(SetupProblem::TooFewRegions, {entry, QString::number(*count)});
    set.regionCount = *count;
    set.regions.reserve(*count);
    for (int i = 0; i < *count; ++i) {
        const RegionFields fields = parseRegionText(profile.text(QString::number(i), {}));
        if (!fields.complete())
            return fail(SetupProblem::RegionIncomplete, {entry, QString::number(i)});
        if (!regionCanBePressed(fields.region()))
            return fail(SetupProblem::RegionUnreachable, {entry, QString::number(i)});
        set.regions.push_back(fields.region());
    }

    set.baseFile = found->setFileName("-1.jpg");
    set.alteredFile = found->setFileName("-2.jpg");
    PanelPicturePair pictures =
        decodeSetPictures(storeFolder, set.baseFile, set.alteredFile, panelPixels);
    if (!pictures.first)
        return fail(SetupProblem::BasePictureFailed,
                    {QFileInfo(set.files.basePath).fileName(), pictures.firstError});
    if (!pictures.second)
        return fail(SetupProblem::AlteredPictureFailed,
                    {QFileInfo(set.files.alteredPath).fileName(), pictures.secondError});
    set.base = std::move(*pictures.first);
    set.altered = std::move(*pictures.second);
    return set;
}

SetupResult prepareSet(const PictureSet& pictures, QSize panelPixels) {
    auto fail = [&](SetupProblem problem, QStringList details = {}) -> SetupResult {
        qCDebug(lcGame) << "Set" << pictures.name << "refused:" << int(problem) << details;
        return Failure<SetupProblem>{problem, pictures.name, std::move(details)};
    };
    if (pictures.regions.size() > size_t(std::numeric_limits<std::int16_t>::max()))
        return fail(SetupProblem::TooManyRegions);
    if (pictures.regions.size() < size_t(kDifferencesPerGame))
        return fail(SetupProblem::TooFewRegions,
                    {QString(), QString::number(pictures.regions.size())});
    PreparedSet set;
    set.regionCount = std::int16_t(pictures.regions.size());
    for (size_t i = 0; i < pictures.regions.size(); ++i) {
        const Region& r = pictures.regions[i];
        if (r.width <= 0 || r.height <= 0 || !regionCanBePressed(r))
            return fail(SetupProblem::RegionUnreachable, {QString(), QString::number(i)});
    }
    set.regions = pictures.regions;
    auto base = pictureForPanel(pictures.base, panelPixels);
    if (!base)
        return fail(SetupProblem::NoBasePicture);
    auto altered = pictureForPanel(pictures.altered, panelPixels);
    if (!altered)
        return fail(SetupProblem::NoAlteredPicture);
    set.base = std::move(*base);
    set.altered = std::move(*altered);
    return set;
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

QRectF pictureRectForCanvas(const QImage& image, const QRectF& imageTwips, const QRectF& twips) {
    if (imageTwips.isEmpty())
        return {};
    const double sx = image.width() / imageTwips.width();
    const double sy = image.height() / imageTwips.height();
    return QRectF((twips.left() - imageTwips.left()) * sx, (twips.top() - imageTwips.top()) * sy,
                  twips.width() * sx, twips.height() * sy);
}

} // namespace kv
