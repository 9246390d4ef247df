#pragma once
// The store folder's files by their names as bytes on disk.
//
// Sets made on Chinese Windows travel in zip files whose names are in code page 936; unpacked
// here, such names are not valid UTF-8 and Qt's own file functions can't reach them. The store
// lists them with their names decoded from GB18030 and opens their files by the original bytes.
// Only the store's own files are read: a symbolic link that leads out of the store folder, a
// pipe or a device is neither listed nor opened.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

class QFile;

namespace kv {

// One profile of the store.
struct StoreEntry {
    QString entry;       // the list text, "abc.dat", decoded
    QByteArray fileName; // the profile's name on disk, as bytes
    // The bytes of the set's file that ends in `ending` ("-1.jpg", "-2.jpg", ".dat").
    QByteArray setFileName(QByteArrayView ending) const;
};

// The text of a file name: UTF-8 when the bytes are valid UTF-8, otherwise GB18030 (code page
// 936 and its extension). nullopt when the bytes are neither.
std::optional<QString> decodeFileName(QByteArrayView name);

// The playable profiles of `storeFolder` ("*.dat", any letter case), in the file system's
// enumeration order: regular files, or links to regular files inside the store folder, whose
// set name is not empty and short enough for the set's picture names to exist. When two names
// decode to the same text, the first valid UTF-8 one is kept, else the first found.
// A missing or unreadable folder gives an empty list.
QList<StoreEntry> listStoreEntries(const QString& storeFolder);

// The profile that listStoreEntries shows as `entry`, when there still is one.
std::optional<StoreEntry> findStoreEntry(const QString& storeFolder, const QString& entry);

enum class StoreFileError {
    None,
    Missing,      // no file of that name
    OutsideStore, // a link that leads out of the store folder
    NotAFile,     // a folder, pipe, device or the like
    Unreadable,   // no permission, or another error
};

// Opens file `fileName` (bytes, no folder) of `storeFolder` for reading into `file`. A link
// is followed only when it leads to a regular file inside the store folder.
StoreFileError openStoreFile(const QString& storeFolder, QByteArrayView fileName, QFile& file);

} // namespace kv
