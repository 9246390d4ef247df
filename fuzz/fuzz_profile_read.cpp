// The input is a set profile. Reads it as the game does before a game starts (every key of
// the set, the region texts, the checks of prepareSet) and, when the set is accepted, deals
// a game from it. Nothing may crash, hang or read out of bounds, and an accepted set must
// hold only regions a player can press.

#include "fuzzstore.h"
#include "game/gamerules.h"
#include "game/gamesetup.h"
#include "store/canvas.h"
#include "store/profile.h"
#include "store/puzzlestore.h"
#include "texts/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Removed when the fuzzer exits normally.
std::unique_ptr<QTemporaryDir> store;

using kvfuzz::writeOrDie;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    store = kvfuzz::makeScratchFolder();
    // Two small pictures, so that a set whose profile passes goes on to decode them.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const kv::PuzzleSet set = kv::puzzleSet(store->path(), QStringLiteral("f"));
    if (!picture.save(set.basePath, "JPG") || !picture.save(set.alteredPath, "JPG"))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kv::PuzzleSet set = kv::puzzleSet(store->path(), QStringLiteral("f"));
    writeOrDie(set.profilePath, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    // The single-value reader and the section reader must agree.
    const kv::ProfileSection section = kv::ProfileSection::read(kv::kSetSection, set.profilePath);
    for (const char* key : {"num", "0", "1", "NUM", " 2 "}) {
        const QByteArray one = kv::readProfileBytes(kv::kSetSection, key, "-", set.profilePath);
        if (one != section.value(key, "-"))
            std::abort();
        if (one.size() > kv::kProfileValueMaxBytes)
            std::abort();
    }

    const kv::SetupResult result = kv::prepareSet(store->path(), QStringLiteral("f.dat"), {8, 8});
    if (!result) {
        if (kv::setupMessage(result.failure()).isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    const kv::PreparedSet& prepared = *result;
    if (prepared.regionCount < kv::kDifferencesPerGame ||
        int(prepared.regions.size()) != prepared.regionCount)
        std::abort();
    for (const kv::Region& region : prepared.regions)
        if (!kv::regionCanBePressed(region))
            std::abort();
    kv::GameState state;
    kv::RandomSource random([] { return std::uint64_t(42); });
    kv::dealGame(state, prepared, random);
    for (int i = 0; i < kv::kDifferencesPerGame; ++i)
        if (state.picked[i] < 0 || state.picked[i] >= prepared.regionCount)
            std::abort();
    return 0;
}
