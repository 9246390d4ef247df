// Help and feedback in the main window: the hint and its blink, the sounds and their
// switch, the best time of each set, and double-clicks on the panels.

#include "dialogrecorders.h"
#include "game/preferences.h"
#include "game/ui/frmmain.h"
#include "game/ui/sounds.h"
#include "plugins/pluginloader.h"
#include "plugins/sounds/effectsoundplayer.h"
#include "setfixture.h"
#include "store/canvas.h"
#include "testfiles.h"
#include "testmain.h"
#include "widgets/picturepanel.h"
#include "widgets/seams.h"
#include "widgets/shapes.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kvtest;

// Plays whole games in a real frmMain on picture sets written to a temporary store, and compares
// labels, markers, messages and sounds after each step. openWindow puts in a fixed random source
// and a recording sound player, while played_ and recorder_ collect what the windows do. Presses
// mostly go in as mouse events, but time passes by calling the timer handlers directly, so a game
// of 60 seconds takes no real time. Preferences sit in a file shared by all windows of a test, and
// init deletes it, so that records and the sound switch carry over between windows but not between
// tests. The last tests leave the game window out and check the sound players, the plugin loading
// and the bundled sound files.
Q_DECLARE_METATYPE(kv::Sound)

namespace {

// The fixed first part of the win message. The tests append a blank line and the time line, which
// differs between a new record and a slower win.
const QString kWinText =
    QStringLiteral("恭喜,你成功了!从上面的文件里再选一个试试吧,你还可以自己做一个找茬的图来玩玩噢");

// Records the sounds the window asks for.
class SoundRecorder : public SoundPlayer {
  public:
    // The list is borrowed, not owned. The window takes the recorder over, so the list has to
    // outlive the window; played_ does, as a member of the test object.
    explicit SoundRecorder(QList<Sound>* played) : played_(played) {}
    void play(Sound sound) override { played_->append(sound); }

  private:
    QList<Sound>* played_;
};

// Which markers show, as a list of indexes; fails when the two panels disagree.
QList<int> shownMarkers(const frmMain& window) {
    QList<int> shown;
    for (int i = 0; i < kDifferencesPerGame; ++i) {
        // -1 is no marker index, so a disagreement between the panels can't match a list of
        // expected indexes.
        if (window.shp1->at(i)->isVisible() != window.shp2->at(i)->isVisible())
            return {-1};
        if (window.shp1->at(i)->isVisible())
            shown << i;
    }
    return shown;
}

} // namespace

// The tests share one store with two sets, written once. Whatever a test changes elsewhere
// (messages, sounds, the answer to a question, preferences) is put back by init before the next
// one.
class TestPlayHelp : public QObject {
    Q_OBJECT
    QTemporaryDir store_;
    // Stands in for the user's configuration folder, so the tests neither read nor delete real
    // preferences.
    QTemporaryDir config_;
    // Takes the place of the message boxes: it keeps their texts, titles and buttons, and answers
    // a yes/no question with yesNoAnswer.
    MessageRecorder recorder_;
    // Sounds from every window opened in a test, in order. Tests clear it in between when only
    // later sounds matter.
    QList<Sound> played_;

    // The caller owns the window. A test that opens a second one after a closed scope sees what
    // the first left in the preferences; the counting random source makes the choice of
    // differences and hints repeatable.
    std::unique_ptr<frmMain> openWindow() {
        auto window = std::make_unique<frmMain>(store_.path());
        window->setRandomSource(kvtest::countingRandom(3));
        window->setSoundPlayer(std::make_unique<SoundRecorder>(&played_));
        window->show();
        return window;
    }

    // Calls the handler as the timer would once a second. The countdown starts at 60, so a count
    // of 60 without any miss or hint runs the time out.
    static void ticks(frmMain& window, int count) {
        for (int i = 0; i < count; ++i)
            window.tmrTime_Timer();
    }

    // Presses the centre of each difference on the left panel, through real mouse events.
    // Differences found earlier in the game may be pressed again: that costs no time, and the last
    // missing one still wins.
    static void findAll(frmMain& window) {
        for (int i = 0; i < kDifferencesPerGame; ++i)
            QTest::mouseClick(window.Pic1->canvas(), Qt::LeftButton, {},
                              centrePx(window.gameState(), i));
    }

