/*
 * Builds the paths of a set's files, lists the sets in a store, and converts regions between text
 * and numbers. Region text goes through parseRegionText, whose result must pass complete() before
 * region() may be called; regionCanBePressed then judges the finished region. Building a path does
 * not check that the file exists.
 */
#include "store/puzzlestore.h"

#include "store/canvas.h"
#include "store/numtext.h"
#include "store/setwriter.h"
#include "store/storefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kv {

QString storeFolderFor(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("bmp"));
}

QString storeFolder() {
    // applicationDirPath needs the QCoreApplication object, so this must not run before that
    // object is constructed.
    return storeFolderFor(QCoreApplication::applicationDirPath());
}

QStringList listSets(const QString& storeFolder) {
    // A save that was stopped part way is undone before anyone reads the store.
    recoverInterruptedSaves(storeFolder);
    QStringList sets;
    for (const StoreEntry& entry : listStoreEntries(storeFolder))
        sets.append(entry.entry);
    return sets;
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
        // floor, not a plain cast, keeps regions that start left of or above the canvas right:
        // start -10 gives -1 + 1 = 0, while truncation would give 1 and skip pixel 0. Starts
        // further out are clamped to 0.
        const int first = std::max(0, int(std::floor(start / double(kTwipsPerPixel))) + 1);
        // With 15 twips to a pixel, start 15 and length 15 fail, because the first pixel is 2 and
        // 30 < 30 is false; length 16 passes.
        return first < canvasPixels && first * kTwipsPerPixel < start + length;
    };
    // Presses reach only the client area inside the panel's frame.
    const QSize pressable = pressableSizePx();
    return region.width > 0 && region.height > 0 &&
           axis(region.left, region.width, pressable.width()) &&
           axis(region.top, region.height, pressable.height());
}

bool RegionFields::complete() const {
    // The presence tests come first, so the dereferences after them never touch an empty optional.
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
    // A bad field leaves only its own target empty: in "1,x,3,4" top stays nullopt while the later
    // fields still convert.
    for (qsizetype i = 0; i < 4 && i < parts.size(); ++i)
        *targets[i] = toInt16(parts[i]);
    return fields;
}

QString regionText(float left, float top, float width, float height) {
    return shortestText(left) + u',' + shortestText(top) + u',' + shortestText(width) + u',' +
           shortestText(height);
}

} // namespace kv
