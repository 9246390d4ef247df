// Every puzzle set that ships with the game starts a game in the main window as a player
// would start it, without any message, and the right panel shows the five differences.

#include "dialogrecorders.h"
#include "game/ui/frmmain.h"
#include "store/canvas.h"
#include "store/profile.h"
#include "store/puzzlestore.h"
#include "testmain.h"
#include "widgets/picturepanel.h"
#include "widgets/seams.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace kv;
using kvtest::choose;

namespace {
const QString kSetsDir = QStringLiteral(KV_BUNDLED_SETS_DIR);

// Pixels of `rect` where the two panels show plainly different colours.
int differingPixels(const QImage& a, const QImage& b, const QRect& rect) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            count += std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                               std::abs(p.blue() - q.blue())}) > 40;
        }
    return count;
}
} // namespace

class TestBundledGames : public QObject {
    Q_OBJECT
    kvtest::MessageRecorder recorder_;

  private slots:
    void startsAGame_data() {
        QTest::addColumn<QString>("entry");
        const QStringList entries = listSets(kSetsDir);
        QVERIFY(entries.size() >= 8);
        for (const QString& entry : entries)
            QTest::newRow(qPrintable(entry)) << entry;
    }
    void startsAGame() {
        QFETCH(QString, entry);
        recorder_.messages.clear();
        frmMain window(kSetsDir);
        window.show();
        QVERIFY(choose(window, entry));

        QVERIFY2(recorder_.messages.isEmpty(), qPrintable(recorder_.texts().join(u'\n')));
        QVERIFY(window.tmrTime->isActive());
        QCOMPARE(window.labTime->text(), QStringLiteral("60"));
        const QString profile = puzzleSet(kSetsDir, setNameFromEntry(entry)).profilePath;
        QCOMPARE(QString::number(window.gameState().regionCount),
                 ReadProfileValue("bmp", "num", "", profile));

        // Each of the five drawn differences shows on the right panel.
        const QImage left = window.Pic1->painted();
        const QImage right = window.Pic2->painted();
        const GameState& s = window.gameState();
        for (int i = 0; i < 5; ++i) {
            const QRect rect =
                twipsRect(s.regionLeft[i], s.regionTop[i], s.regionWidth[i], s.regionHeight[i])
                    .intersected(left.rect());
            QVERIFY2(differingPixels(left, right, rect) >= 10,
                     qPrintable(QStringLiteral("region %1").arg(s.picked[i])));
        }
        window.tmrTime->stop();
    }
};

KV_TEST_MAIN(TestBundledGames)
#include "tst_bundledgames.moc"
