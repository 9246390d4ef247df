// The input is the text of a save journal left in a store. It is read as recovery reads
// it, written back and read again, and then left in a store holding one set, where
// recovery runs as any listing runs it. Nothing may crash, hang or read out of bounds, a
// journal read back must be the journal written, and whatever the journal says, the set's
// files stay as they are: the input can't bear out a save of this process.

#include "fuzzstore.h"
#include "store/puzzlestore.h"
#include "store/savejournal.h"
#include "store/setwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Removed when the fuzzer exits normally.
std::unique_ptr<QTemporaryDir> store;

// A journal name of a process that can't be running (above the kernel's largest pid).
const QString kJournalName = QStringLiteral(".kelvadore-4200000-1.journal");
const char* const kSetFiles[] = {"f-1.jpg", "f-2.jpg", "f.dat"};

QByteArray readOrEmpty(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using kvfuzz::writeOrDie;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    store = kvfuzz::makeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<kv::SaveJournal> journal = kv::parseSaveJournal(text);
    if (journal && journal->files.empty())
        std::abort();
    if (journal && journal->version == 2) {
        const std::optional<kv::SaveJournal> again =
            kv::parseSaveJournal(kv::saveJournalText(*journal));
        if (!again || !(*again == *journal))
            std::abort();
    }

    // A fresh store with one set, the journal, and whatever hidden files it may name.
    QDir dir(store->path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    for (const char* name : kSetFiles)
        writeOrDie(dir.filePath(QString::fromLatin1(name)), name);
    writeOrDie(dir.filePath(QStringLiteral(".kelvadore-4200000-2.old")), "stray");
    writeOrDie(dir.filePath(kJournalName), text);
    kv::recoverInterruptedSaves(store->path());
    for (const char* name : kSetFiles) {
        if (readOrEmpty(dir.filePath(QString::fromLatin1(name))) != name)
            std::abort();
    }
    return 0;
}
