#pragma once
// Writing a puzzle set into the store: checking the set name and putting the profile and
// the two pictures in place all together or not at all.

#include "base/result.h"
#include "store/canvas.h"
#include "store/puzzlestore.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace kv {

// What makes a set name unusable as the stem of the set's file names.
enum class SetNameProblem {
    None,
    Empty,
    DotName,            // "." or ".."
    BadCharacter,       // a path separator, \ / : * ? " < > |, or a control character
    EndsWithDotOrBlank, // refused (or silently changed) by Windows file systems
    TooLong,            // a file name of the set would be longer than the file system allows
};

// Checks that `name` can name the three files of a set in the store folder and can't
// reach outside it. The name is taken as typed: nothing is trimmed.
SetNameProblem checkSetName(const QString& name);

enum class SetWriteError {
    None,
    BadName,            // checkSetName refused the name; nothing was touched
    StoreFolderMissing, // the store folder doesn't exist and can't be created
    TargetNotAFile,     // one of the set's file names is taken by a folder or the like
    SourceUnreadable,   // a chosen picture or the existing profile can't be read
    WriteFailed,        // the store can't take the new files (read-only, full disk ...)
};

// The set's three files when written; otherwise a failure whose subject is the file or
// folder the error is about.
using SetWriteResult = Result<PuzzleSet, SetWriteError>;

// Saves set `name` into `storeFolder` (created when missing): the file at `basePicture`
// is copied to name-1.jpg, the one at `alteredPicture` to name-2.jpg, and the profile
// name.dat gets the keys "0" .. regions.size()-1 (each "left,top,width,height" in shortest
// decimal text) and "num" = regions.size(). Of an existing profile of that name, the keys
// of section "bmp" that a set uses ("num" and region numbers) are kept, so keys that an
// earlier, larger save left stay; nothing else of it is copied. An existing profile that is
// a link is replaced, never read.
//
// The save is atomic as a whole: the new files are written to temporary files in the
// store folder and made durable, a journal naming every replacement is made durable, and
// only then are the files renamed into place; removing the journal completes the save.
// When a step fails, the store is put back as it was (an existing set of the same name
// included). When the process dies part way, recoverInterruptedSaves (run by the next save
// and by every listing) finds the journal and puts the old set back. Either way no
// temporary or backup file remains. Regions and picture contents are not checked here.
SetWriteResult writePuzzleSet(const QString& storeFolder, const QString& name,
                              const QString& basePicture, const QString& alteredPicture,
                              const std::vector<RegionTwips>& regions);

// Saves set `name` into `storeFolder` as writePuzzleSet does, all together or not at all,
// with the pictures' contents given in memory (`basePicture` becomes name-1.jpg,
// `alteredPicture` name-2.jpg) and a profile of its own: nothing of an existing profile of
// that name is kept, so no key of an earlier, larger set stays. For sets a program draws.
// Fails as writePuzzleSet does, except that nothing is read (no SourceUnreadable).
SetWriteResult writePuzzleSetBytes(const QString& storeFolder, const QString& name,
                                   const QByteArray& basePicture, const QByteArray& alteredPicture,
                                   const std::vector<RegionTwips>& regions);

// Puts back the old files of every save into `storeFolder` that a process stopped part way
// (its journal is left and no running save holds it), then removes the temporary and backup
// files such saves left. Saves in progress in any process are left alone. Failures are
// passed over; what can't be undone now is tried again next time.
void recoverInterruptedSaves(const QString& storeFolder);

// The steps of a save or a recovery that change the store or make it durable.
enum class StoreStep { Sync, Rename, Link, Remove };
// Test seam for fault injection: when set, called before each such step; returning false
// makes that step fail as a failing file system would, with errno EIO unless the hook set
// another. Returns the previous hook.
using StoreStepHook = std::function<bool(StoreStep step)>;
StoreStepHook setStoreStepHook(StoreStepHook hook);

} // namespace kv
