#pragma once
// The words the player and the puzzle maker read when something can't be done. The lower
// layers report a code and the facts (base/result.h); the windows and the command-line
// maker choose the words here, so that every message lives in this one place.

#include "game/gamesetup.h"
#include "game/photosource.h"
#include "maker/makeset.h"
#include "plugins/photopainter.h"
#include "store/setwriter.h"

#include <QString>

namespace kv {

// Why a set can't start: "找茬图“<name>”无法开始:..." naming the set and what is wrong.
QString setupMessage(const Failure<SetupProblem>& failure);

// Why a set name can't be used, as a sentence for the user; empty for a usable name.
QString setNameMessage(SetNameProblem problem);

// How the maker words a picture it can't use, after "这个图片无法打开,": `why` is the reason
// decodeForPanel gave for `fault`.
QString pictureFaultText(PictureFault fault, const QString& why);

// Why no puzzle could be made from the photo at `path`, as a sentence for the user
// (`puzzle.problem` is not None).
QString photoProblemText(const PhotoPuzzle& puzzle, const QString& path);

// Why "新图" could not start a game from the player's photos (`game.problem` is not None),
// telling where to put photos: `picturesFolder`, the folder searched first.
QString photoGameMessage(const PhotoGame& game, const QString& picturesFolder);

// The message box the maker shows for a refused or failed save.
struct MakeMessage {
    QString text;
    QString title;
};
MakeMessage makeFailureMessage(const Failure<MakeProblem>& failure);

// The message after a successful save, naming the three files of `set`.
MakeMessage madeMessage(const PuzzleSet& set);

} // namespace kv
