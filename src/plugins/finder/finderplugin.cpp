// The finder plugin: the differences of a picture pair, found with OpenCV.

#include "plugins/finder/finder.h"

#include <QObject>
#include <QtPlugin>

namespace kv {

class FinderPlugin : public QObject, public DifferenceFinderPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KV_DIFFERENCEFINDERPLUGIN_IID)
    Q_INTERFACES(kv::DifferenceFinderPlugin)

  public:
    PairDifferences findInFiles(const QString& basePath, const QString& alteredPath) override {
        return findDifferencesInFiles(basePath, alteredPath);
    }
};

} // namespace kv

#include "finderplugin.moc"
