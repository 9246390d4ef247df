// The puzzle of the day: the same scene for the same date on every machine, another one the
// next day, the level that follows the weekday, and the run of days won kept with the
// player's records, read on dates fixed through the date seam.

#include "game/dailypuzzle.h"
#include "game/preferences.h"

#include "configfolder.h"
#include "testmain.h"

#include <QSet>
#include <QTest>

using namespace kv;

namespace {
// Takes dates as yyyy-MM-dd. Text that doesn't parse gives an invalid QDate, not an error here, so
// a mistyped date shows up only in the checks that use it.
QDate day(const char* iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}
} // namespace

class TestDailyPuzzle : public QObject {
    Q_OBJECT
    kvtest::TemporaryConfigFolder config_;

  private slots:
    // Qt Test calls init and cleanup around every data row as well as every plain test, so the
    // folder is renewed for each streak row too.
    void init() { QVERIFY(config_.renew()); }
    // An empty source brings the real clock back. Doing it here covers a test that stops at a
    // failed check while its fixed date is still set.
    void cleanup() { setDateSource({}); }

    void sameDateGivesTheSamePuzzleTheNextDayAnother() {
        const QDate today = day("2024-05-15");
        QString error;
        const auto first = scenes::drawPuzzle(dailyLevel(today), dailySeed(today), &error);
        const auto again = scenes::drawPuzzle(dailyLevel(today), dailySeed(today), &error);
        const QDate tomorrow = today.addDays(1);
        const auto next = scenes::drawPuzzle(dailyLevel(tomorrow), dailySeed(tomorrow), &error);
        // A failed QVERIFY2 leaves the function, so the results are dereferenced below only when
        // all three puzzles were drawn.
        QVERIFY2(first && again && next, qPrintable(error));
        QCOMPARE(again->basePicture, first->basePicture);
        QCOMPARE(again->alteredPicture, first->alteredPicture);
        QCOMPARE(again->regions().size(), first->regions().size());
        QVERIFY(next->basePicture != first->basePicture);
    }

    // The seed is part of what every copy of this version agrees on: a change to the mix
    // would give players different puzzles on the same day.
    void seedIsAFixedFunctionOfTheDate() {
        QCOMPARE(dailySeed(day("2024-05-15")), 4083738268u);
        QCOMPARE(dailySeed(day("2025-01-01")), 1849510483u);
    }

    void seedsDifferEveryDayOfAYear() {
        QSet<quint32> seeds;
        // Stops at the first date of 2026. 2025 has 365 days, so a single pair of days sharing a
        // seed would leave 364 in the set.
        for (QDate d = day("2025-01-01"); d.year() == 2025; d = d.addDays(1))
            seeds.insert(dailySeed(d));
        QCOMPARE(seeds.size(), 365);
    }

