#pragma once
// The words the player and the puzzle maker read when something can't be done. The lower
// layers report a code and the facts (base/result.h); the windows and the command-line
// maker choose the words here, so that every message lives in this one place.

#include "game/gamesetup.h"
#include "game/photosource.h"
#include "maker/makeset.h"
#include "plugins/differencefinder.h"
#include "plugins/photopainter.h"
#include "store/setwriter.h"

#include <QString>

namespace kv {

// Why a set can't start: "找茬图“<name>”无法开始:..." naming the set and what is wrong.
QString setupMessage(const Failure<SetupProblem>& failure);

// The win message's second paragraph: "用时 N 秒,新纪录!" or "用时 N 秒,最好成绩 M 秒".
QString winTimeText(const WinTime& win);
// The best-time label: "最好成绩 N 秒", or empty when the set has no record.
QString bestTimeText(std::optional<int> best);
// The text the best-time label shows during a daily puzzle: "连续 N 天".
QString streakText(int days);

// Why a set name can't be used, as a sentence for the user; empty for a usable name.
QString setNameMessage(SetNameProblem problem);

// Why a picture was not decoded, as a phrase that follows the picture's name: "不存在",
// "太大(…)", "不完整(…)" … (for decodeForPanel's failures).
QString pictureFaultReason(const PictureFailure& failure);

// How the maker words a picture it can't use, after "这个图片无法打开,": "它" and the reason,
// or that it may not be a JPEG when it is missing or unreadable.
QString pictureFaultText(const PictureFailure& failure);

// Why the maker window can't look for the differences of a pair of pictures, as the text of
// its "提示" box (the paths as the failure names them).
QString pairProblemMessage(const Failure<PairProblem>& failure);

// The same as one line of the command-line maker, naming the pictures as `basePath` and
// `alteredPath` were given.
QString pairProblemLine(const Failure<PairProblem>& failure, const QString& basePath,
                        const QString& alteredPath);

// Why the command-line maker (kelvadore-make) stops before it looks at any picture or after
// it found too few boxes; the details are listed per code.
enum class MakeCommandProblem {
    BadOption,               // {the option parser's own words}
    WrongArguments,          // {}: neither NAME BASE ALTERED nor NAME PHOTO
    PhotoOptionsWithPair,    // {}: --level or --seed without a photo
    BadLevel,                // {}
    BadSeed,                 // {}
    NoStoreFolder,           // {}: --store with an empty folder
    EmptyName,               // {}
    NoTemporaryFolder,       // {the system's reason}
    TemporaryFileUnwritable, // {the file's path, as shown}
    TooFewBoxes,             // {boxes found, boxes needed}
};
// The line kelvadore-make prints on standard error for `problem`.
QString makeCommandMessage(MakeCommandProblem problem, const QStringList& details = {});
// What kelvadore-make --help prints: `program` is its name, `storeFolder` where it saves by
// default (as shown).
QString makeCommandUsage(const QString& program, const QString& storeFolder);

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
