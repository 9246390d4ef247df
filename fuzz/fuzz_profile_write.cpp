// The input is a profile as it may already be on disk, followed by keys and values to write
// into its "bmp" section. writeProfileValues promises to store them faithfully or to
// refuse: after a success, every key must read back exactly the value last written to it;
// after a refusal, the file must be as it was.

#include "fuzzstore.h"
#include "store/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Removed when the fuzzer exits normally.
std::unique_ptr<QTemporaryDir> dir;

QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Keys match without regard to ASCII letter case and blanks around them.
QByteArray folded(QByteArray key) {
    return key.trimmed().toLower();
}

[[noreturn]] void broken(const char* what, const QByteArray& key, const QByteArray& wrote,
                         const QByteArray& read) {
    std::fprintf(stderr, "%s: key [%s] wrote [%s] read back [%s]\n", what, key.toHex().data(),
                 wrote.toHex().data(), read.toHex().data());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    dir = kvfuzz::makeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString path = dir->filePath(QStringLiteral("set.dat"));
    QFile::remove(path);
    if (input.ConsumeBool()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(bytes(input.ConsumeRandomLengthString(4096)));
    }
    const QByteArray before = readAll(path);

    QList<kv::ProfileEntry> entries;
    const int count = input.ConsumeIntegralInRange(1, 16);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        kv::ProfileEntry entry;
        entry.key = bytes(input.ConsumeRandomLengthString(40));
        entry.value = bytes(input.ConsumeRandomLengthString(400));
        entries.append(entry);
    }

    if (!kv::writeProfileValues("bmp", entries, path)) {
        if (readAll(path) != before)
            broken("refused, but the file changed", {}, before, readAll(path));
        return 0;
    }
    const kv::ProfileSection section = kv::ProfileSection::read("bmp", path);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // A later entry with the same key replaces this one.
        bool replaced = false;
        for (qsizetype j = i + 1; j < entries.size(); ++j)
            replaced = replaced || folded(entries[j].key) == folded(entries[i].key);
        if (replaced)
            continue;
        const QByteArray read = section.value(entries[i].key, QByteArrayLiteral("\x01<missing>"));
        if (read != entries[i].value)
            broken("written, but read back different", entries[i].key, entries[i].value, read);
        if (kv::readProfileBytes("bmp", entries[i].key, "", path) != read)
            broken("the two readers disagree", entries[i].key, entries[i].value, read);
    }
    return 0;
}
