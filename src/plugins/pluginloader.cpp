/*
 * Turns a plugin kind into a file path and loads the library there through QPluginLoader. The path
 * is worked out afresh on each request from one process-wide folder setting, so a changed folder
 * affects later loads only. Failures are logged here and handed back as text, which the loadPlugin
 * template passes on to its caller.
 */
#include "plugins/pluginloader.h"

#include "base/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace kv {

namespace {

// Returned by reference so that setPluginFolder can assign through it; empty means no override.
QString& folderOverride() {
    static QString folder;
    return folder;
}

const char* kindName(PluginKind kind) {
    switch (kind) {
    case PluginKind::Sounds:
        return "sounds";
    case PluginKind::AdBrowser:
        return "advertisement browser";
    case PluginKind::Finder:
        return "difference finder";
    case PluginKind::PhotoPainter:
        return "photo painter";
    }
    return "unknown";
}

} // namespace

QString pluginFileName(PluginKind kind) {
    // The names are given by the build, which names the plugin files the same way.
    switch (kind) {
    case PluginKind::Sounds:
        return QStringLiteral(KV_PLUGIN_FILE_SOUNDS);
    case PluginKind::AdBrowser:
        return QStringLiteral(KV_PLUGIN_FILE_ADBROWSER);
    case PluginKind::Finder:
        return QStringLiteral(KV_PLUGIN_FILE_FINDER);
    case PluginKind::PhotoPainter:
        return QStringLiteral(KV_PLUGIN_FILE_PHOTO);
    }
    return {};
}

// Without an override the application object must already exist, since applicationDirPath depends
// on it.
QString pluginPath(PluginKind kind) {
    const QString folder =
        folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
    return QDir(folder).filePath(pluginFileName(kind));
}

void setPluginFolder(const QString& folder) {
    folderOverride() = folder;
}

QObject* loadPluginRoot(PluginKind kind, QString& error) {
    const QString path = pluginPath(kind);
    // Destroying this local loader does not unload the library, so the returned root outlives the
    // function.
    QPluginLoader loader(path);
    QObject* root = loader.instance();
    if (!root) {
        // Written on failure only: after a success `error` keeps its earlier text, so callers must
        // test the pointer.
        error = loader.errorString();
        qCWarning(lcPlugins) << "The" << kindName(kind) << "plugin was not loaded:" << error;
    } else {
        qCDebug(lcPlugins) << "Loaded the" << kindName(kind) << "plugin from" << path;
    }
    return root;
}

QString wrongPluginKind(PluginKind kind) {
    const QString error =
        QStringLiteral("%1 is not the expected kind of plugin").arg(pluginPath(kind));
    qCWarning(lcPlugins) << "The" << kindName(kind) << "plugin was not loaded:" << error;
    return error;
}

} // namespace kv
