/*
 * Plays the game's rules through plain calls, with no window or timer: the tests call tick and
 * blinkStep themselves, so time passing is just a number of calls. The play tests start a GamePlay
 * on kBoard, drive it with ticks, hints and presses at the kInside points, and read the outcome
 * from the returned results and from countdownText. A GamePlay ignores presses, ticks and hints
 * until start is called. Every GamePlay is local to its test, so the tests share only the constant
 * board and points. The others check SetA's draw of five indexes, the judging of win times and the
 * reseeding of the random source.
 */
#include "game/gamerules.h"
#include "testmain.h"
#include "texts/messages.h"

#include <QSet>
#include <QTest>

#include <algorithm>

using namespace kv;

// Qt Test keeps the cells of a data table by meta-type, so enums used as column types must be
// declared before addColumn and QFETCH can handle them.
Q_DECLARE_METATYPE(GamePlay::Press)
Q_DECLARE_METATYPE(GamePlay::Hint)

namespace {

// A clock that advances by one on every reading: reproducible games.
RandomSource fixedRandom(std::uint64_t start) {
    // The lambda owns its counter and must be mutable to advance it. Two sources made from the
    // same start therefore give the same readings, independent of each other.
    return RandomSource([t = start]() mutable { return t++; });
}

// Each entry is left, top, width, height, and its place in the list becomes the region index. The
// list must not be longer than the state's region arrays, as i is not checked. Fields not set here
// keep GameState's defaults.
GameState stateWith(std::initializer_list<std::array<int, 4>> regions) {
    GameState s;
    int i = 0;
    for (const auto& r : regions) {
        s.regionLeft[i] = std::int16_t(r[0]);
        s.regionTop[i] = std::int16_t(r[1]);
        s.regionWidth[i] = std::int16_t(r[2]);
        s.regionHeight[i] = std::int16_t(r[3]);
        ++i;
    }
    return s;
}

// Regions 0 and 1 overlap in 250..300; region 4 reaches past 16-bit sums.
const GameState kBoard = stateWith({{100, 100, 200, 200},
                                    {250, 250, 200, 200},
                                    {1000, 1000, 300, 300},
                                    {2000, 2000, 100, 100},
                                    {32000, 32000, 32000, 32000}});

// One point per region, at the region's own index. Point 1 lies at 400, outside region 0, which
// ends at 300, so pressing it finds region 1 although the two overlap.
const QPointF kInside[5] = {{150, 150}, {400, 400}, {1100, 1100}, {2050, 2050}, {32500, 32500}};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot without that ending, which then runs once per row.
class TestGameRules : public QObject {
    Q_OBJECT
  private slots:
    void press_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<GamePlay::Press>("kind");
        QTest::addColumn<int>("region");
        QTest::addColumn<QString>("countdown");
        using P = GamePlay::Press;
        // A game starts at 60 seconds. A hit leaves that alone and a miss takes 5, so the
        // countdown column shows 60 or 55.
        QTest::newRow("inside") << kLeftButton << 150.f << 150.f << P::Hit << 0 << "60";
        QTest::newRow("just inside the left edge")
            << kLeftButton << 100.5f << 150.f << P::Hit << 0 << "60";
        // Edges do not belong to a region: x = 100 misses region 0 while 100.5 hits it. The points
        // on the right and bottom edges stay clear of region 1, so the overlap cannot turn them
        // into hits.
        QTest::newRow("on the left edge") << kLeftButton << 100.f << 150.f << P::Miss << -1 << "55";
        QTest::newRow("on the right edge")
            << kLeftButton << 300.f << 150.f << P::Miss << -1 << "55";
        QTest::newRow("on the bottom edge")
            << kLeftButton << 150.f << 300.f << P::Miss << -1 << "55";
        // 275, 275 lies in both region 0 (100 to 300) and region 1 (250 to 450), so the search
        // must go by ascending index.
        QTest::newRow("overlap finds the lower index")
            << kLeftButton << 275.f << 275.f << P::Hit << 0 << "60";
        QTest::newRow("second region alone")
            << kLeftButton << 400.f << 400.f << P::Hit << 1 << "60";
        QTest::newRow("outside") << kLeftButton << 5000.f << 100.f << P::Miss << -1 << "55";
        // The right edge is 32000 + 32000 = 64000, beyond the 16-bit maximum of 32767. If the sum
        // were kept in 16 bits it would wrap to a negative number and the point would miss.
        QTest::newRow("region past 16-bit sums")
            << kLeftButton << 32500.f << 32500.f << P::Hit << 4 << "60";
        // Other buttons are neither hit nor miss: one is tried inside a region and one outside all
        // of them, and neither costs time.
        QTest::newRow("right button") << kRightButton << 150.f << 150.f << P::Ignored << -1 << "60";
        QTest::newRow("middle button")
            << kMiddleButton << 5000.f << 5000.f << P::Ignored << -1 << "60";
    }
    void press() {
        // QFETCH finds a column by the variable's name and checks its type, so both must match
        // what the data slot declared.
        QFETCH(int, button);
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(GamePlay::Press, kind);
        QFETCH(int, region);
        QFETCH(QString, countdown);
        GamePlay play;
        play.start(kBoard);
        const auto result = play.press(button, x, y);
        QCOMPARE(result.kind, kind);
        QCOMPARE(result.region, region);
        // One find out of five can never win.
        QVERIFY(!result.won);
        QCOMPARE(play.countdownText(), countdown);
        // Region is -1 for a miss or an ignored press, which is no valid index for found.
        if (region >= 0)
            QVERIFY(play.found(region));
    }

