#pragma once
// The store folder and the files that make up a puzzle set.
//
// A set named N is three files in the store folder: N.dat (the profile), N-1.jpg (the base
// picture) and N-2.jpg (the altered picture). The profile's one section "bmp" holds "num"
// (the number of regions) and the keys "0" .. num-1, each "left,top,width,height" in canvas
// twips.

#include "store/canvas.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace kv {

// Names used in a set profile.
inline constexpr char kSetSection[] = "bmp";
inline constexpr char kCountKey[] = "num";
inline constexpr char kDefaultCount[] = "10";

// The store folder for a program folder: programFolder + "/bmp".
QString storeFolderFor(const QString& programFolder);

// The folders the program keeps puzzle sets in.
//
// The program's own store is the folder bmp beside the executable. When the user can write
// there (a build, an install into a folder the user owns) it is the only store. When the
// user cannot (installed system-wide under /usr), sets the user makes go into a store of
// the user's own, the folder bmp in the user's data folder (under XDG_DATA_HOME), and the
// list shows the program's sets followed by the user's.
struct StoreFolders {
    QStringList listed; // the folders the list shows, in order; never empty
    QString saving;     // where new sets are saved; the last of `listed`
    friend bool operator==(const StoreFolders&, const StoreFolders&) = default;
};

// The choice for a program store `programStore` and a user store `userStore`:
// {programStore} when `programStoreWritable`, otherwise {programStore, userStore}.
StoreFolders chooseStoreFolders(const QString& programStore, bool programStoreWritable,
                                const QString& userStore);

// Whether the user can save sets into `store`: it is a writable folder, or it is missing
// and the first existing folder above it is writable (saving creates it).
bool storeIsWritable(const QString& store);

// The user's own store: the application data folder of "Kelvadore" (as
// QStandardPaths::AppDataLocation gives it for that application name) + "/bmp". Empty
// when the system names no data folder. Not created here.
QString userStoreFolder();

// The store folders of the running program (see StoreFolders).
StoreFolders storeFolders();

// Where the program saves new sets: storeFolders().saving. The maker window and the
// command-line maker both save here.
QString storeFolder();

// The profiles ("*.dat", any letter case) in the store folder, file name with extension,
// in the file system's enumeration order (not sorted), first undoing any save that was
// stopped part way. Only sets that can play are listed, see listStoreEntries; names made
// on Chinese Windows show decoded. A missing or unreadable folder gives an empty list.
QStringList listSets(const QString& storeFolder);

// One entry of the puzzle list: a profile file name and the store folder it is in.
struct SetEntry {
    QString folder;
    QString entry; // as listSets gives it, e.g. "abc.dat"
    friend bool operator==(const SetEntry&, const SetEntry&) = default;
};

// The entries of every folder in `folders`, folder by folder, each in the order listSets
// gives. The same entry in two folders is listed twice, once from each.
QList<SetEntry> listSets(const QStringList& folders);

// The set name of a list entry: the entry without its last four characters
// ("abc.dat" -> "abc"). Entries of four characters or fewer give an empty name.
QString setNameFromEntry(const QString& entry);

// The three files of set `name` in `storeFolder`.
struct PuzzleSet {
    QString name;
    QString profilePath; // name + ".dat"
    QString basePath;    // name + "-1.jpg"
    QString alteredPath; // name + "-2.jpg"
};
PuzzleSet puzzleSet(const QString& storeFolder, const QString& name);

// Whether a press at a whole logical pixel of the pressable area (445 x 453 pixels inside
// the panel's frame, so at twips 0, 15, 30 ... 6660) can land strictly inside the region.
// A region outside that area (under the frame included), or so thin that it lies between
// two pixels, can never be found by a player.
bool regionCanBePressed(const Region& region);

// Reads region text "left,top,width,height". Each of the first four comma-separated
// fields converts on its own (toInt16); fields past the fourth are ignored. Returns, per
// field, nullopt when that field is missing or is not a 16-bit number.
struct RegionFields {
    std::optional<std::int16_t> left, top, width, height;
    // All four fields present and width and height positive.
    bool complete() const;
    Region region() const; // requires complete()
};
RegionFields parseRegionText(const QString& text);

// The profile text of a region as the maker writes it: "1815,2130,900,735".
QString regionText(float left, float top, float width, float height);

} // namespace kv
