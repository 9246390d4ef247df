#pragma once
// Parts of the program that ship as plugins beside the executable and are loaded only when
// they are needed, so that the program starts without their libraries (the browser engine,
// the audio system, image analysis).

#include <QObject>
#include <QString>

namespace kv {

// The path of the plugin file `fileName` in the executable's own folder (never the
// working folder or a path from the environment), or in the folder set with
// setProgramPluginFolder.
QString programPluginPath(const QString& fileName);

// Makes programPluginPath look in `folder` instead; an empty folder restores the
// executable's folder. For tests, whose executables sit elsewhere.
void setProgramPluginFolder(const QString& folder);

// Loads the plugin at `path` and returns its root object, or null with the reason in
// `error`. The library stays loaded for the rest of the process; loading it again returns
// the same object.
QObject* loadPluginRoot(const QString& path, QString& error);

// As loadPluginRoot, but the root must implement the plugin interface T (declared with
// Q_DECLARE_INTERFACE); otherwise null with the reason in `error`.
template <class T> T* loadPlugin(const QString& path, QString& error) {
    QObject* root = loadPluginRoot(path, error);
    if (!root)
        return nullptr;
    T* plugin = qobject_cast<T*>(root);
    if (!plugin)
        error = QStringLiteral("%1 is not the expected kind of plugin").arg(path);
    return plugin;
}

} // namespace kv
