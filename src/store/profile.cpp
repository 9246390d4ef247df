#include "store/profile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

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

// The file's lines without their endings; CRLF, LF and CR all end a line. A final line
// without an ending counts; an empty file has no lines.
QList<QByteArrayView> splitLines(QByteArrayView data) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            lines.append(data.sliced(start, i - start));
            if (c == '\r' && i + 1 < n && data[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(data.sliced(start));
    return lines;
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

QByteArray finishValue(QByteArrayView value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.sliced(1, value.size() - 2);
    return value.first(qMin<qsizetype>(value.size(), kProfileValueMaxBytes)).toByteArray();
}

bool hasLineBreakOrNul(QByteArrayView s) {
    return s.contains('\r') || s.contains('\n') || s.contains('\0');
}

} // namespace

ProfileSection ProfileSection::read(QByteArrayView section, const QString& fileName) {
    ProfileSection result;
    // Only regular files: reading a pipe or a device could block or never end.
    if (!QFileInfo(fileName).isFile())
        return result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.fileRead_ = true;
    const QByteArray data = file.readAll();
    const QByteArrayView wantSection = trimBlanks(section);

    bool inSection = false;
    for (QByteArrayView line : splitLines(data)) {
        const QByteArrayView content = lineContent(line);
        if (const auto name = sectionName(content)) {
            if (inSection)
                break; // only the first section of that name counts
            inSection = sameName(*name, wantSection);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto entry = keyLine(content)) {
            const QByteArray folded = foldCase(entry->key);
            if (!result.values_.contains(folded)) // the first of duplicate keys counts
                result.values_.insert(folded, entry->value
                                                  ? std::optional(finishValue(*entry->value))
                                                  : std::nullopt);
        }
    }
    return result;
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

bool writeProfileValues(QByteArrayView section, const QList<ProfileEntry>& entries,
                        const QString& fileName) {
    const QByteArrayView wantSection = trimBlanks(section);
    // A name or value that would break the line structure can't be stored faithfully.
    if (wantSection.isEmpty() || hasLineBreakOrNul(wantSection) || wantSection.contains(']'))
        return false;
    for (const ProfileEntry& entry : entries) {
        const QByteArrayView key = trimBlanks(entry.key);
        if (key.isEmpty() || hasLineBreakOrNul(key) || key.contains('=') || key[0] == '[' ||
            key[0] == ';' || hasLineBreakOrNul(entry.value))
            return false;
    }

    QByteArray data;
    const QFileInfo info(fileName);
    if (info.exists()) {
        // A file without any write permission bit counts as read-only, also for root,
        // whom the permission check alone would let through.
        const auto writeBits =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (!info.isFile() || !info.isWritable() || !(info.permissions() & writeBits))
            return false;
        QFile existing(fileName);
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        data = existing.readAll();
        if (existing.error() != QFileDevice::NoError)
            return false;
    }

    QList<QByteArray> lines;
    for (QByteArrayView line : splitLines(data))
        lines.append(line.toByteArray());
    for (const ProfileEntry& entry : entries)
        setInLines(lines, wantSection, trimBlanks(entry.key), trimBlanks(entry.value));

    QByteArray out;
    for (const QByteArray& line : lines) {
        out += line;
        out += "\r\n";
    }

    // Written beside the old file and renamed over it only when complete.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile::commit() renames even after a failed flush (a full disk, a file size
    // limit), which would put a truncated profile in place: check the flush ourselves.
    if (file.write(out) != out.size() || !file.flush() || file.error() != QFileDevice::NoError) {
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
