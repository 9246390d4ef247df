#pragma once
// The player's preferences and records: kelvadore.ini (INI format) in the user's
// configuration folder, QStandardPaths::AppConfigLocation (XDG_CONFIG_HOME moves it).
// Never in the puzzle store.
//
// Every call opens the file afresh, so several windows and runs see each other's changes.
// A file that can't be read, or that is damaged, counts as empty and is never written
// over, so nothing in it is lost; a file or folder that can't be written keeps what it
// has. Neither is reported: the game goes on without the preference or record.

#include <QDate>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace kv {

// The full path of the preferences file.
QString preferencesFile();

// Opens the preferences file (which need not exist yet). Returns nullptr when it exists
// but can't be read or is damaged. The one place that opens the file.
std::unique_ptr<QSettings> openPreferences();

// The value stored under `key` ("group/name"), or `fallback` when there is none or the
// file can't be used.
QVariant readPreference(const QString& key, const QVariant& fallback = {});
// Stores `value` under `key` and writes the file at once, atomically (a new file renamed
// over the old one). Returns false when the value could not be stored.
bool writePreference(const QString& key, const QVariant& value);

// Whether the game plays its sounds; on until switched off.
bool soundOn();
bool setSoundOn(bool on);

// The store a puzzle set comes from. A set of the program's store (the bundled sets, and
// those made where the program's folder is writable) and a set of the user's own store keep
// separate records, even when they have the same name.
enum class RecordStore { Program, User };

// The best time (seconds) of the puzzle set `setName` (its name without ".dat") of `store`,
// or nullopt when it has none. Any set name works, path separators included.
//
// Earlier versions kept records by set name alone. Such a record counts for the program
// store's set of that name, where records are still kept under the name alone; for the
// user's set of that name only when `programStoreHasSet` is false, as it can only have been
// made on that set then.
std::optional<int> bestTime(const QString& setName, RecordStore store = RecordStore::Program,
                            bool programStoreHasSet = true);
// Stores `seconds` as the best time of `setName` of `store`. Returns false when it could
// not be stored.
bool storeBestTime(const QString& setName, int seconds, RecordStore store = RecordStore::Program);

// The wins of daily puzzles: the last day one was won and how many days in a row, ending
// on that day, one was won.
struct DailyStreak {
    QDate lastWon; // invalid when none was ever won
    int days = 0;
};
// The stored streak; none (invalid date, 0 days) when there is none or it can't be read.
DailyStreak dailyStreak();
// Stores `streak`. Returns false when it could not be stored.
bool storeDailyStreak(const DailyStreak& streak);

} // namespace kv
