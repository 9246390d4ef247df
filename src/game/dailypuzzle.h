#pragma once
// The puzzle of the day and the run of days it was won, without any widget: the date seam
// the game reads today's date through, the seed and level that follow from a date, and the
// streak kept with the player's records (game/preferences.h).

#include "game/preferences.h"
#include "scenes/generator.h"

#include <QDate>
#include <QString>

#include <functional>

namespace kv {

// Today's local date. The game reads the date through this seam only (tests fix it).
QDate localToday();
using DateSource = std::function<QDate()>;
// Replaces where localToday reads the date; an empty source restores the system clock.
// Returns the previous source.
DateSource setDateSource(DateSource source);

// The seed of the puzzle of `date`: a fixed mix of the date's year, month and day, the same
// on every machine, different from one day to the next.
quint32 dailySeed(QDate date);
// The level of the puzzle of `date`: Easy on Monday and Tuesday, Normal from Wednesday to
// Friday, Hard on Saturday and Sunday.
scenes::Level dailyLevel(QDate date);

// The streak after a daily puzzle is won on `day`: the same when `day` was won already, one
// more when the last win was the day before, otherwise a new run of one day.
DailyStreak streakAfterWin(const DailyStreak& stored, QDate day);
// The days in a row to show on `today`: the stored run when it ends today or yesterday,
// otherwise 0.
int streakDays(const DailyStreak& stored, QDate today);

// The sources of new puzzles the player chooses among, in the list's order: the word kept
// in the preferences and the name shown.
struct PuzzleSource {
    const char* word;
    const char16_t* name;
};
inline constexpr char kDrawnSource[] = "drawn";
inline constexpr char kPhotoSource[] = "photo"; // the player's photos (game/photosource.h)
inline constexpr char kDailySource[] = "daily";
inline constexpr PuzzleSource kPuzzleSources[] = {
    {kDrawnSource, u"插画"},
    {kPhotoSource, u"照片"},
    {kDailySource, u"每日一题"},
};

// The source chosen last (its word); "drawn" when none was chosen yet or the file holds
// something else.
QString storedPuzzleSource();
// Keeps the source `word` for the next run. Returns false when it can't be written.
bool storePuzzleSource(const QString& word);

} // namespace kv
