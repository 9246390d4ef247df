/*
 * Turns a set, either an entry of the store or pictures and regions held in memory, into a
 * PreparedSet and deals games from it. Both prepareSet functions return a complete set or a
 * failure with its problem and details, so a caller can keep its current game when a set is
 * refused. dealGame copies the regions SetA picks into the GameState. pictureRectForRegion and
 * regionPastes read those fields to find the matching parts of the altered picture, so they are of
 * use only after a deal.
 */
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

// A store file that could not be opened, as a picture that was not read.
PictureFault openFault(StoreFileError error) {
    // There is no default case, so a compiler can warn when an error is added without a fault.
    // None is listed for completeness; decodeStorePicture handles it before calling.
    switch (error) {
    case StoreFileError::Missing:
        return PictureFault::Missing;
    case StoreFileError::OutsideStore:
        return PictureFault::OutsideStore;
    case StoreFileError::NotAFile:
    case StoreFileError::Unreadable:
    case StoreFileError::None:
        break;
    }
    return PictureFault::NotOpened;
}

// The picture of store file `file` (opened as `error` says) decoded for `clip`.
PictureResult decodeStorePicture(StoreFileError error, QFile& file, const ViewClip& clip) {
    if (error != StoreFileError::None)
        return PictureFailure{openFault(error), QString(), {}};
    return decodeForPanel(&file, clip.pixels, clip.source);
}

} // namespace

PanelPicturePair decodeSetPictures(const QString& storeFolder, const QByteArray& baseFile,
                                   const QByteArray& alteredFile, QSize pixels) {
    // The first field can stay empty, because decoding reads only the pixel size and the source
    // area of a clip.
    const ViewClip whole{QRect(), pixels, wholeCanvas()};
    return decodeSetPictures(storeFolder, baseFile, alteredFile, whole, whole);
}

PanelPicturePair decodeSetPictures(const QString& storeFolder, const QByteArray& baseFile,
                                   const QByteArray& alteredFile, const ViewClip& baseClip,
                                   const ViewClip& alteredClip) {
    QFile base, altered;
    const StoreFileError baseError = openStoreFile(storeFolder, baseFile, base);
    const StoreFileError alteredError = openStoreFile(storeFolder, alteredFile, altered);
    // The pair is decoded together only when both files are open. Otherwise each is handled alone,
    // so that one missing file does not hide the result or the fault of the other.
    if (baseError == StoreFileError::None && alteredError == StoreFileError::None)
        return decodePairForPanel(&base, baseClip.source, baseClip.pixels, &altered,
                                  alteredClip.source, alteredClip.pixels);
    return PanelPicturePair{decodeStorePicture(baseError, base, baseClip),
                            decodeStorePicture(alteredError, altered, alteredClip)};
}

QDateTime storeFileModified(const QString& storeFolder, const QByteArray& fileName) {
    QFile file;
    // A file that can't be opened gives an invalid QDateTime.
    if (openStoreFile(storeFolder, fileName, file) != StoreFileError::None)
        return {};
    return file.fileTime(QFileDevice::FileModificationTime);
}

SetupResult prepareSet(const QString& storeFolder, const QString& entry, QSize panelPixels) {
    const QString name = setNameFromEntry(entry);
    PreparedSet set;
    set.files = puzzleSet(storeFolder, name);
    // The order of the details depends on the problem; for the profile and region problems the
    // entry comes first, then the number or text at fault.
    auto fail = [&](SetupProblem problem, QStringList details) -> SetupResult {
        qCDebug(lcGame) << "Set" << entry << "refused:" << int(problem) << details;
        return Failure<SetupProblem>{problem, name, std::move(details)};
    };

    // The files are opened by their names' bytes on disk, which for sets made on Chinese
    // Windows differ from the text the list shows.
    const std::optional<StoreEntry> found = findStoreEntry(storeFolder, entry);
    QFile profileFile;
    // The lookup is tested first because its file name is read right after. Past this line, found
    // holds an entry, and the picture names below rely on that.
    if (!found || openStoreFile(storeFolder, found->fileName, profileFile) != StoreFileError::None)
        return fail(SetupProblem::ProfileUnreadable, {entry});
    const ProfileSection profile = ProfileSection::read(kSetSection, profileFile);
    // Asked before the general read test, so that an oversized profile is reported as such, with
    // the limit in whole mebibytes.
    if (profile.status() == ProfileStatus::TooLarge)
        return fail(SetupProblem::ProfileTooLarge,
                    {entry, QString::number(kProfileMaxBytes / (1024 * 1024))});
    if (!profile.fileRead())
        return fail(SetupProblem::ProfileUnreadable, {entry});
    // A profile without the count key yields the default text, which then passes through the same
    // checks as a stored one.
    const QString countText =
        profile.text(QString::fromLatin1(kCountKey), QString::fromLatin1(kDefaultCount));
    const auto count = toInt16(countText);
    if (!count)
        return fail(SetupProblem::CountNotANumber, {entry, countText});
    // This also stops zero and negative counts before reserve and the loop use them. SetA needs at
    // least five regions to draw from.
    if (*count < kDifferencesPerGame)
        return fail(SetupProblem::TooFewRegions, {entry, QString::number(*count)});
    set.regionCount = *count;
    set.regions.reserve(*count);
    // The regions are stored under the keys 0 to count - 1. One bad region refuses the whole set,
    // since any of them may be drawn later.
    for (int i = 0; i < *count; ++i) {
        const RegionFields fields = parseRegionText(profile.text(QString::number(i), {}));
        if (!fields.complete())
            return fail(SetupProblem::RegionIncomplete, {entry, QString::number(i)});
        // A game is won only when all five drawn regions are found, so one that can't be pressed
        // would make it impossible to win.
        if (!regionCanBePressed(fields.region()))
            return fail(SetupProblem::RegionUnreachable, {entry, QString::number(i)});
        set.regions.push_back(fields.region());
    }

    // These names are built from the entry found on disk and open the pictures; the paths in
    // set.files only supply the file names for failure details.
    set.baseFile = found->setFileName("-1.jpg");
    set.alteredFile = found->setFileName("-2.jpg");
    PanelPicturePair pictures =
        decodeSetPictures(storeFolder, set.baseFile, set.alteredFile, panelPixels);
    auto pictureFailed = [&](SetupProblem problem, const QString& path,
                             const PictureFailure& failure) {
        return fail(problem,
                    QStringList{QFileInfo(path).fileName()} + pictureFailureFacts(failure));
    };
    // When both pictures fail, only the base picture is reported.
    if (!pictures.first)
        return pictureFailed(SetupProblem::BasePictureFailed, set.files.basePath,
                             pictures.first.failure());
    if (!pictures.second)
        return pictureFailed(SetupProblem::AlteredPictureFailed, set.files.alteredPath,
                             pictures.second.failure());
    set.base = std::move(*pictures.first);
    set.altered = std::move(*pictures.second);
    return set;
}