    void missAtSixtyThenTick() {
        GamePlay play;
        play.start(kBoard);
        play.press(kLeftButton, 5000, 5000);
        QCOMPARE(play.countdownText(), QStringLiteral("55"));
        // The penalty does not stand in for the second that passes: the next tick still takes one,
        // 55 to 54.
        QCOMPARE(play.tick(), GamePlay::Tick::Running);
        QCOMPARE(play.countdownText(), QStringLiteral("54"));
    }

    void missAtThreeGoesBelowZeroThenTimeUp() {
        GamePlay play;
        play.start(kBoard);
        // 57 ticks bring the countdown from 60 to 3, low enough for the 5 seconds of one miss to
        // carry it past zero.
        for (int i = 0; i < 57; ++i)
            QCOMPARE(play.tick(), GamePlay::Tick::Running);
        QCOMPARE(play.countdownText(), QStringLiteral("3"));
        play.press(kLeftButton, 5000, 5000);
        QCOMPARE(play.countdownText(), QStringLiteral("-2"));
        // A miss never ends the game itself, even at -2. The end is noticed by the next tick,
        // which first counts down to -3 and then reports TimeUp, so a test for exactly zero would
        // not be enough.
        QVERIFY(play.inPlay());
        QCOMPARE(play.tick(), GamePlay::Tick::TimeUp);
        QCOMPARE(play.countdownText(), QStringLiteral("-3"));
        QVERIFY(!play.inPlay());
        // After the end, presses and ticks change nothing.
        QCOMPARE(play.press(kLeftButton, 150, 150).kind, GamePlay::Press::Ignored);
        QCOMPARE(play.tick(), GamePlay::Tick::Ignored);
        QCOMPARE(play.countdownText(), QStringLiteral("-3"));
        QVERIFY(!play.found(0));
    }

    void countdownEndsExactlyAtZero() {
        GamePlay play;
        play.start(kBoard);
        // 59 ticks leave 1. The sixtieth reaches 0 and must already be the end, not one tick
        // later.
        for (int i = 0; i < 59; ++i)
            play.tick();
        QCOMPARE(play.countdownText(), QStringLiteral("1"));
        QCOMPARE(play.tick(), GamePlay::Tick::TimeUp);
        QCOMPARE(play.countdownText(), QStringLiteral("0"));
    }

    void fifthFindAtOneSecondWins() {
        GamePlay play;
        play.start(kBoard);
        // The last second is the tightest case: a win at 1 must stand, and no later tick may turn
        // it into a loss.
        for (int i = 0; i < 59; ++i)
            play.tick();
        // Regions 0 to 3 are found in order, leaving region 4 for the win.
        for (int j = 0; j < 4; ++j) {
            const auto r = play.press(kLeftButton, kInside[j].x(), kInside[j].y());
            QCOMPARE(r.region, j);
            QVERIFY(!r.won);
        }
        // Pressing a found one again is a hit, without penalty, and does not win.
        QCOMPARE(play.press(kLeftButton, 150, 150).kind, GamePlay::Press::Hit);
        // Had the repeated press counted as a miss, this would read -4.
        QCOMPARE(play.countdownText(), QStringLiteral("1"));
        const auto last = play.press(kLeftButton, kInside[4].x(), kInside[4].y());
        QVERIFY(last.won);
        QVERIFY(play.allFound());
        QVERIFY(!play.inPlay());
        // The win stops the clock, so the countdown keeps the value from which the time used is
        // worked out.
        QCOMPARE(play.tick(), GamePlay::Tick::Ignored);
        QCOMPARE(play.countdownText(), QStringLiteral("1"));
        QCOMPARE(play.press(kLeftButton, 5000, 5000).kind, GamePlay::Press::Ignored);
    }

