/*
 * Builds plugin paths from one process-wide folder setting and loads plugins through
 * QPluginLoader.
 */
#include "widgets/plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace kv {

namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

} // namespace

QString programPluginPath(const QString& fileName) {
    const QString folder =
        folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
    return QDir(folder).filePath(fileName);
}

void setProgramPluginFolder(const QString& folder) {
    folderOverride() = folder;
}

QObject* loadPluginRoot(const QString& path, QString& error) {
    // Destroying the loader on return does not unload the library, so the root object stays valid.
    QPluginLoader loader(path);
    QObject* root = loader.instance();
    if (!root)
        error = loader.errorString();
    return root;
}

} // namespace kv
