/*
 * Derives a seed and level from a day, and works out the winning run to keep or show from a stored
 * one. These calculations use only their arguments; the replaceable date source behind localToday
 * is the one state held here. The chosen puzzle source goes through the preferences and is checked
 * on reading, not on writing.
 */
#include "game/dailypuzzle.h"

#include "game/preferences.h"

#include <QLatin1StringView>

namespace kv {

namespace {

const QString kSourceKey = QStringLiteral("play/source");

DateSource& dateSource() {
    static DateSource source;
    return source;
}

} // namespace

QDate localToday() {
    const DateSource& source = dateSource();
    return source ? source() : QDate::currentDate();
}

DateSource setDateSource(DateSource source) {
    DateSource previous = std::move(dateSource());
    dateSource() = std::move(source);
    return previous;
}

quint32 dailySeed(QDate date) {
    // The day as yyyymmdd, mixed by the finaliser of SplitMix64: plain integer arithmetic,
    // so every build and machine draws the same scene for the same day.
    std::uint64_t z = std::uint64_t(date.year()) * 10000u + std::uint64_t(date.month()) * 100u +
                      std::uint64_t(date.day());
    // Year 2024, month 3, day 5 arrives here as 20240305; the unsigned steps below wrap modulo
    // 2^64.
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Folds the high half into the low, so both halves affect the 32-bit seed.
    return quint32(z ^ (z >> 32));
}

scenes::Level dailyLevel(QDate date) {
    switch (date.dayOfWeek()) {
    case Qt::Monday:
    case Qt::Tuesday:
        return scenes::Level::Easy;
    case Qt::Saturday:
    case Qt::Sunday:
        return scenes::Level::Hard;
    default:
        return scenes::Level::Normal;
    }
}

DailyStreak streakAfterWin(const DailyStreak& stored, QDate day) {
    if (stored.lastWon.isValid() && stored.days > 0) {
        if (stored.lastWon == day)
            return stored;
        // A gap, or a day before the last win, falls through to a new run.
        if (stored.lastWon.addDays(1) == day)
            return DailyStreak{day, stored.days + 1};
    }
    return DailyStreak{day, 1};
}

int streakDays(const DailyStreak& stored, QDate today) {
    if (!stored.lastWon.isValid() || stored.days <= 0)
        return 0;
    // Yesterday's run still counts, since today's puzzle may yet be won.
    if (stored.lastWon == today || stored.lastWon.addDays(1) == today)
        return stored.days;
    return 0;
}

QString storedPuzzleSource() {
    // Normalised before matching, so " Daily " is returned as "daily".
    const QString word = readPreference(kSourceKey).toString().trimmed().toLower();
    for (const PuzzleSource& source : kPuzzleSources)
        if (word == QLatin1StringView(source.word))
            return word;
    return QString::fromLatin1(kDrawnSource);
}

bool storePuzzleSource(const QString& word) {
    return writePreference(kSourceKey, word);
}

} // namespace kv