    // Wins a game of `entry` after `seconds` ticks; returns the win message.
    QString winAfter(frmMain& window, const QString& entry, int seconds) {
        // The returned text can't equal any win message, so the caller's comparison fails and
        // shows which entry was missing.
        if (!choose(window, entry))
            return QStringLiteral("no entry %1").arg(entry);
        ticks(window, seconds);
        // Cleared after the ticks, so that just the messages of the finds are counted. Anything
        // but exactly one message gives an empty string, which also fails the comparison.
        recorder_.messages.clear();
        findAll(window);
        return recorder_.messages.size() == 1 ? recorder_.messages[0].text : QString();
    }

  private slots:
    void initTestCase() {
        // Has to come before the first use of preferencesFile(), which init calls ahead of each
        // test: otherwise the file removed there would be looked for in the real configuration
        // folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        const QImage base = plainPicture(QSize(449, 457), QColor(40, 120, 60));
        const auto regions = rowOfRegions(10);
        // Both sets have the same picture and regions and differ in name alone, so a record that
        // shows for one and not for the other can only be told apart by the set. Each has ten
        // regions, of which a game uses five.
        for (const char* name : {"ten", "other"})
            QVERIFY(writeSet(store_.path(), name, base,
                             alteredPicture(base, regions, QColor(230, 30, 30)),
                             regionTexts(regions), "10"));
    }
    void init() {
        recorder_.messages.clear();
        // No is the default answer when time runs out, so unfound markers stay hidden unless a
        // test asks for Yes.
        recorder_.yesNoAnswer = MessageAnswer::No;
        played_.clear();
        // Without the file the sound is on and no set has a best time, which is the state most
        // tests start from.
        QFile::remove(preferencesFile());
    }

    void hintCostsTenSecondsAndBlinksOneNotFound() {
        auto window = openWindow();
        QVERIFY(choose(*window, "ten.dat"));
        QVERIFY(window->cmdHint->isEnabled());
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {},
                          centrePx(window->gameState(), 0));
        QTest::mouseClick(window->Pic2->canvas(), Qt::LeftButton, {},
                          centrePx(window->gameState(), 3));
        ticks(*window, 2);
        QTest::mouseClick(window->cmdHint, Qt::LeftButton);
        // 60 at the start, less 2 ticks and 10 for the hint, gives 48. The two finds before it
        // cost nothing.
        QCOMPARE(window->labTime->text(), QStringLiteral("48"));
        QVERIFY(window->tmrHint->isActive());
        QCOMPARE(window->tmrHint->interval(), 250);
        QList<int> shown = shownMarkers(*window);
        // Two found markers and the hinted one. Taking 0 and 3 out of the list leaves the index
        // the hint chose, which must be one not found yet.
        QCOMPARE(shown.size(), 3);
        QVERIFY(shown.contains(0) && shown.contains(3));
        shown.removeAll(0);
        shown.removeAll(3);
        const int hinted = shown.first();

        // A second press while it blinks does nothing.
        QTest::mouseClick(window->cmdHint, Qt::LeftButton);
        // A second hint accepted here would have brought the countdown to 38.
        QCOMPARE(window->labTime->text(), QStringLiteral("48"));