SetupResult prepareSet(const PictureSet& pictures, QSize panelPixels) {
    auto fail = [&](SetupProblem problem, QStringList details = {}) -> SetupResult {
        qCDebug(lcGame) << "Set" << pictures.name << "refused:" << int(problem) << details;
        return Failure<SetupProblem>{problem, pictures.name, std::move(details)};
    };
    // regionCount is a 16-bit field, so 32767 regions is the most the cast below can hold.
    if (pictures.regions.size() > size_t(std::numeric_limits<std::int16_t>::max()))
        return fail(SetupProblem::TooManyRegions);
    // The empty first detail fills the place of the entry, so the count is the second detail here
    // as it is for a set from the store.
    if (pictures.regions.size() < size_t(kDifferencesPerGame))
        return fail(SetupProblem::TooFewRegions,
                    {QString(), QString::number(pictures.regions.size())});
    PreparedSet set;
    set.regionCount = std::int16_t(pictures.regions.size());
    for (size_t i = 0; i < pictures.regions.size(); ++i) {
        const Region& r = pictures.regions[i];
        // hitRegion excludes the edges, so a region without width or height has no inside to
        // press.
        if (r.width <= 0 || r.height <= 0 || !regionCanBePressed(r))
            return fail(SetupProblem::RegionUnreachable, {QString(), QString::number(i)});
    }
    set.regions = pictures.regions;
    // The pictures are converted last, so a set with bad regions is refused without that work.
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
    // SetA reads the regionCount set just above. A set from prepareSet has at least five regions,
    // so the draw can't fail for it.
    SetA(state, random);
    for (int i = 0; i < kDifferencesPerGame; ++i) {
        // picked holds indexes below regionCount, so regions must have that many entries; at would
        // throw otherwise.
        const Region& r = set.regions.at(state.picked[i]);
        state.regionLeft[i] = r.left;
        state.regionTop[i] = r.top;
        state.regionWidth[i] = r.width;
        state.regionHeight[i] = r.height;
    }
}

QRectF pictureRectForRegion(const QImage& image, const GameState& state, int i) {
    // The rectangle is in pixels of the image passed in, so it fits whatever size that image was
    // decoded at.
    return twipsToPicture(QRectF(state.regionLeft[i], state.regionTop[i], state.regionWidth[i],
                                 state.regionHeight[i]),
                          image.size());
}

std::vector<RegionPaste> regionPastes(const GameState& state, QSize alteredPx,
                                      const QRectF& alteredTwips) {
    std::vector<RegionPaste> pastes;
    for (int i = 0; i < kDifferencesPerGame; ++i) {
        // Only the part inside the area the altered picture covers is kept: a region from 1000 to
        // 1600 with an area starting at 1200 leaves 1200 to 1600.
        const QRectF region = QRectF(state.regionLeft[i], state.regionTop[i], state.regionWidth[i],
                                     state.regionHeight[i]) &
                              alteredTwips;
        // Regions wholly outside the area are skipped, so there may be fewer than five pastes, and
        // a paste's position in the list is not its marker index.
        if (!region.isEmpty())
            pastes.push_back(
                {twipsToPicture(region, alteredPx, PictureEdges::Exact, alteredTwips), region});
    }
    return pastes;
}

} // namespace kv
