/*
 * Turns the record of a save that spans several files into text and back. The text is a header
 * line, a line identifying the store and its owner, one line for each file, and a closing "end"
 * line. saveJournalText writes the second format; parseSaveJournal reads both, and gives nullopt
 * for the whole text as soon as one part breaks a rule. saveFileOwner ties the temporary and
 * backup names to one process. Nothing here opens or changes a file.
 */
#include "store/savejournal.h"

#include <QList>
#include <QSet>

#include <limits>

namespace kv {

namespace {

constexpr char kHeader1[] = "kelvadore save 1";
constexpr char kHeader2[] = "kelvadore save 2";
constexpr qsizetype kDigestBytes = 32;

// Upper-case digits fail, which matches what toHex writes. Empty text passes, so hexField tests
// for that itself.
bool isHex(QByteArrayView text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// A name written as lower-case hex, or nullopt.
std::optional<QByteArray> hexField(QByteArrayView field) {
    // Checked before decoding because fromHex skips characters that are not hex digits instead of
    // failing.
    if (field.isEmpty() || field.size() % 2 != 0 || !isHex(field))
        return std::nullopt;
    return QByteArray::fromHex(field.toByteArray());
}

// A decimal number of digits only (no sign, no blanks), or nullopt.
std::optional<quint64> numberField(QByteArrayView field) {
    // The largest quint64, 18446744073709551615, has 20 digits. A larger number of 20 digits gets
    // past this test and is caught by the conversion's ok flag.
    if (field.isEmpty() || field.size() > 20)
        return std::nullopt;
    for (char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    bool ok = false;
    const quint64 value = field.toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Size and time must not be negative: parseStamp accepts digits only and would refuse the minus
// sign.
QByteArray stampText(const FileStamp& stamp) {
    return QByteArray::number(stamp.inode) + ':' + QByteArray::number(stamp.size) + ':' +
           QByteArray::number(stamp.modifiedNs);
}

std::optional<FileStamp> parseStamp(QByteArrayView field) {
    const QList<QByteArray> parts = field.toByteArray().split(':');
    if (parts.size() != 3)
        return std::nullopt;
    const auto inode = numberField(parts[0]);
    const auto size = numberField(parts[1]);
    const auto modified = numberField(parts[2]);
    // Size and time are parsed unsigned but stored signed, so values above this limit are refused
    // before the cast could turn them negative.
    constexpr quint64 kMax = quint64(std::numeric_limits<qint64>::max());
    if (!inode || !size || !modified || *size > kMax || *modified > kMax)
        return std::nullopt;
    return FileStamp{*inode, qint64(*size), qint64(*modified)};
}

// Hex can decode to any bytes, so this keeps a journal name to a single entry of its folder, with
// no path separators and no "." or "..".
bool plainName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0');
}

} // namespace

// Returns the process number held in a name made of prefix, process number, dash, serial number
// and ending, or 0 when the name has another shape. A middle part "4321-7" gives 4321; "-7",
// "4321-" and "4321-7-2" give 0.
qint64 saveFileOwner(QByteArrayView name, QByteArrayView ending) {
    const QByteArrayView prefix(kSaveNamePrefix);
    if (!name.startsWith(prefix) || !name.endsWith(ending) ||
        name.size() <= prefix.size() + ending.size())
        return 0;
    const QByteArrayView middle = name.sliced(prefix.size()).chopped(ending.size());
    const qsizetype dash = middle.indexOf('-');
    if (dash <= 0)
        return 0;
    bool pidOk = false, serialOk = false;
    const qint64 pid = middle.first(dash).toLongLong(&pidOk);
    (void)middle.sliced(dash + 1).toLongLong(&serialOk);
    return pidOk && serialOk && pid > 0 ? pid : 0;
}

// Writes the second format whatever journal.version says. Names go out as hex, so a blank or line
// break in one cannot split a field or line.
QByteArray saveJournalText(const SaveJournal& journal) {
    QByteArray text = QByteArray(kHeader2) + '\n';
    text += "store " + QByteArray::number(journal.storeDevice) + ' ' +
            QByteArray::number(journal.storeInode) + ' ' + QByteArray::number(journal.owner) + '\n';
    for (const JournalEntry& f : journal.files) {
        // An empty backup means that the target is new; both the backup and the replaced stamp are
        // then written as "-", and f.replaced is ignored.
        const bool replaces = !f.backup.isEmpty();
        text += f.target.toHex() + ' ' + f.temp.toHex() + ' ' +
                (replaces ? f.backup.toHex() : QByteArray("-")) + ' ' + stampText(f.written) + ' ' +
                f.digest.toHex() + ' ' + (replaces ? stampText(f.replaced) : "-") + '\n';
    }
    return text + "end\n";
}

std::optional<SaveJournal> parseSaveJournal(QByteArrayView text) {
    const QList<QByteArray> lines = text.toByteArray().split('\n');
    // The newline after "end" makes the last piece of the split empty. Text cut off anywhere, even
    // just before that newline, fails here.
    if (lines.size() < 3 || !lines.back().isEmpty() || lines[lines.size() - 2] != "end")
        return std::nullopt;
    SaveJournal journal;
    qsizetype first = 1;
    if (lines.first() == kHeader1) {
        journal.version = 1;
    } else if (lines.first() == kHeader2) {
        journal.version = 2;
        if (lines.size() < 4)
            return std::nullopt;
        const QList<QByteArray> fields = lines[1].split(' ');
        if (fields.size() != 4 || fields[0] != "store")
            return std::nullopt;
        const auto device = numberField(fields[1]);
        const auto inode = numberField(fields[2]);
        const auto owner = numberField(fields[3]);
        if (!device || !inode || !owner || *owner > std::numeric_limits<quint32>::max())
            return std::nullopt;
        journal.storeDevice = *device;
        journal.storeInode = *inode;
        journal.owner = quint32(*owner);
        // File lines start after the store line, which the first format lacks.
        first = 2;
    } else {
        return std::nullopt;
    }

    // The first format has names only, so stamps and digests keep their default values.
    const qsizetype fieldCount = journal.version == 1 ? 3 : 6;
    // Stays 0 until the first file line sets it; every later temporary and backup name must carry
    // the same process number.
    qint64 process = 0;
    QSet<QByteArray> seen;
    for (qsizetype i = first; i < lines.size() - 2; ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        if (fields.size() != fieldCount)
            return std::nullopt;
        JournalEntry f;
        const auto target = hexField(fields[0]);
        const auto temp = hexField(fields[1]);
        // An empty array means "no backup", while nullopt means a malformed field.
        const auto backup = fields[2] == "-" ? std::optional(QByteArray()) : hexField(fields[2]);
        if (!target || !temp || !backup)
            return std::nullopt;
        f.target = *target;
        f.temp = *temp;
        f.backup = *backup;
        // A target may not carry the prefix of the save's own working files.
        if (!plainName(f.target) || f.target.startsWith(kSaveNamePrefix) || !plainName(f.temp) ||
            (!f.backup.isEmpty() && !plainName(f.backup)))
            return std::nullopt;
        const qint64 tempOwner = saveFileOwner(f.temp, kSaveTempEnding);
        if (!tempOwner || (process && tempOwner != process))
            return std::nullopt;
        process = tempOwner;
        if (!f.backup.isEmpty() && saveFileOwner(f.backup, kSaveBackupEnding) != process)
            return std::nullopt;
        // A name may occur once in the whole journal, in whatever role. Empty backups are skipped,
        // since several files may have none.
        for (const QByteArray& name : {f.target, f.temp, f.backup}) {
            if (name.isEmpty())
                continue;
            if (seen.contains(name))
                return std::nullopt;
            seen.insert(name);
        }
        if (journal.version == 2) {
            const auto written = parseStamp(fields[3]);
            const auto digest = hexField(fields[4]);
            const bool replaces = !f.backup.isEmpty();
            // The stamp must agree with the backup field: both are given or both are "-".
            const auto replaced =
                replaces ? parseStamp(fields[5])
                         : (fields[5] == "-" ? std::optional(FileStamp{}) : std::nullopt);
            if (!written || !digest || digest->size() != kDigestBytes || !replaced)
                return std::nullopt;
            f.written = *written;
            f.digest = *digest;
            f.replaced = *replaced;
        }
        journal.files.push_back(std::move(f));
    }
    if (journal.files.empty())
        return std::nullopt;
    return journal;
}

} // namespace kv
