#pragma once
// The journal a save keeps in the store folder while it puts a set's files in place, and
// the names of the hidden files a save makes. Recovery acts on a journal only when the
// store still shows what the journal says the save wrote: the folder, the owner, and for
// each file its inode, size, modification time and (for the new content) SHA-256 digest.
// A journal copied along with a set, or made by hand, proves none of this.

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

namespace kv {

// Names of the files a save makes beside the set's own: ".kelvadore-<pid>-<serial>" and
// an ending. Hidden, never matching "*.dat", and telling which process made them.
inline constexpr char kSaveTempEnding[] = ".tmp";        // new content, a journal being written
inline constexpr char kSaveBackupEnding[] = ".old";      // a second name for a replaced file
inline constexpr char kSaveJournalEnding[] = ".journal"; // the list of a save's replacements
inline constexpr char kSaveNamePrefix[] = ".kelvadore-";

// The process id in a save file name with `ending`, or 0 when it is not such a name.
qint64 saveFileOwner(QByteArrayView name, QByteArrayView ending);

// What identifies a file in one folder on one file system, without reading it.
struct FileStamp {
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0; // modification time, nanoseconds since the epoch
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// One file of a set on its way into place.
struct JournalEntry {
    QByteArray target;  // the set's file
    QByteArray temp;    // its new content
    QByteArray backup;  // a second name for the file at target; empty when there was none
    FileStamp written;  // the new content as written (version 2)
    QByteArray digest;  // SHA-256 of the new content, 32 bytes (version 2)
    FileStamp replaced; // the file at target before the save, when backup is set (version 2)
    friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

struct SaveJournal {
    // 1: names only (earlier versions of the program); 2: with stamps and digests.
    int version = 2;
    quint64 storeDevice = 0; // the store folder's device and inode
    quint64 storeInode = 0;
    quint32 owner = 0; // the user id that ran the save
    std::vector<JournalEntry> files;
    friend bool operator==(const SaveJournal&, const SaveJournal&) = default;
};

// The text of a journal, always in version 2.
QByteArray saveJournalText(const SaveJournal& journal);

// The journal a text holds, or nullopt when it is not a complete journal of either version
// whose names are plain names of the kind a save uses, all made by one process, with no
// file named twice.
std::optional<SaveJournal> parseSaveJournal(QByteArrayView text);

} // namespace kv
