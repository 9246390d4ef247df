#include "store/profile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

#include <optional>

namespace kv {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimBlanks(QByteArrayView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

// Names match without regard to ASCII letter case; other bytes (such as the halves of a
// double-byte character) must be equal.
QByteArray foldCase(QByteArrayView name) {
    return name.toByteArray().toLower();
}

bool sameName(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && foldCase(a) == foldCase(b);
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

QByteArrayView withoutByteOrderMark(QByteArrayView data) {
    return data.startsWith(kByteOrderMark) ? data.sliced(3) : data;
}

// Calls onLine(line) for each line of `data`, without its ending; CRLF, LF and CR all end a
// line. A final line without an ending counts; an empty text has no lines.
template <typename OnLine> void forEachLine(QByteArrayView data, OnLine&& onLine) {
    qsizetype start = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            onLine(data.sliced(start, i - start));
            if (c == '\r' && i + 1 < n && data[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        onLine(data.sliced(start));
}

// Reads `device` in one pass and calls onLine(line) for each line, as forEachLine does,
// after a leading byte order mark, keeping no more than one unfinished line in memory.
// Returns Unreadable or TooLarge when the device can't be read or holds more than
// kProfileMaxBytes; lines may have been passed on by then.
template <typename OnLine> ProfileStatus streamLines(QIODevice& device, OnLine&& onLine) {
    if (!device.isReadable())
        return ProfileStatus::Unreadable;
    if (!device.isSequential() && device.size() - device.pos() > kProfileMaxBytes)
        return ProfileStatus::TooLarge;
    QByteArray pending; // the start of a line whose end hasn't been read yet
    qint64 total = 0;
    bool first = true;
    bool afterCR = false; // the previous chunk ended in CR: a LF now ends no second line
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = device.read(chunk, sizeof chunk);
        if (n < 0)
            return ProfileStatus::Unreadable;
        if (n == 0)
            break;
        total += n;
        if (total > kProfileMaxBytes)
            return ProfileStatus::TooLarge;
        pending.append(chunk, n);
        if (first) {
            if (pending.size() < 3)
                continue; // too short yet to tell whether a byte order mark starts it
            first = false;
            if (pending.startsWith(kByteOrderMark))
                pending.remove(0, 3);
        }
        QByteArrayView data(pending);
        if (afterCR && !data.isEmpty() && data[0] == '\n')
            data = data.sliced(1);
        afterCR = false;
        // Complete lines now; the unfinished rest waits for the next chunk.
        const qsizetype lastEnd = std::max(data.lastIndexOf('\r'), data.lastIndexOf('\n'));
        if (lastEnd < 0) {
            if (data.size() != pending.size())
                pending = data.toByteArray();
            continue;
        }
        afterCR = data[lastEnd] == '\r' && lastEnd == data.size() - 1;
        forEachLine(data.first(lastEnd + 1), onLine);
        pending = data.sliced(lastEnd + 1).toByteArray();
    }
    QByteArrayView rest(pending);
    if (first)
        rest = withoutByteOrderMark(rest);
    forEachLine(rest, onLine);
    return ProfileStatus::Read;
}

// The section name of a header line "[name]" (running to the last "]"), or nullopt when
// the line is not a header.
std::optional<QByteArrayView> sectionName(QByteArrayView trimmed) {
    if (trimmed.isEmpty() || trimmed[0] != '[')
        return std::nullopt;
    const qsizetype close = trimmed.lastIndexOf(']');
    if (close < 1)
        return std::nullopt;
    return trimBlanks(trimmed.sliced(1, close - 1));
}

struct KeyLine {
    QByteArrayView key;
    std::optional<QByteArrayView> value; // nullopt when the line has no "="
};

// The key and value of a line inside a section, or nullopt for blank and comment lines.
std::optional<KeyLine> keyLine(QByteArrayView trimmed) {
    if (trimmed.isEmpty() || trimmed[0] == ';')
        return std::nullopt;
    const qsizetype eq = trimmed.indexOf('=');
    if (eq < 0)
        return KeyLine{trimmed, std::nullopt};
    return KeyLine{trimBlanks(trimmed.first(eq)), trimBlanks(trimmed.sliced(eq + 1))};
}

QByteArrayView lineContent(QByteArrayView line) {
    // A NUL ends what the line holds, as it ends a C string.
    const qsizetype nul = line.indexOf('\0');
    return trimBlanks(nul < 0 ? line : line.first(nul));
}

bool inMatchingQuotes(QByteArrayView value) {
    return value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0];
}

QByteArray finishValue(QByteArrayView value) {
    if (inMatchingQuotes(value))
        value = value.sliced(1, value.size() - 2);
    return value.first(qMin<qsizetype>(value.size(), kProfileValueMaxBytes)).toByteArray();
}

bool hasLineBreakOrNul(QByteArrayView s) {
    return s.contains('\r') || s.contains('\n') || s.contains('\0');
}

} // namespace

namespace {

// Follows the lines of a profile and passes on the key lines of the first section named
// `want`.
template <typename OnKey> class SectionScan {
  public:
    SectionScan(QByteArrayView want, OnKey onKey) : want_(trimBlanks(want)), onKey_(onKey) {}
    void operator()(QByteArrayView line) {
        if (done_)
            return;
        const QByteArrayView content = lineContent(line);
        if (const auto name = sectionName(content)) {
            if (inSection_)
                done_ = true; // only the first section of that name counts
            else
                inSection_ = sameName(*name, want_);
            return;
        }
        if (inSection_)
            if (const auto entry = keyLine(content))
                onKey_(*entry);
    }

  private:
    QByteArrayView want_;
    OnKey onKey_;
    bool inSection_ = false;
    bool done_ = false;
};

} // namespace

ProfileSection ProfileSection::read(QByteArrayView section, const QString& fileName) {
    // Only regular files: reading a pipe or a device could block or never end.
    if (!QFileInfo(fileName).isFile())
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return read(section, file);
}

ProfileSection ProfileSection::read(QByteArrayView section, QIODevice& device) {
    ProfileSection result;
    auto keep = [&](const KeyLine& entry) {
        const QByteArray folded = foldCase(entry.key);
        if (!result.values_.contains(folded)) // the first of duplicate keys counts
            result.values_.insert(folded, entry.value ? std::optional(finishValue(*entry.value))
                                                      : std::nullopt);
    };
    SectionScan scan(section, keep);
    result.status_ = streamLines(device, [&](QByteArrayView line) { scan(line); });
    if (result.status_ != ProfileStatus::Read)
        result.values_.clear();
    return result;
}

std::optional<QList<ProfileEntry>> readSectionLines(QByteArrayView section, QIODevice& device) {
    QList<ProfileEntry> lines;
    QSet<QByteArray> seen;
    auto keep = [&](const KeyLine& entry) {
        const QByteArray folded = foldCase(entry.key);
        if (seen.contains(folded)) // the first of duplicate keys counts, also without "="
            return;
        seen.insert(folded);
        if (entry.value)
            lines.append({entry.key.toByteArray(), entry.value->toByteArray()});
    };
    SectionScan scan(section, keep);
    if (streamLines(device, [&](QByteArrayView line) { scan(line); }) != ProfileStatus::Read)
        return std::nullopt;
    return lines;
}

QByteArray ProfileSection::value(QByteArrayView key, QByteArrayView defaultValue) const {
    const auto it = values_.constFind(foldCase(trimBlanks(key)));
    if (it != values_.cend() && it->has_value())
        return **it;
    return defaultValue.first(qMin<qsizetype>(defaultValue.size(), kProfileValueMaxBytes))
        .toByteArray();
}

QString ProfileSection::text(const QString& key, const QString& defaultValue) const {
    return QString::fromUtf8(value(key.toUtf8(), defaultValue.toUtf8()));
}

QByteArray readProfileBytes(QByteArrayView section, QByteArrayView key, QByteArrayView defaultValue,
                            const QString& fileName) {
    return ProfileSection::read(section, fileName).value(key, defaultValue);
}

QString ReadProfileValue(const QString& section, const QString& key, const QString& defaultValue,
                         const QString& fileName) {
    return QString::fromUtf8(
        readProfileBytes(section.toUtf8(), key.toUtf8(), defaultValue.toUtf8(), fileName));
}

namespace {

// Sets key to value in section of the profile's lines, as writeProfileBytes describes.
void setInLines(QList<QByteArray>& lines, QByteArrayView wantSection, QByteArrayView wantKey,
                QByteArrayView newValue) {
    // Locate the first section of that name, its end, and the key inside it.
    qsizetype header = -1, end = lines.size(), keyAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView content = lineContent(lines[i]);
        if (const auto name = sectionName(content)) {
            if (header >= 0) {
                end = i;
                break;
            }
            if (sameName(*name, wantSection))
                header = i;
            continue;
        }
        if (header >= 0 && keyAt < 0) {
            const auto entry = keyLine(content);
            if (entry && sameName(entry->key, wantKey))
                keyAt = i;
        }
    }

    if (header < 0) {
        lines.append('[' + wantSection.toByteArray() + ']');
        lines.append(wantKey.toByteArray() + '=' + newValue.toByteArray());
    } else if (keyAt >= 0) {
        const QByteArray keptKey = keyLine(lineContent(lines[keyAt]))->key.toByteArray();
        lines[keyAt] = keptKey + '=' + newValue.toByteArray();
    } else {
        // At the end of the section, before the blank lines that separate it from the next.
        qsizetype at = end;
        while (at - 1 > header && lineContent(lines[at - 1]).isEmpty())
            --at;
        lines.insert(at, wantKey.toByteArray() + '=' + newValue.toByteArray());
    }
}

} // namespace

bool valueStoresFaithfully(QByteArrayView value) {
    return value.size() <= kProfileValueMaxBytes && !hasLineBreakOrNul(value) &&
           trimBlanks(value).size() == value.size() && !inMatchingQuotes(value);
}

std::optional<QByteArray> profileWithValues(QByteArrayView existing, QByteArrayView section,
                                            const QList<ProfileEntry>& entries) {
    const QByteArrayView wantSection = trimBlanks(section);
    // A name or value that would break the line structure, or read back different, can't
    // be stored faithfully.
    if (wantSection.isEmpty() || hasLineBreakOrNul(wantSection) || wantSection.contains(']'))
        return std::nullopt;
    for (const ProfileEntry& entry : entries) {
        const QByteArrayView key = trimBlanks(entry.key);
        if (key.isEmpty() || hasLineBreakOrNul(key) || key.contains('=') || key[0] == '[' ||
            key[0] == ';' || !valueStoresFaithfully(entry.value))
            return std::nullopt;
    }

    const bool byteOrderMark = existing.startsWith(kByteOrderMark);
    QList<QByteArray> lines;
    forEachLine(withoutByteOrderMark(existing),
                [&](QByteArrayView line) { lines.append(line.toByteArray()); });
    for (const ProfileEntry& entry : entries)
        setInLines(lines, wantSection, trimBlanks(entry.key), entry.value);

    QByteArray out;
    if (byteOrderMark)
        out += kByteOrderMark;
    for (const QByteArray& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

bool writeProfileValues(QByteArrayView section, const QList<ProfileEntry>& entries,
                        const QString& fileName) {
    QByteArray data;
    const QFileInfo info(fileName);
    if (info.exists()) {
        // A file without any write permission bit counts as read-only, also for root,
        // whom the permission check alone would let through.
        const auto writeBits =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (!info.isFile() || !info.isWritable() || !(info.permissions() & writeBits) ||
            info.size() > kProfileMaxBytes)
            return false;
        QFile existing(fileName);
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        data = existing.read(kProfileMaxBytes + 1);
        if (existing.error() != QFileDevice::NoError || data.size() > kProfileMaxBytes)
            return false;
    }

    const std::optional<QByteArray> out = profileWithValues(data, section, entries);
    if (!out)
        return false;

    // Written beside the old file and renamed over it only when complete.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile::commit() renames even after a failed flush (a full disk, a file size
    // limit), which would put a truncated profile in place: check the flush ourselves.
    if (file.write(*out) != out->size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeProfileBytes(QByteArrayView section, QByteArrayView key, QByteArrayView value,
                       const QString& fileName) {
    return writeProfileValues(section, {ProfileEntry{key.toByteArray(), value.toByteArray()}},
                              fileName);
}

bool WriteProfileValue(const QString& section, const QString& key, const QString& value,
                       const QString& fileName) {
    return writeProfileBytes(section.toUtf8(), key.toUtf8(), value.toUtf8(), fileName);
}

} // namespace kv