    void nothingBeforeTheFirstGame() {
        GamePlay play;
        // The point would hit region 0 on kBoard, so it is the lack of a started game that makes
        // the press ignored.
        QCOMPARE(play.press(kLeftButton, 150, 150).kind, GamePlay::Press::Ignored);
        QCOMPARE(play.tick(), GamePlay::Tick::Ignored);
        QVERIFY(play.countdownText().isEmpty());
    }

    void setAWithFiveRegionsIsAPermutation() {
        // Several seeds are tried because with five regions the draw can only change the order,
        // never the members. Sorting removes that order before the comparison.
        for (std::uint64_t seed : {1ull, 7ull, 1234567ull, 99999999999ull}) {
            RandomSource random = fixedRandom(seed);
            GameState s;
            s.regionCount = 5;
            QVERIFY(SetA(s, random));
            std::array<std::int16_t, 5> sorted = s.picked;
            std::sort(sorted.begin(), sorted.end());
            // The extra parentheses keep the commas of the template arguments and braces from
            // being read as further macro arguments.
            QCOMPARE(sorted, (std::array<std::int16_t, 5>{0, 1, 2, 3, 4}));
        }
    }

    void setARefusesTooFewRegions_data() {
        QTest::addColumn<int>("count");
        // Five differences need five regions, so 4 is the largest count refused. Negative counts
        // must be refused too, before they serve as a range for drawing.
        for (int n : {-3, -2, -1, 0, 1, 4})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void setARefusesTooFewRegions() {
        QFETCH(int, count);
        RandomSource random = fixedRandom(3);
        GameState s;
        s.regionCount = std::int16_t(count);
        // 9 is no index that any of these counts allows, so a draw given up halfway would show. A
        // refusal must leave the state as it was.
        s.picked = {9, 9, 9, 9, 9};
        QVERIFY(!SetA(s, random));
        QCOMPARE(s.picked, (std::array<std::int16_t, 5>{9, 9, 9, 9, 9}));
    }

    // With ten regions every game draws five different ones, and the first and last index
    // come up about half as often as each index between them.
    void setAWithTenRegionsHalvesTheEnds() {
        // One source serves all games, so each draw goes on from the one before and the counts
        // below add up over different draws.
        RandomSource random = fixedRandom(42);
        std::array<int, 10> seen{};
        const int games = 20000;
        for (int g = 0; g < games; ++g) {
            GameState s;
            s.regionCount = 10;
            QVERIFY(SetA(s, random));
            std::array<std::int16_t, 5> sorted = s.picked;
            std::sort(sorted.begin(), sorted.end());
            // Equal indexes stand side by side once sorted, so finding no equal neighbours proves
            // all five different.
            QVERIFY(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
            for (auto p : s.picked) {
                // Checked before the index is used: a failed QVERIFY leaves the test, so seen is
                // not written out of range.
                QVERIFY(p >= 0 && p < 10);
                ++seen[p];
            }
        }
        // 20000 games draw 100000 indexes. With the two ends at half weight, each of the eight
        // between them comes up about 100000 / 9, or 11111 times, and each end about 5556 times.
        double middle = 0;
        for (int i = 1; i <= 8; ++i)
            middle += seen[i];
        middle /= 8;
        for (int i : {0, 9}) {
            const double ratio = seen[i] / middle;
            // The band is wide around one half because drawing without repeats pulls the ratio
            // away from it. The lower and upper limits still tell it from an even draw, which
            // would give about 1.
            QVERIFY2(ratio > 0.35 && ratio < 0.75, qPrintable(QString::number(ratio)));
        }
        for (int i = 1; i <= 8; ++i)
            QVERIFY(std::abs(seen[i] / middle - 1.0) < 0.05);
    }

    // A hint costs 10 seconds; at 0 or less the game ends as when time runs out.
    void hintCost_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("misses");
        QTest::addColumn<GamePlay::Hint>("kind");
        QTest::addColumn<QString>("countdown");
        using H = GamePlay::Hint;
        // The rows count down from 60: 49 ticks leave 11 and the hint leaves 1, still in play,
        // while 50 ticks leave 10 and the hint ends the game at exactly 0.
        QTest::newRow("at 60") << 0 << 0 << H::Blinking << "50";
        QTest::newRow("at 11") << 49 << 0 << H::Blinking << "1";
        QTest::newRow("at 10") << 50 << 0 << H::TimeUp << "0";
        QTest::newRow("at 4") << 56 << 0 << H::TimeUp << "-6";
        // 57 ticks leave 3, the miss makes it -2 and the hint -12. Unlike a miss, a hint ends the
        // game in the same call.
        QTest::newRow("at -2 after a miss") << 57 << 1 << H::TimeUp << "-12";
    }
    void hintCost() {
        QFETCH(int, ticks);
        QFETCH(int, misses);
        QFETCH(GamePlay::Hint, kind);
        QFETCH(QString, countdown);
        GamePlay play;
        play.start(kBoard);
        for (int i = 0; i < ticks; ++i)
            QCOMPARE(play.tick(), GamePlay::Tick::Running);
        // The misses must follow the ticks. With the miss first, the countdown would go from 60 to
        // 55 and reach 0 at the 55th tick, so the 57 running ticks would not be possible.
        for (int i = 0; i < misses; ++i)
            play.press(kLeftButton, 5000, 5000);
        RandomSource random = fixedRandom(8);
        const auto hint = play.hint(random);
        QCOMPARE(hint.kind, kind);
        QCOMPARE(play.countdownText(), countdown);
        QCOMPARE(play.inPlay(), kind == GamePlay::Hint::Blinking);
        // The returned region and the blinking one must agree in both outcomes; when the hint uses
        // up the time, both are negative.
        QCOMPARE(play.blinkingRegion(), hint.region);
        QCOMPARE(hint.region >= 0, kind == GamePlay::Hint::Blinking);
    }

    // Whatever the random source, the hint picks a difference not found yet, and over
    // many games each of those comes up.
    void hintPicksOnlyUnfound() {
        // Kept across the games below, so that the hints draw from a continuing sequence and can
        // reach every region left.
        RandomSource random = fixedRandom(77);
        QSet<int> picked;
        for (int game = 0; game < 200; ++game) {
            GamePlay play;
            play.start(kBoard);
            // Finding regions 1 and 3 leaves 0, 2 and 4, with gaps between them, so a hint that
            // picked among the first three indexes would be caught.
            play.press(kLeftButton, kInside[1].x(), kInside[1].y());
            play.press(kLeftButton, kInside[3].x(), kInside[3].y());
            const auto hint = play.hint(random);
            QCOMPARE(hint.kind, GamePlay::Hint::Blinking);
            QVERIFY2(!play.found(hint.region), qPrintable(QString::number(hint.region)));
            picked.insert(hint.region);
        }
        QCOMPARE(picked, (QSet<int>{0, 2, 4}));
        // One left: always that one.
        for (int game = 0; game < 20; ++game) {
            GamePlay play;
            play.start(kBoard);
            for (int j : {0, 1, 2, 4})
                play.press(kLeftButton, kInside[j].x(), kInside[j].y());
            QCOMPARE(play.hint(random).region, 3);
        }
    }

    void noHintOutsideAGameOrWhileOneBlinks() {
        RandomSource random = fixedRandom(1);
        GamePlay idle;
        QCOMPARE(idle.hint(random).kind, GamePlay::Hint::Ignored);
        QVERIFY(idle.countdownText().isEmpty());

        GamePlay play;
        play.start(kBoard);
        QCOMPARE(play.hint(random).kind, GamePlay::Hint::Blinking);
        const int blinking = play.blinkingRegion();
        // A second hint during a blink is free and does not move the blink: the countdown stays at
        // 50 instead of falling to 40.
        QCOMPARE(play.hint(random).kind, GamePlay::Hint::Ignored);
        QCOMPARE(play.countdownText(), QStringLiteral("50"));
        QCOMPARE(play.blinkingRegion(), blinking);

        // After a win nothing more.
        for (int j = 0; j < 5; ++j)
            play.press(kLeftButton, kInside[j].x(), kInside[j].y());
        QVERIFY(!play.inPlay());
        // The five presses include the blinking region, and after the win no blink may be left.
        QCOMPARE(play.blinkingRegion(), -1);
        QCOMPARE(play.hint(random).kind, GamePlay::Hint::Ignored);
        QCOMPARE(play.countdownText(), QStringLiteral("50"));
    }

    // Shown at the press, then hidden, shown ... and hidden for good after the last step.
    void blinkSteps() {
        RandomSource random = fixedRandom(4);
        GamePlay play;
        play.start(kBoard);
        const int region = play.hint(random).region;
        QList<bool> shown;
        // blinkStep returns whether the mark is shown from now on. The loop ends by itself once
        // the last step resets blinkingRegion.
        while (play.blinkingRegion() == region)
            shown << play.blinkStep();
        QCOMPARE(shown, (QList<bool>{false, true, false, true, false, true, false, false}));
        // Eight steps must fill two seconds, which makes one step 250 ms.
        QCOMPARE(shown.size() * kHintBlinkStepMs, 2000);
        QCOMPARE(play.blinkingRegion(), -1);
        QVERIFY(!play.blinkStep());
        // Being shown by a hint does not count as being found; the player still has to press it.
        QVERIFY(!play.found(region));
        // A new hint may follow.
        QCOMPARE(play.hint(random).kind, GamePlay::Hint::Blinking);
    }

    void findingTheBlinkingOneOrTimeUpEndsTheBlink() {
        RandomSource random = fixedRandom(4);
        GamePlay play;
        play.start(kBoard);
        const int region = play.hint(random).region;
        // The next index, wrapping from 4 to 0, so it is always a different region, and finding it
        // must leave the blink running.
        const int other = (region + 1) % 5;
        play.press(kLeftButton, kInside[other].x(), kInside[other].y());
        QCOMPARE(play.blinkingRegion(), region);
        play.press(kLeftButton, kInside[region].x(), kInside[region].y());
        QCOMPARE(play.blinkingRegion(), -1);
        QVERIFY(play.found(region));

        play.hint(random);
        QVERIFY(play.blinkingRegion() >= 0);
        // The two hints have left 40 seconds, so the loop ends at the 40th tick with the blink
        // still unstepped; time running out has to clear it.
        while (play.tick() == GamePlay::Tick::Running) {
        }
        QCOMPARE(play.blinkingRegion(), -1);

        play.start(kBoard);
        QCOMPARE(play.blinkingRegion(), -1);
    }

    void winTimes_data() {
        QTest::addColumn<QString>("countdown");
        QTest::addColumn<int>("stored"); // -1: no record
        QTest::addColumn<bool>("newRecord");
        QTest::addColumn<int>("best");
        QTest::addColumn<QString>("text");
        // The time used is 60 minus the countdown: 42 left means 18 seconds. With no record
        // stored, any win is a new one.
        QTest::newRow("first win") << "42" << -1 << true << 18 << "用时 18 秒,新纪录!";
        QTest::newRow("faster") << "50" << 18 << true << 10 << "用时 10 秒,新纪录!";
        QTest::newRow("slower") << "30" << 18 << false << 18 << "用时 30 秒,最好成绩 18 秒";
        // Only a strictly shorter time is a new record, so 18 against 18 leaves the old one
        // standing.
        QTest::newRow("as fast") << "42" << 18 << false << 18 << "用时 18 秒,最好成绩 18 秒";
        QTest::newRow("before the first tick") << "60" << 3 << true << 0 << "用时 0 秒,新纪录!";
        // Penalties can push the countdown below zero before a win, so the time used may exceed
        // 60: 60 - (-2) = 62.
        QTest::newRow("countdown below zero")
            << "-2" << 40 << false << 40 << "用时 62 秒,最好成绩 40 秒";
    }
    void winTimes() {
        QFETCH(QString, countdown);
        QFETCH(int, stored);
        QFETCH(bool, newRecord);
        QFETCH(int, best);
        QFETCH(QString, text);
        // The table's -1 becomes an empty optional here, because a stored 0 is a real time and
        // cannot stand for no record.
        const WinTime win =
            judgeWin(secondsUsed(countdown), stored < 0 ? std::nullopt : std::optional(stored));
        QCOMPARE(win.newRecord, newRecord);
        QCOMPARE(win.best, best);
        QCOMPARE(winTimeText(win), text);
    }

    void bestTimeLabel() {
        QCOMPARE(bestTimeText(std::nullopt), QString());
        QCOMPARE(bestTimeText(25), QStringLiteral("最好成绩 25 秒"));
        // Zero seconds is a valid best time and gets a label; only the empty optional gives no
        // text.
        QCOMPARE(bestTimeText(0), QStringLiteral("最好成绩 0 秒"));
    }

    void reseedingWithinOneClockTickDoesNotRepeat() {
        // This clock stands still at 5, so both reseeds read the same value and the seed must also
        // depend on something that changes between them.
        RandomSource random([] { return std::uint64_t(5); });
        random.reseedFromClock();
        const double a = random.next();
        random.reseedFromClock();
        QVERIFY(random.next() != a);
    }
};

KV_TEST_APPLESS_MAIN(TestGameRules)
#include "tst_gamerules.moc"
