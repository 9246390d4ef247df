#pragma once
// Saving the set being made: the checks, the write into the store and the message that
// tells the user how it went. No widgets: the maker window shows the message.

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

struct MakeOutcome {
    bool saved = false; // true only when all three files of the set are in place
    QString text;       // the message to show
    QString title;
};

// How the maker words a picture it can't use, after "这个图片无法打开,": `why` is the reason
// decodeForPanel gave for `fault`.
QString pictureFaultText(PictureFault fault, const QString& why);

// Checks the request and saves the set: at least kMinimumBoxes boxes, a usable name, two
// readable pictures of the same pixel size; then the set is written all together (see
// writePuzzleSet). Every refusal or failure leaves the store as it was and comes back
// with a message that says what is wrong; a success comes back with the message that
// lists the three files.
MakeOutcome makeSet(const MakeRequest& request);

// The checks of makeSet alone: the refusal makeSet would give for `request`, or nullopt when
// it would go on to write the set. Nothing is written.
std::optional<MakeOutcome> checkMakeRequest(const MakeRequest& request);

// Why no puzzle could be made from the photo at `path`, as a sentence for the user
// (`puzzle.problem` is not None).
QString photoProblemText(const PhotoPuzzle& puzzle, const QString& path);

// Why a set name can't be used, as a sentence for the user; empty for a usable name.
QString setNameMessage(SetNameProblem problem);

} // namespace kv