        QList<bool> steps;
        // Eight steps of 250 ms are a blink of two seconds. The steps alternate between hidden and
        // shown, except the eighth: it would be a shown step, but it ends the blink and hides the
        // marker.
        for (int i = 0; i < 8; ++i) {
            window->tmrHint_Timer();
            const QList<int> now = shownMarkers(*window);
            QVERIFY(now.contains(0) && now.contains(3));
            steps << now.contains(hinted);
        }
        QCOMPARE(steps, (QList<bool>{false, true, false, true, false, true, false, false}));
        QVERIFY(!window->tmrHint->isActive());
        QCOMPARE(shownMarkers(*window), (QList<int>{0, 3}));
        QCOMPARE(window->labTime->text(), QStringLiteral("48"));
        // The hinted difference still has to be found.
        QVERIFY(window->tmrTime->isActive());
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {},
                          centrePx(window->gameState(), hinted));
        QVERIFY(shownMarkers(*window).contains(hinted));
        // Another hint may follow the first.
        QTest::mouseClick(window->cmdHint, Qt::LeftButton);
        // 48 less another 10. The misses would cost 5, so this also shows that finding the hinted
        // difference was free.
        QCOMPARE(window->labTime->text(), QStringLiteral("38"));
    }

    void findingTheBlinkingDifferenceKeepsItShown() {
        auto window = openWindow();
        QVERIFY(choose(*window, "ten.dat"));
        window->cmdHint_Click();
        const int hinted = shownMarkers(*window).value(0, -1);
        QVERIFY(hinted >= 0);
        window->tmrHint_Timer(); // hidden in this step
        QVERIFY(shownMarkers(*window).isEmpty());
        QTest::mouseClick(window->Pic2->canvas(), Qt::LeftButton, {},
                          centrePx(window->gameState(), hinted));
        // 60 less 10 for the hint: a press on the difference counts as a find even in a step where
        // its marker is hidden.
        QCOMPARE(window->labTime->text(), QStringLiteral("50"));
        // As many steps as a full blink has. Had the find not ended the blink, the last of them
        // would hide the marker of a found difference.
        for (int i = 0; i < 8; ++i)
            window->tmrHint_Timer();
        QCOMPARE(shownMarkers(*window), QList<int>{hinted});
        QVERIFY(!window->tmrHint->isActive());
    }

    // At 10 seconds or less a hint ends the game as when time runs out.
    void hintEndsTheGame_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("countdown");
        // 50 ticks leave 10, and the hint takes them all: 10 - 10 = 0. After 57 ticks 3 are left
        // and the label shows 3 - 10 = -7, as the countdown isn't held at zero.
        QTest::newRow("at 10, no") << 50 << false << "0";
        QTest::newRow("at 10, yes") << 50 << true << "0";
        QTest::newRow("at 3") << 57 << false << "-7";
    }
    void hintEndsTheGame() {
        QFETCH(int, seconds);
        QFETCH(bool, yes);
        QFETCH(QString, countdown);
        recorder_.yesNoAnswer = yes ? MessageAnswer::Yes : MessageAnswer::No;
        auto window = openWindow();
        QVERIFY(choose(*window, "ten.dat"));
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {},
                          centrePx(window->gameState(), 1));
        ticks(*window, seconds);
        QTest::mouseClick(window->cmdHint, Qt::LeftButton);
        QCOMPARE(window->labTime->text(), countdown);
        QVERIFY(!window->tmrTime->isActive());
        QVERIFY(!window->tmrHint->isActive());
        QVERIFY(!window->cmdHint->isEnabled());
        QCOMPARE(recorder_.messages.size(), 1);
        QCOMPARE(recorder_.messages[0].text, QStringLiteral("时间到!想不相看看答案呢?"));
        QCOMPARE(recorder_.messages[0].title, QStringLiteral("提示"));
        QCOMPARE(recorder_.messages[0].buttons, MessageButtons::YesNo);
        // Yes shows all five answers. No leaves the one found before, so the hint that ended the
        // game leaves no marker of its own behind.
        QCOMPARE(shownMarkers(*window), yes ? (QList<int>{0, 1, 2, 3, 4}) : QList<int>{1});
        QCOMPARE(played_.last(), Sound::TimeUp);
        // The game is over.
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
        // A miss during a game would have taken 5 more.
        QCOMPARE(window->labTime->text(), countdown);
    }

    // Time running out while a marker blinks: with No, the unfound marker is hidden.
    void timeUpWhileBlinking() {
        auto window = openWindow();
        QVERIFY(choose(*window, "ten.dat"));
        ticks(*window, 45);
        window->cmdHint_Click();
        // 60 - 45 - 10 = 5, so the next five ticks run the time out while the blink is still
        // going.
        QCOMPARE(window->labTime->text(), QStringLiteral("5"));
        QCOMPARE(shownMarkers(*window).size(), 1);
        ticks(*window, 5);
        QCOMPARE(recorder_.messages.size(), 1);
        QVERIFY(!window->tmrHint->isActive());
        QVERIFY(shownMarkers(*window).isEmpty());
    }

    void noHintOutsideAGame() {
        auto window = openWindow();
        QVERIFY(!window->cmdHint->isEnabled());
        // Called directly because a disabled button ignores mouse presses: the handler itself has
        // to refuse when no game is running.
        window->cmdHint_Click();
        QVERIFY(window->labTime->text().isEmpty());
        QVERIFY(shownMarkers(*window).isEmpty());
        QVERIFY(!window->tmrHint->isActive());

        winAfter(*window, "ten.dat", 0);
        QVERIFY(!window->cmdHint->isEnabled());
        window->cmdHint_Click();
        // The win came after no ticks, so the countdown stopped at 60. A hint taken after the end
        // would show 50.
        QCOMPARE(window->labTime->text(), QStringLiteral("60"));

        QVERIFY(choose(*window, "ten.dat"));
        QVERIFY(window->cmdHint->isEnabled());
        ticks(*window, 60);
        QVERIFY(!window->cmdHint->isEnabled());
        window->cmdHint_Click();
        QCOMPARE(window->labTime->text(), QStringLiteral("0"));
        QVERIFY(shownMarkers(*window).isEmpty());
    }

    // Choosing a set again while a marker blinks starts a clean game.
    void choosingAgainStopsTheBlink() {
        auto window = openWindow();
        QVERIFY(choose(*window, "ten.dat"));
        window->cmdHint_Click();
        QVERIFY(choose(*window, "other.dat"));
        QVERIFY(!window->tmrHint->isActive());
        QVERIFY(shownMarkers(*window).isEmpty());
        // A step arriving after the new choice must not bring a marker back into the new game.
        window->tmrHint_Timer();
        QVERIFY(shownMarkers(*window).isEmpty());
        QCOMPARE(window->labTime->text(), QStringLiteral("60"));
    }

    void soundForEachEvent() {
        auto window = openWindow();
        QVERIFY(window->chkSound->isChecked());
        QVERIFY(choose(*window, "ten.dat"));
        QVERIFY(played_.isEmpty());
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
        // The right button on an empty spot is no miss: the list below has one Miss, from the left
        // press before it.
        QTest::mouseClick(window->Pic1->canvas(), Qt::RightButton, {}, QPoint(2, 2));
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {},
                          centrePx(window->gameState(), 0));
        QCOMPARE(played_, (QList<Sound>{Sound::Miss, Sound::Hit}));
        played_.clear();
        // Difference 0 was found already, yet pressing it sounds as a hit again. That makes four
        // hits, for 0 to 3, before the win at 4.
        findAll(*window);
        // The fifth find plays the win instead of a hit.
        QCOMPARE(played_,
                 (QList<Sound>{Sound::Hit, Sound::Hit, Sound::Hit, Sound::Hit, Sound::Win}));
        played_.clear();
        QVERIFY(choose(*window, "ten.dat"));
        ticks(*window, 60);
        QCOMPARE(played_, QList<Sound>{Sound::TimeUp});
        // Presses after the end are silent.
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(played_, QList<Sound>{Sound::TimeUp});
    }

    void switchedOffPlaysNothingAndIsKept() {
        {
            // The scope destroys the window before the next one opens, so the switch can reach the
            // next window only through the preferences file.
            auto window = openWindow();
            QTest::mouseClick(window->chkSound, Qt::LeftButton);
            QVERIFY(!window->chkSound->isChecked());
            QVERIFY(choose(*window, "ten.dat"));
            QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
            findAll(*window);
            QVERIFY(choose(*window, "ten.dat"));
            ticks(*window, 60);
            // By now there have been a miss, hits, a win and a time-up, each of which sounds when
            // the switch is on.
            QVERIFY(played_.isEmpty());
        }
        {
            auto window = openWindow();
            QVERIFY(!window->chkSound->isChecked());
            QTest::mouseClick(window->chkSound, Qt::LeftButton);
            QVERIFY(choose(*window, "ten.dat"));
            QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
            QCOMPARE(played_, QList<Sound>{Sound::Miss});
        }
        auto window = openWindow();
        // Switching back on is kept as well, not only switching off.
        QVERIFY(window->chkSound->isChecked());
    }

    void bestTimes() {
        auto window = openWindow();
        QVERIFY(window->labBest->text().isEmpty());
        // The time used is 60 less the countdown: 20 ticks leave 40. With no earlier record the
        // first win is a new one.
        QCOMPARE(winAfter(*window, "ten.dat", 20),
                 kWinText + QStringLiteral("\n\n用时 20 秒,新纪录!"));
        QCOMPARE(recorder_.messages[0].title, QStringLiteral("成功"));
        QCOMPARE(window->labBest->text(), QStringLiteral("最好成绩 20 秒"));

        // Slower: the record stays.
        QCOMPARE(winAfter(*window, "ten.dat", 31),
                 kWinText + QStringLiteral("\n\n用时 31 秒,最好成绩 20 秒"));
        QCOMPARE(window->labBest->text(), QStringLiteral("最好成绩 20 秒"));

        // Misses and hints count: 12 ticks + 5 + 10 = 27.
        QVERIFY(choose(*window, "ten.dat"));
        ticks(*window, 12);
        QTest::mouseClick(window->Pic1->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
        window->cmdHint_Click();
        recorder_.messages.clear();
        findAll(*window);
        QCOMPARE(recorder_.messages.value(0).text,
                 kWinText + QStringLiteral("\n\n用时 27 秒,最好成绩 20 秒"));

        // Another set has a record of its own.
        QVERIFY(choose(*window, "other.dat"));
        // Choosing a set shows its own record at once, so the label must be emptied for a set
        // without one.
        QVERIFY(window->labBest->text().isEmpty());
        QVERIFY(choose(*window, "ten.dat"));
        QCOMPARE(window->labBest->text(), QStringLiteral("最好成绩 20 秒"));

        // Faster: replaced, and kept for the next run.
        QCOMPARE(winAfter(*window, "ten.dat", 7),
                 kWinText + QStringLiteral("\n\n用时 7 秒,新纪录!"));
        QCOMPARE(window->labBest->text(), QStringLiteral("最好成绩 7 秒"));
        auto next = openWindow();
        // The label belongs to the chosen set. A new window has none chosen, so it stays empty
        // until the next line, though the record is already stored.
        QVERIFY(next->labBest->text().isEmpty());
        QVERIFY(choose(*next, "ten.dat"));
        QCOMPARE(next->labBest->text(), QStringLiteral("最好成绩 7 秒"));
        QCOMPARE(bestTime("ten"), std::optional(7));
        // Choosing a set without winning stores no time for it.
        QCOMPARE(bestTime("other"), std::nullopt);
    }

    // A set of the user's store keeps its own record, apart from the program's set of the
    // same name. Records of an earlier version (by name alone) count for the program's set,
    // and for a user's set the program's store doesn't have.
    void bestTimesBelongToTheStore() {
        // Holds a second "ten", which clashes with the program's set, and "mine", which the
        // program's store doesn't have.
        QTemporaryDir user;
        const QImage base = plainPicture(QSize(449, 457), QColor(40, 120, 60));
        const auto regions = rowOfRegions(10);
        for (const char* name : {"ten", "mine"})
            QVERIFY(writeSet(user.path(), name, base,
                             alteredPicture(base, regions, QColor(230, 30, 30)),
                             regionTexts(regions), "10"));
        QVERIFY(QDir().mkpath(QFileInfo(preferencesFile()).absolutePath()));
        {
            // The inner scope closes the file, so its text is on disk before the window reads it.
            QFile f(preferencesFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[best]\nten=25\nmine=33\n");
        }
        frmMain window(StoreFolders{{store_.path(), user.path()}, user.path()});
        window.setRandomSource(kvtest::countingRandom(3));
        window.setSoundPlayer(std::make_unique<SoundRecorder>(&played_));
        window.show();
        // The list has "ten.dat" twice, so the text alone can't pick an entry; the item's data
        // holds its folder. setCurrentIndex doesn't emit activated, which a user's choice does, so
        // it is emitted here.
        const auto chooseIn = [&](const QString& folder, const QString& entry) {
            for (int i = 0; i < window.cmbFile->count(); ++i) {
                if (window.cmbFile->itemText(i) == entry &&
                    window.cmbFile->itemData(i).toString() == folder) {
                    window.cmbFile->setCurrentIndex(i);
                    emit window.cmbFile->activated(i);
                    return true;
                }
            }
            return false;
        };

        QVERIFY(chooseIn(store_.path(), "ten.dat"));
        QCOMPARE(window.labBest->text(), QStringLiteral("最好成绩 25 秒"));
        QVERIFY(chooseIn(user.path(), "ten.dat"));
        // The old record of 25 goes to the program's "ten", so the user's set of that name starts
        // without one.
        QVERIFY(window.labBest->text().isEmpty());
        ticks(window, 40);
        recorder_.messages.clear();
        findAll(window);
        // 40 seconds is slower than the 25 of the program's set and still a new record, because
        // the two are compared separately. The program's 25 is checked again afterwards.
        QCOMPARE(recorder_.texts().value(0), kWinText + QStringLiteral("\n\n用时 40 秒,新纪录!"));
        QCOMPARE(window.labBest->text(), QStringLiteral("最好成绩 40 秒"));
        QVERIFY(chooseIn(store_.path(), "ten.dat"));
        QCOMPARE(window.labBest->text(), QStringLiteral("最好成绩 25 秒"));
        QVERIFY(chooseIn(user.path(), "mine.dat"));
        QCOMPARE(window.labBest->text(), QStringLiteral("最好成绩 33 秒"));
        QFile::remove(preferencesFile());
    }

    // A configuration file that can't be used: the game goes on, without records, and the
    // file stays as it was.
    void damagedConfigurationFile() {
        // The line for "ten" is readable by itself, but the broken line after it makes the whole
        // file unusable, so its 3 seconds must not show.
        const QByteArray junk("[best]\nten=3\n\x01\x02 not a line\n");
        QVERIFY(writeAllMakingFolder(preferencesFile(), junk));
        auto window = openWindow();
        QVERIFY(window->chkSound->isChecked());
        QVERIFY(choose(*window, "ten.dat"));
        QVERIFY(window->labBest->text().isEmpty());
        QCOMPARE(winAfter(*window, "ten.dat", 15),
                 kWinText + QStringLiteral("\n\n用时 15 秒,新纪录!"));
        // The win is announced as a record because none could be read. It can't be stored either,
        // so the label stays empty.
        QVERIFY(window->labBest->text().isEmpty());
        QTest::mouseClick(window->chkSound, Qt::LeftButton);
        QVERIFY(!window->chkSound->isChecked());
        // Compared byte for byte after both a win and a change of the switch, the two things that
        // would write to the file.
        QCOMPARE(readAll(preferencesFile()), junk);
    }

    // A double-click is one press: one penalty on an empty spot, one find on a difference.
    // A widget gets a press and a release, then the double-click event and a release.
    void doubleClickIsOnePress() {
        auto window = openWindow();
        QVERIFY(choose(*window, "ten.dat"));
        const auto doubleClick = [](QWidget* on, QPoint at) {
            QTest::mouseClick(on, Qt::LeftButton, {}, at);
            QTest::mouseDClick(on, Qt::LeftButton, {}, at);
        };
        doubleClick(window->Pic1->canvas(), QPoint(2, 2));
        // One miss: 60 - 5 = 55. Counting the double-click event as a press too would give 50.
        QCOMPARE(window->labTime->text(), QStringLiteral("55"));
        QCOMPARE(played_, QList<Sound>{Sound::Miss});
        doubleClick(window->Pic2->canvas(), centrePx(window->gameState(), 2));
        QCOMPARE(window->labTime->text(), QStringLiteral("55"));
        QCOMPARE(shownMarkers(*window), QList<int>{2});
        // One Hit only. Two separate presses on the same difference would sound twice, so this
        // shows that the double-click event is not taken as a press.
        QCOMPARE(played_, (QList<Sound>{Sound::Miss, Sound::Hit}));
    }

    // The real player, where the tests run (usually without any audio output): preparing
    // and playing every sound is silent, with no warning.
    void effectPlayerWithoutComplaint() {
        // The pattern matches any text, so whatever warning is logged during this test fails it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        EffectSoundPlayer player;
        // Playing must not prepare the player by itself, which the next check confirms.
        player.play(Sound::Hit); // before preparing: nothing
        QVERIFY(!player.prepared());
        player.prepare();
        QVERIFY(player.prepared());
        // Several rounds without a pause, so that sounds are asked for again while earlier ones
        // may still be playing.
        for (int round = 0; round < 3; ++round)
            for (Sound s : {Sound::Hit, Sound::Miss, Sound::Win, Sound::TimeUp})
                player.play(s);
        // Lets queued work run while warnings still fail the test.
        QCoreApplication::processEvents();
    }

    // The window loads the sound plugin only after it has painted.
    void soundsLoadAfterTheFirstPaint() {
        setPluginFolder(QStringLiteral(KV_PLUGIN_DIR));
        QWidget window;
        PluginSoundPlayer player;
        player.loadAfterFirstPaint(&window);
        // The window isn't shown yet, so running the event loop alone must not load the plugin.
        QCoreApplication::processEvents();
        QVERIFY(!player.loaded());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // repaint() paints at once, without waiting for the event loop. The loop runs afterwards
        // to let a load that follows the paint take place.
        window.repaint();
        QCoreApplication::processEvents();
        QVERIFY(player.loaded());
        // loaded() says only that loading was tried; it is true after a failed try too.
        // hasPlayer() tells whether the plugin gave a player.
        QVERIFY2(player.hasPlayer(), qPrintable(player.pluginError()));
        player.play(Sound::Hit);
    }

    // Without the sound plugin the game is silent, and says nothing about it.
    void silentWithoutSoundPlugin() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QTemporaryDir noPlugins;
        setPluginFolder(noPlugins.path());
        PluginSoundPlayer player;
        player.load();
        // Put back before the checks: a failing check leaves the function at once, and later tests
        // would then look for plugins in the empty folder.
        setPluginFolder(QStringLiteral(KV_PLUGIN_DIR));
        QVERIFY(player.loaded());
        QVERIFY(!player.hasPlayer());
        QVERIFY(!player.pluginError().isEmpty());
        for (Sound s : {Sound::Hit, Sound::Miss, Sound::Win, Sound::TimeUp})
            player.play(s);
    }

    // Qt Multimedia decodes each bundled sound (the decoding needs no audio output).
    void bundledSoundsDecode() {
        for (const char* name : {"hit", "miss", "win", "timeup"}) {
            QSoundEffect effect;
            effect.setSource(QUrl(QStringLiteral("qrc:/sounds/%1.wav").arg(QLatin1String(name))));
            // The effect loads asynchronously. Waiting for Error as well as Ready lets a bad file
            // fail at the next check instead of after the full timeout.
            QTRY_VERIFY2(effect.status() == QSoundEffect::Ready ||
                             effect.status() == QSoundEffect::Error,
                         name);
            QVERIFY2(effect.status() == QSoundEffect::Ready, name);
        }
    }

    void soundsAreBundled() {
        for (const char* name : {"hit", "miss", "win", "timeup"}) {
            QFile file(QStringLiteral(":/sounds/%1.wav").arg(QLatin1String(name)));
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            // A WAV file opens with "RIFF", four bytes of length and "WAVE", twelve bytes in all.
            const QByteArray head = file.read(12);
            QVERIFY(head.startsWith("RIFF") && head.endsWith("WAVE"));
            // A file with a header and hardly any sound would pass the check above and fail here.
            QVERIFY(file.size() > 2000);
        }
    }
};

KV_TEST_MAIN(TestPlayHelp)
#include "tst_playhelp.moc"