    // Covers one whole week, so every weekday is checked once: two Easy days, three Normal and two
    // Hard at the weekend.
    void levelFollowsTheWeekday_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<scenes::Level>("level");
        // 2024-05-13 was a Monday.
        QTest::newRow("Monday") << day("2024-05-13") << scenes::Level::Easy;
        QTest::newRow("Tuesday") << day("2024-05-14") << scenes::Level::Easy;
        QTest::newRow("Wednesday") << day("2024-05-15") << scenes::Level::Normal;
        QTest::newRow("Thursday") << day("2024-05-16") << scenes::Level::Normal;
        QTest::newRow("Friday") << day("2024-05-17") << scenes::Level::Normal;
        QTest::newRow("Saturday") << day("2024-05-18") << scenes::Level::Hard;
        QTest::newRow("Sunday") << day("2024-05-19") << scenes::Level::Hard;
    }
    void levelFollowsTheWeekday() {
        QFETCH(QDate, date);
        QFETCH(scenes::Level, level);
        QCOMPARE(dailyLevel(date), level);
    }

    // Wins on the listed days, in order, each stored and read back through the preferences
    // file; then the streak shown on `today`.
    void streakOverDates_data() {
        QTest::addColumn<QStringList>("wins");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("shown");
        QTest::newRow("none yet") << QStringList{} << day("2024-05-15") << 0;
        QTest::newRow("won today") << QStringList{"2024-05-15"} << day("2024-05-15") << 1;
        QTest::newRow("three days running")
            << QStringList{"2024-05-13", "2024-05-14", "2024-05-15"} << day("2024-05-15") << 3;
        // The last win was on the 14th and the 15th can still be won, so the run of 2 stands.
        QTest::newRow("ending yesterday still counts")
            << QStringList{"2024-05-13", "2024-05-14"} << day("2024-05-15") << 2;
        // The 14th passed without a win, so the run of 2 is over. No later win has rewritten the
        // stored streak, so streakDays has to find the gap from the date it is given.
        QTest::newRow("a day missed since the last win")
            << QStringList{"2024-05-12", "2024-05-13"} << day("2024-05-15") << 0;
        // The 11th and 12th make 2, the win on the 14th starts again at 1 and the 15th makes 2.
        // Ignoring the gap would give 4.
        QTest::newRow("a day missed between wins starts again")
            << QStringList{"2024-05-11", "2024-05-12", "2024-05-14", "2024-05-15"}
            << day("2024-05-15") << 2;
        // The second win on the 15th must leave the run at 2, not raise it to 3.
        QTest::newRow("won twice on one day")
            << QStringList{"2024-05-14", "2024-05-15", "2024-05-15"} << day("2024-05-15") << 2;
        // 31 December and 1 January are neighbouring days, so the run goes 1, 2, 3. Comparing day
        // or month numbers alone would break it.
        QTest::newRow("across the end of a month and year")
            << QStringList{"2024-12-30", "2024-12-31", "2025-01-01"} << day("2025-01-01") << 3;
    }
    void streakOverDates() {
        QFETCH(QStringList, wins);
        QFETCH(QDate, today);
        QFETCH(int, shown);
        // Every win extends the streak stored by the one before it, so the order of the list
        // matters and a fault in storing or reading changes the final count.
        for (const QString& won : wins)
            QVERIFY(storeDailyStreak(
                streakAfterWin(dailyStreak(), QDate::fromString(won, Qt::ISODate))));
        QCOMPARE(streakDays(dailyStreak(), today), shown);
    }

    // The day count of 4 is readable by itself, but without a valid last date the whole record
    // counts as none. The next win therefore starts at 1 instead of going on to 5.
    void damagedStreakCountsAsNone() {
        QVERIFY(writePreference(QStringLiteral("daily/lastWon"), QStringLiteral("yesterday")));
        QVERIFY(writePreference(QStringLiteral("daily/days"), 4));
        QCOMPARE(dailyStreak().days, 0);
        QCOMPARE(streakAfterWin(dailyStreak(), day("2024-05-15")).days, 1);
    }

    void dateSeamReplacesTheClock() {
        const QDate fixed = day("2030-02-03");
        // The lambda holds its own copy of the date, so the source doesn't depend on this
        // function's local variable.
        setDateSource([fixed] { return fixed; });
        QCOMPARE(localToday(), fixed);
        setDateSource({});
        QCOMPARE(localToday(), QDate::currentDate());
    }

    void sourceIsDrawnUntilChosen() {
        QCOMPARE(storedPuzzleSource(), QStringLiteral("drawn"));
        QVERIFY(storePuzzleSource(QStringLiteral("daily")));
        QCOMPARE(storedPuzzleSource(), QStringLiteral("daily"));
        QVERIFY(storePuzzleSource(QStringLiteral("photo")));
        QCOMPARE(storedPuzzleSource(), QStringLiteral("photo"));
        // Written straight to the preference, past storePuzzleSource, so that the reading side
        // meets a word it doesn't know. It must fall back to "drawn" and not stay with the "photo"
        // stored just before.
        QVERIFY(writePreference(QStringLiteral("play/source"), QStringLiteral("garbage")));
        QCOMPARE(storedPuzzleSource(), QStringLiteral("drawn"));
    }
};

KV_TEST_GUILESS_MAIN(TestDailyPuzzle)
#include "tst_dailypuzzle.moc"
