#pragma once
// Saving the set being made: the checks and the write into the store. No widgets and no
// words: a refusal or failure comes back as a MakeProblem with its facts, and the maker
// window or the command line words it (texts/messages.h).

#include "base/result.h"
#include "pictures/picturefile.h"
#include "plugins/photopainter.h"
#include "store/setwriter.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace kv {

// The author's contact address, named in the message after a successful save.
inline constexpr char kAuthorEmail[] = "kelvadore@example.com";

// The fewest boxes a set needs.
inline constexpr int kMinimumBoxes = 10;

struct MakeRequest {
    QString storeFolder;
    QString name; // as typed
    QString basePath;
    QString alteredPath;
    std::vector<RegionTwips> regions; // the boxes in canvas twips, in drawing order
};

// Why a set was not saved. The failure's subject is the file or folder concerned (empty
// where none is); its details are listed per code.
enum class MakeProblem {
    None,
    TooFewBoxes,        // {}
    NameEmpty,          // {}
    BadName,            // {the SetNameProblem as a number}
    BaseNotChosen,      // {}
    AlteredNotChosen,   // {}
    BaseMissing,        // subject: the path
    AlteredMissing,     // subject: the path
    BaseUnusable,       // subject: the path; {the PictureFault as a number, its details...}
    AlteredUnusable,    // as BaseUnusable
    SizesDiffer,        // {base width, base height, altered width, altered height}
    StoreFolderMissing, // subject: the store folder
    TargetNotAFile,     // subject: the file name taken by a folder or the like
    SourceUnreadable,   // subject: the file that can't be read
    WriteFailed,        // subject: what the store could not take
    Incomplete,         // subject: a file of the set that is not in place after the save
};

using MakeResult = Result<PuzzleSet, MakeProblem>;

// Checks the request and saves the set: at least kMinimumBoxes boxes, a usable name, two
// readable pictures of the same pixel size; then the set is written all together (see
// writePuzzleSet). Every refusal or failure leaves the store as it was. On success, the
// three files of the set, all in place.
MakeResult makeSet(const MakeRequest& request);

// The checks of makeSet alone: the refusal makeSet would give for `request`, or nullopt when
// it would go on to write the set. Nothing is written.
std::optional<Failure<MakeProblem>> checkMakeRequest(const MakeRequest& request);

} // namespace kv
