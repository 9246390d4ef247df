/*
 * Runs the finder plugin on two picture files. Only a plugin that could not be loaded gives
 * nullopt; the finder's own result is returned unchanged.
 */
#include "maker/pairdifferences.h"

#include "widgets/plugins.h"

namespace kv {

std::optional<PairDifferences>
findDifferencesWithPlugin(const QString& basePath, const QString& alteredPath, QString& error) {
    const QString path = programPluginPath(QString::fromLatin1(kFinderPluginName));
    DifferenceFinderPlugin* finder = loadPlugin<DifferenceFinderPlugin>(path, error);
    if (!finder)
        return std::nullopt;
    return finder->findInFiles(basePath, alteredPath);
}

} // namespace kv
