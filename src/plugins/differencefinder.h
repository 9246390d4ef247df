#pragma once
// What finding the differences of a picture pair gives, and how the maker window reaches
// the finder: the image analysis (OpenCV) is a plugin of its own, loaded the first time the
// maker asks for it, so that the program starts without those libraries.

#include "base/result.h"
#include "pictures/picturefile.h"
#include "store/setwriter.h"

#include <QSize>
#include <QString>
#include <QtPlugin>

#include <vector>

namespace kv {

// Why the differences of a pair of picture files could not be looked for. The failure's
// subject is the path of the picture concerned; its details are listed per code.
enum class PairProblem {
    None,
    BaseNotChosen,     // {}: the base path is empty
    AlteredNotChosen,  // {}: the altered path is empty
    BaseMissing,       // {}: no file at the base path
    AlteredMissing,    // {}
    BaseUnreadable,    // the picture's failure (pictureFailureFacts): refused or not decoded
    AlteredUnreadable, // as BaseUnreadable
    SizesDiffer,       // {base width, base height, altered width, altered height} in pixels
    FinderMissing,     // {the loader's reason}: the finder plugin can't be loaded
};

// The differences found in a pair of pictures of the same size.
struct FoundDifferences {
    QSize pictureSize;              // both pictures' own pixel size
    std::vector<RegionTwips> boxes; // as findDifferences
};

using PairDifferences = Result<FoundDifferences, PairProblem>;

// What the finder plugin offers.
class DifferenceFinderPlugin {
  public:
    virtual ~DifferenceFinderPlugin() = default;
    // As findDifferencesInFiles (plugins/finder/finder.h).
    virtual PairDifferences findInFiles(const QString& basePath, const QString& alteredPath) = 0;
};

// Loads the finder plugin (the first time; it stays loaded) and finds the differences of
// the pair with it. Fails with FinderMissing when the plugin is missing or cannot be loaded.
PairDifferences findDifferencesWithPlugin(const QString& basePath, const QString& alteredPath);

} // namespace kv

#define KV_DIFFERENCEFINDERPLUGIN_IID "io.github.kelvadore.DifferenceFinderPlugin/3"
Q_DECLARE_INTERFACE(kv::DifferenceFinderPlugin, KV_DIFFERENCEFINDERPLUGIN_IID)
