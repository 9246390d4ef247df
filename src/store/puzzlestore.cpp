#include "store/puzzlestore.h"

#include "store/canvas.h"
#include "store/numtext.h"
#include "store/setwriter.h"
#include "store/storefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace kv {

QString storeFolderFor(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("bmp"));
}

StoreFolders chooseStoreFolders(const QString& programStore, bool programStoreWritable,
                                const QString& userStore) {
    if (programStoreWritable || userStore.isEmpty() ||
        QDir::cleanPath(userStore) == QDir::cleanPath(programStore))
        return StoreFolders{{programStore}, programStore};
    return StoreFolders{{programStore, userStore}, userStore};
}

bool storeIsWritable(const QString& store) {
    if (store.isEmpty())
        return false;
    QFileInfo info(QDir::cleanPath(QDir(store).absolutePath()));
    // Up to the first thing that exists: saving creates the folders below it.
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return false;
        info = QFileInfo(parent);
    }
    return info.isDir() && info.isWritable();
}

QString userStoreFolder() {
    // Built from the generic data folder rather than from the running application's name,
    // so that every program of the project (the game, the command-line maker) finds the
    // same store.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    return QDir(data).filePath(QStringLiteral("Kelvadore/bmp"));
}

StoreFolders storeFolders() {
    const QString programStore = storeFolderFor(QCoreApplication::applicationDirPath());
    return chooseStoreFolders(programStore, storeIsWritable(programStore), userStoreFolder());
}

QString storeFolder() {
    return storeFolders().saving;
}

QStringList listSets(const QString& storeFolder) {
    // A save that was stopped part way is undone before anyone reads the store.
    recoverInterruptedSaves(storeFolder);
    QStringList sets;
    for (const StoreEntry& entry : listStoreEntries(storeFolder))
        sets.append(entry.entry);
    return sets;
}

QList<SetEntry> listSets(const QStringList& folders) {
    QList<SetEntry> entries;
    for (const QString& folder : folders)
        for (const QString& entry : listSets(folder))
            entries.append(SetEntry{folder, entry});
    return entries;
}

QString setNameFromEntry(const QString& entry) {
    return entry.size() > 4 ? entry.first(entry.size() - 4) : QString();
}

PuzzleSet puzzleSet(const QString& storeFolder, const QString& name) {
    const QDir dir(storeFolder);
    return PuzzleSet{name, dir.filePath(name + QStringLiteral(".dat")),
                     dir.filePath(name + QStringLiteral("-1.jpg")),
                     dir.filePath(name + QStringLiteral("-2.jpg"))};
}

bool regionCanBePressed(const Region& region) {
    // Along one axis: the first whole pixel strictly after `start` must lie inside the
    // canvas and strictly before start + length.
    const auto axis = [](int start, int length, int canvasPixels) {
        const int first = std::max(0, int(std::floor(start / double(kTwipsPerPixel))) + 1);
        return first < canvasPixels && first * kTwipsPerPixel < start + length;
    };
    // Presses reach only the client area inside the panel's frame.
    const QSize pressable = pressableSizePx();
    return region.width > 0 && region.height > 0 &&
           axis(region.left, region.width, pressable.width()) &&
           axis(region.top, region.height, pressable.height());
}

bool RegionFields::complete() const {
    return left && top && width && height && *width > 0 && *height > 0;
}

Region RegionFields::region() const {
    return Region{*left, *top, *width, *height};
}

RegionFields parseRegionText(const QString& text) {
    RegionFields fields;
    if (text.isEmpty())
        return fields;
    const QList<QStringView> parts = QStringView(text).split(u',');
    std::optional<std::int16_t>* targets[] = {&fields.left, &fields.top, &fields.width,
                                              &fields.height};
    for (qsizetype i = 0; i < 4 && i < parts.size(); ++i)
        *targets[i] = toInt16(parts[i]);
    return fields;
}

QString regionText(float left, float top, float width, float height) {
    return shortestText(left) + u',' + shortestText(top) + u',' + shortestText(width) + u',' +
           shortestText(height);
}

} // namespace kv
