#pragma once
// Reading and writing values of profile (INI) files, with the semantics of the Windows
// private-profile routines that puzzle sets from Windows users rely on.
//
// Format, as read:
//  - A line "[name]" starts a section; the name runs to the last "]" on the line. A line
//    that starts with "[" but has no "]" is an ordinary line of the current section.
//  - Any other line is "key=value": the key is the text before the first "=", the value
//    the text after it; blanks (spaces and tabs) around both do not count. A line without
//    "=" is a key with no value.
//  - Section names and keys match without regard to ASCII letter case.
//  - When a section name occurs twice, only the first section counts; when a key occurs
//    twice in a section, the first one counts.
//  - A line whose first non-blank character is ";" is a comment and never matches a key.
//  - A value enclosed in a matching pair of double or single quotes is returned without
//    them.
//  - CRLF, LF and CR line endings all read; a NUL byte ends a line's content.
//  - A UTF-8 byte order mark at the start of the file is skipped (Notepad writes one).
//  - Files larger than kProfileMaxBytes are refused: no puzzle set comes near that size.
//  - Bytes outside ASCII pass through unchanged (files from Chinese Windows are in code
//    page 936; ours are ASCII).

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QIODevice;

namespace kv {

// The longest value a read returns, in bytes; longer values are cut to this length.
inline constexpr int kProfileValueMaxBytes = 299;
// The largest profile read or updated, in bytes. A set of a thousand regions takes about
// 25 KB.
inline constexpr qint64 kProfileMaxBytes = 4 * 1024 * 1024;

enum class ProfileStatus {
    Read,       // the file was read
    Unreadable, // missing, not a regular file, or can't be read
    TooLarge,   // larger than kProfileMaxBytes; nothing of it was used
};

// Reads the value of key in section of the profile at fileName. Returns defaultValue
// (also cut to kProfileValueMaxBytes) when the file, the section or the key is missing or
// the file cannot be read. Never throws.
QByteArray readProfileBytes(QByteArrayView section, QByteArrayView key, QByteArrayView defaultValue,
                            const QString& fileName);

// One section of a profile read once, for many lookups under the same rules as
// readProfileBytes (which reads the file anew on every call).
class ProfileSection {
  public:
    // Reads `section` of the profile at fileName. A missing or unreadable file, or a missing
    // section, gives a section without keys. Never throws.
    static ProfileSection read(QByteArrayView section, const QString& fileName);
    // The same from an open device, read from its current position in one pass.
    static ProfileSection read(QByteArrayView section, QIODevice& device);

    // Whether the file could be opened and read (and was not too large).
    bool fileRead() const { return status_ == ProfileStatus::Read; }
    ProfileStatus status() const { return status_; }
    // The value of key, or defaultValue when the key is missing; both cut to
    // kProfileValueMaxBytes.
    QByteArray value(QByteArrayView key, QByteArrayView defaultValue) const;
    // Text form: key, default and result in UTF-8.
    QString text(const QString& key, const QString& defaultValue) const;

  private:
    ProfileStatus status_ = ProfileStatus::Unreadable;
    // Keys folded to lower case; nullopt for a key line without "=".
    QHash<QByteArray, std::optional<QByteArray>> values_;
};

// Text form of readProfileBytes: arguments and result in UTF-8.
QString ReadProfileValue(const QString& section, const QString& key, const QString& defaultValue,
                         const QString& fileName);

// Sets key in section of the profile at fileName to value. Creates the file and the
// section when missing; replaces an existing key's value in place (the first such key,
// keeping its spelling); adds a new key at the end of its section. All lines are written
// with CRLF endings. The file is replaced atomically: a failure at any point leaves the
// previous file as it was. Returns false when the file cannot be written (missing folder,
// read-only file or folder, full disk). Never throws.
bool writeProfileBytes(QByteArrayView section, QByteArrayView key, QByteArrayView value,
                       const QString& fileName);

struct ProfileEntry {
    QByteArray key;
    QByteArray value;
    friend bool operator==(const ProfileEntry&, const ProfileEntry&) = default;
};

// Whether a read of `value`, once written, gives back exactly `value`: no line break or
// NUL, no blanks at either end, not enclosed in matching quotes, at most
// kProfileValueMaxBytes bytes.
bool valueStoresFaithfully(QByteArrayView value);

// Sets each entry in turn, as writeProfileBytes does, and writes the file once: all the
// entries are in place afterwards, or (on false) the file is as it was. Returns false,
// writing nothing, when any key or value could not be stored faithfully (see
// valueStoresFaithfully), or when the existing file is larger than kProfileMaxBytes.
bool writeProfileValues(QByteArrayView section, const QList<ProfileEntry>& entries,
                        const QString& fileName);

// The profile text that writeProfileValues would write over `existing`, or nullopt when
// it would refuse the section or an entry. A leading byte order mark is kept.
std::optional<QByteArray> profileWithValues(QByteArrayView existing, QByteArrayView section,
                                            const QList<ProfileEntry>& entries);

// The key lines of the first `section` of the profile read from `device`, in file order,
// the first of duplicate keys only, key and value as they stand in the file (blanks around
// them dropped, quotes kept). Lines without "=" are left out. nullopt when the device
// can't be read or holds more than kProfileMaxBytes.
std::optional<QList<ProfileEntry>> readSectionLines(QByteArrayView section, QIODevice& device);

// Text form of writeProfileBytes: arguments in UTF-8.
bool WriteProfileValue(const QString& section, const QString& key, const QString& value,
                       const QString& fileName);

} // namespace kv
