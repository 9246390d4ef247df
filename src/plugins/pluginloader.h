#pragma once
// The one loader of the program's plugins: parts that ship as shared libraries beside the
// executable and are loaded only when they are needed, so that the program starts without
// their libraries (the browser engine, the audio system, image analysis). Every plugin's
// file name comes from the build (kv_add_plugin in src/plugins/CMakeLists.txt); why a
// plugin did not load is logged under kelvadore.plugins.

#include <QObject>
#include <QString>

namespace kv {

enum class PluginKind {
    Sounds,       // the game's sounds (plugins/soundplayer.h)
    AdBrowser,    // the advertisement strip's browser (plugins/adbrowser.h)
    Finder,       // the difference finder (plugins/differencefinder.h)
    PhotoPainter, // painting a puzzle into a photo (plugins/photopainter.h)
};

// The plugin's file name, for example "kelvadore-sounds.so".
QString pluginFileName(PluginKind kind);

// Where the plugin is looked for: its file name in the executable's own folder (never the
// working folder or a path from the environment), or in the folder set with
// setPluginFolder.
QString pluginPath(PluginKind kind);

// Makes every later load look in `folder` instead of the executable's folder; an empty
// folder restores the executable's folder. For tests, whose executables sit elsewhere.
void setPluginFolder(const QString& folder);

// Loads the plugin and returns its root object, or null with the reason in `error` (also
// logged). The library stays loaded for the rest of the process; loading it again returns
// the same object.
QObject* loadPluginRoot(PluginKind kind, QString& error);

// The reason given (and logged) when a plugin's root is not of the expected kind.
QString wrongPluginKind(PluginKind kind);

// As loadPluginRoot, but the root must implement the plugin interface T (declared with
// Q_DECLARE_INTERFACE); otherwise null with the reason in `error`.
template <class T> T* loadPlugin(PluginKind kind, QString& error) {
    QObject* root = loadPluginRoot(kind, error);
    if (!root)
        return nullptr;
    T* plugin = qobject_cast<T*>(root);
    if (!plugin)
        error = wrongPluginKind(kind);
    return plugin;
}

} // namespace kv
