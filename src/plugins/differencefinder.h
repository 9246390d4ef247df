#pragma once
// What finding the differences of a picture pair gives, and how the maker window reaches
// the finder: the image analysis (OpenCV) is a plugin of its own, loaded the first time the
// maker asks for it, so that the program starts without those libraries.

#include "pictures/picturefile.h"
#include "store/setwriter.h"

#include <QSize>
#include <QString>
#include <QtPlugin>

#include <optional>
#include <vector>

namespace kv {

// What went wrong with a pair of picture files.
enum class PairProblem {
    None,
    BaseNotChosen,     // the base path is empty
    AlteredNotChosen,  // the altered path is empty
    BaseMissing,       // no file at the base path
    AlteredMissing,    // no file at the altered path
    BaseUnreadable,    // refused or not decoded: see fault and faultReason
    AlteredUnreadable, // refused or not decoded: see fault and faultReason
    SizesDiffer,       // the two pictures have different pixel sizes
};

struct PairDifferences {
    PairProblem problem = PairProblem::None;
    QSize baseSize; // the pictures' own pixel sizes, when they could be read
    QSize alteredSize;
    // For BaseUnreadable and AlteredUnreadable, why the picture was refused, as
    // decodeForPanel tells it (too large, cut short, not a picture ...).
    PictureFault fault = PictureFault::Unreadable;
    QString faultReason;
    std::vector<RegionTwips> boxes; // as findDifferences; empty on a problem
};

// What the finder plugin offers.
class DifferenceFinderPlugin {
  public:
    virtual ~DifferenceFinderPlugin() = default;
    // As findDifferencesInFiles (plugins/finder/finder.h).
    virtual PairDifferences findInFiles(const QString& basePath, const QString& alteredPath) = 0;
};

// Loads the finder plugin (the first time; it stays loaded) and finds the differences of
// the pair with it. nullopt, with the reason in `error`, when the plugin is missing or
// cannot be loaded.
std::optional<PairDifferences>
findDifferencesWithPlugin(const QString& basePath, const QString& alteredPath, QString& error);

} // namespace kv

#define KV_DIFFERENCEFINDERPLUGIN_IID "io.github.kelvadore.DifferenceFinderPlugin/2"
Q_DECLARE_INTERFACE(kv::DifferenceFinderPlugin, KV_DIFFERENCEFINDERPLUGIN_IID)
