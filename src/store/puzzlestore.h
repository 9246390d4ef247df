#pragma once
// The store folder and the files that make up a puzzle set.
//
// A set named N is three files in the store folder: N.dat (the profile), N-1.jpg (the base
// picture) and N-2.jpg (the altered picture). The profile's one section "bmp" holds "num"
// (the number of regions) and the keys "0" .. num-1, each "left,top,width,height" in canvas
// twips.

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
// The store folder beside the running executable.
QString storeFolder();

// The profiles ("*.dat", any letter case) in the store folder, file name with extension,
// in the file system's enumeration order (not sorted), first undoing any save that was
// stopped part way. Only sets that can play are listed, see listStoreEntries; names made
// on Chinese Windows show decoded. A missing or unreadable folder gives an empty list.
QStringList listSets(const QString& storeFolder);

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

// One difference rectangle in canvas twips.
struct Region {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    friend bool operator==(const Region&, const Region&) = default;
};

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
