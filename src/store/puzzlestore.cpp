#include "store/puzzlestore.h"

#include "store/numtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kv {

QString storeFolderFor(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("bmp"));
}

QString storeFolder() {
    return storeFolderFor(QCoreApplication::applicationDirPath());
}

QStringList listSets(const QString& storeFolder) {
    if (storeFolder.isEmpty())
        return {};
    const QDir dir(storeFolder);
    // QDir matches name filters without regard to case unless told otherwise.
    // Regular files only: a pipe or device named *.dat (or a link to one) would hang or
    // flood a reader.
    QStringList sets =
        dir.entryList({QStringLiteral("*.dat")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    sets.removeIf([&](const QString& entry) { return !QFileInfo(dir, entry).isFile(); });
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
