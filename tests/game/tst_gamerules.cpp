#include "game/gamerules.h"

#include <QTest>

#include <algorithm>

using namespace kv;

Q_DECLARE_METATYPE(GamePlay::Press)

namespace {

// A clock that advances by one on every reading: reproducible games.
RandomSource fixedRandom(std::uint64_t start) {
    return RandomSource([t = start]() mutable { return t++; });
}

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

const QPointF kInside[5] = {{150, 150}, {400, 400}, {1100, 1100}, {2050, 2050}, {32500, 32500}};

} // namespace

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
        QTest::newRow("inside") << kLeftButton << 150.f << 150.f << P::Hit << 0 << "60";
        QTest::newRow("just inside the left edge")
            << kLeftButton << 100.5f << 150.f << P::Hit << 0 << "60";
        QTest::newRow("on the left edge") << kLeftButton << 100.f << 150.f << P::Miss << -1 << "55";
        QTest::newRow("on the right edge")
            << kLeftButton << 300.f << 150.f << P::Miss << -1 << "55";
        QTest::newRow("on the bottom edge")
            << kLeftButton << 150.f << 300.f << P::Miss << -1 << "55";
        QTest::newRow("overlap finds the lower index")
            << kLeftButton << 275.f << 275.f << P::Hit << 0 << "60";
        QTest::newRow("second region alone")
            << kLeftButton << 400.f << 400.f << P::Hit << 1 << "60";
        QTest::newRow("outside") << kLeftButton << 5000.f << 100.f << P::Miss << -1 << "55";
        QTest::newRow("region past 16-bit sums")
            << kLeftButton << 32500.f << 32500.f << P::Hit << 4 << "60";
        QTest::newRow("right button") << kRightButton << 150.f << 150.f << P::Ignored << -1 << "60";
        QTest::newRow("middle button")
            << kMiddleButton << 5000.f << 5000.f << P::Ignored << -1 << "60";
    }
    void press() {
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
        QVERIFY(!result.won);
        QCOMPARE(play.countdownText(), countdown);
        if (region >= 0)
            QVERIFY(play.found(region));
    }

    void missAtSixtyThenTick() {
        GamePlay play;
        play.start(kBoard);
        play.press(kLeftButton, 5000, 5000);
        QCOMPARE(play.countdownText(), QStringLiteral("55"));
        QCOMPARE(play.tick(), GamePlay::Tick::Running);
        QCOMPARE(play.countdownText(), QStringLiteral("54"));
    }

    void missAtThreeGoesBelowZeroThenTimeUp() {
        GamePlay play;
        play.start(kBoard);
        for (int i = 0; i < 57; ++i)
            QCOMPARE(play.tick(), GamePlay::Tick::Running);
        QCOMPARE(play.countdownText(), QStringLiteral("3"));
        play.press(kLeftButton, 5000, 5000);
        QCOMPARE(play.countdownText(), QStringLiteral("-2"));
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
        for (int i = 0; i < 59; ++i)
            play.tick();
        QCOMPARE(play.countdownText(), QStringLiteral("1"));
        QCOMPARE(play.tick(), GamePlay::Tick::TimeUp);
        QCOMPARE(play.countdownText(), QStringLiteral("0"));
    }

    void fifthFindAtOneSecondWins() {
        GamePlay play;
        play.start(kBoard);
        for (int i = 0; i < 59; ++i)
            play.tick();
        for (int j = 0; j < 4; ++j) {
            const auto r = play.press(kLeftButton, kInside[j].x(), kInside[j].y());
            QCOMPARE(r.region, j);
            QVERIFY(!r.won);
        }
        // Pressing a found one again is a hit, without penalty, and does not win.
        QCOMPARE(play.press(kLeftButton, 150, 150).kind, GamePlay::Press::Hit);
        QCOMPARE(play.countdownText(), QStringLiteral("1"));
        const auto last = play.press(kLeftButton, kInside[4].x(), kInside[4].y());
        QVERIFY(last.won);
        QVERIFY(play.allFound());
        QVERIFY(!play.inPlay());
        QCOMPARE(play.tick(), GamePlay::Tick::Ignored);
        QCOMPARE(play.countdownText(), QStringLiteral("1"));
        QCOMPARE(play.press(kLeftButton, 5000, 5000).kind, GamePlay::Press::Ignored);
    }

    void nothingBeforeTheFirstGame() {
        GamePlay play;
        QCOMPARE(play.press(kLeftButton, 150, 150).kind, GamePlay::Press::Ignored);
        QCOMPARE(play.tick(), GamePlay::Tick::Ignored);
        QVERIFY(play.countdownText().isEmpty());
    }

    void setAWithFiveRegionsIsAPermutation() {
        for (std::uint64_t seed : {1ull, 7ull, 1234567ull, 99999999999ull}) {
            RandomSource random = fixedRandom(seed);
            GameState s;
            s.regionCount = 5;
            QVERIFY(SetA(s, random));
            std::array<std::int16_t, 5> sorted = s.picked;
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(sorted, (std::array<std::int16_t, 5>{0, 1, 2, 3, 4}));
        }
    }

    void setARefusesTooFewRegions_data() {
        QTest::addColumn<int>("count");
        for (int n : {-3, -2, -1, 0, 1, 4})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void setARefusesTooFewRegions() {
        QFETCH(int, count);
        RandomSource random = fixedRandom(3);
        GameState s;
        s.regionCount = std::int16_t(count);
        s.picked = {9, 9, 9, 9, 9};
        QVERIFY(!SetA(s, random));
        QCOMPARE(s.picked, (std::array<std::int16_t, 5>{9, 9, 9, 9, 9}));
    }

    // With ten regions every game draws five different ones, and the first and last index
    // come up about half as often as each index between them.
    void setAWithTenRegionsHalvesTheEnds() {
        RandomSource random = fixedRandom(42);
        std::array<int, 10> seen{};
        const int games = 20000;
        for (int g = 0; g < games; ++g) {
            GameState s;
            s.regionCount = 10;
            QVERIFY(SetA(s, random));
            std::array<std::int16_t, 5> sorted = s.picked;
            std::sort(sorted.begin(), sorted.end());
            QVERIFY(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
            for (auto p : s.picked) {
                QVERIFY(p >= 0 && p < 10);
                ++seen[p];
            }
        }
        double middle = 0;
        for (int i = 1; i <= 8; ++i)
            middle += seen[i];
        middle /= 8;
        for (int i : {0, 9}) {
            const double ratio = seen[i] / middle;
            QVERIFY2(ratio > 0.35 && ratio < 0.75, qPrintable(QString::number(ratio)));
        }
        for (int i = 1; i <= 8; ++i)
            QVERIFY(std::abs(seen[i] / middle - 1.0) < 0.05);
    }

    void reseedingWithinOneClockTickDoesNotRepeat() {
        RandomSource random([] { return std::uint64_t(5); });
        random.reseedFromClock();
        const double a = random.next();
        random.reseedFromClock();
        QVERIFY(random.next() != a);
    }
};

QTEST_APPLESS_MAIN(TestGameRules)
#include "tst_gamerules.moc"
