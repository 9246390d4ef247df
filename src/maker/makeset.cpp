/*
 * Checks a request for a puzzle set and writes it to the store. makeSet runs checkMakeRequest
 * first, so nothing is written for a request that fails a check; the writer's own errors are then
 * translated into MakeProblem codes. Refusals made here go through refusal(), which also logs
 * them.
 */
#include "maker/makeset.h"

#include "base/log.h"
#include "pictures/picturefile.h"
#include "store/canvas.h"

#include <QFileInfo>

namespace kv {

namespace {

Failure<MakeProblem> refusal(MakeProblem problem, const QString& subject = {},
                             QStringList details = {}) {
    qCDebug(lcMaker) << "Set not made:" << int(problem) << subject << details;
    return {problem, subject, std::move(details)};
}

struct PictureCheck {
    QSize size; // the picture's own pixel size
    std::optional<Failure<MakeProblem>> problem;
};

// The codes for one picture's three failures, so that checkPicture serves both pictures. They are
// filled in by position and share a type: reordering the fields would silently swap the reported
// problems.
struct PictureProblems {
    MakeProblem notChosen, missing, unusable;
};

PictureCheck checkPicture(const QString& path, const PictureProblems& problems) {
    if (path.isEmpty())
        return {{}, refusal(problems.notChosen)};
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {{}, refusal(problems.missing, path)};
    // Decoding at the canvas size proves the picture loads, also for photos too large to
    // decode whole, and costs a fraction of a full decode.
    const auto picture = decodeForPanel(path, canvasSizePx());
    if (!picture)
        return {{}, refusal(problems.unusable, path, pictureFailureFacts(picture.failure()))};
    // The file's own size, not the size decoded to, or two pictures of different sizes could pass
    // as equal.
    return {picture->naturalSize, std::nullopt};
}

// A bad name counts as a plain write failure here, because checkMakeRequest has already refused
// the names that checkSetName rejects.
MakeProblem writeProblem(SetWriteError error) {
    switch (error) {
    case SetWriteError::StoreFolderMissing:
        return MakeProblem::StoreFolderMissing;
    case SetWriteError::TargetNotAFile:
        return MakeProblem::TargetNotAFile;
    case SetWriteError::SourceUnreadable:
        return MakeProblem::SourceUnreadable;
    case SetWriteError::BadName:
    case SetWriteError::WriteFailed:
    case SetWriteError::None:
        break;
    }
    return MakeProblem::WriteFailed;
}

} // namespace

// The first failed check decides the answer, and the cheap ones come before the decoding: 9 boxes
// with an empty name report TooFewBoxes, and no picture is opened.
std::optional<Failure<MakeProblem>> checkMakeRequest(const MakeRequest& request) {
    if (request.regions.size() < kMinimumBoxes)
        return refusal(MakeProblem::TooFewBoxes);
    if (request.name.isEmpty())
        return refusal(MakeProblem::NameEmpty);
    if (const SetNameProblem problem = checkSetName(request.name); problem != SetNameProblem::None)
        return refusal(MakeProblem::BadName, request.name, {QString::number(int(problem))});

    const PictureCheck base =
        checkPicture(request.basePath, {MakeProblem::BaseNotChosen, MakeProblem::BaseMissing,
                                        MakeProblem::BaseUnusable});
    if (base.problem)
        return base.problem;
    const PictureCheck altered = checkPicture(
        request.alteredPath,
        {MakeProblem::AlteredNotChosen, MakeProblem::AlteredMissing, MakeProblem::AlteredUnusable});
    if (altered.problem)
        return altered.problem;
    // The game lays both pictures over the panel with the base picture's scale.
    if (base.size != altered.size)
        return refusal(MakeProblem::SizesDiffer, {},
                       {QString::number(base.size.width()), QString::number(base.size.height()),
                        QString::number(altered.size.width()),
                        QString::number(altered.size.height())});
    return std::nullopt;
}

MakeResult makeSet(const MakeRequest& request) {
    if (auto refused = checkMakeRequest(request))
        return *refused;
    const SetWriteResult result = writePuzzleSet(
        request.storeFolder, request.name, request.basePath, request.alteredPath, request.regions);
    // The store's subject is passed on, so the message can name the file or folder concerned.
    if (!result.ok())
        return refusal(writeProblem(result.code()), result.failure().subject);
    const PuzzleSet& set = *result;
    // The writer's success is not taken as enough: the set counts as made only when all three
    // files are found on disk.
    for (const QString& file : {set.basePath, set.alteredPath, set.profilePath}) {
        if (!QFileInfo(file).isFile())
            return refusal(MakeProblem::Incomplete, file);
    }
    return set;
}

} // namespace kv
