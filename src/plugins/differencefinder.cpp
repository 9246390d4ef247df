#include "plugins/differencefinder.h"

#include "plugins/pluginloader.h"

namespace kv {

std::optional<PairDifferences>
findDifferencesWithPlugin(const QString& basePath, const QString& alteredPath, QString& error) {
    auto* finder = loadPlugin<DifferenceFinderPlugin>(PluginKind::Finder, error);
    if (!finder)
        return std::nullopt;
    return finder->findInFiles(basePath, alteredPath);
}

} // namespace kv
