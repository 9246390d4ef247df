/*
 * Loads the finder plugin on demand and passes both paths to it; a failed load becomes a
 * FinderMissing failure carrying the loader's message.
 */
#include "plugins/differencefinder.h"

#include "plugins/pluginloader.h"

namespace kv {

PairDifferences findDifferencesWithPlugin(const QString& basePath, const QString& alteredPath) {
    QString error;
    auto* finder = loadPlugin<DifferenceFinderPlugin>(PluginKind::Finder, error);
    if (!finder)
        return Failure<PairProblem>{PairProblem::FinderMissing, QString(), {error}};
    return finder->findInFiles(basePath, alteredPath);
}

} // namespace kv
