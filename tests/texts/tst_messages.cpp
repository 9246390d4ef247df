/*
 * Checks the exact Chinese sentences made from an error code and a list of strings. Each test is a
 * pair of slots: the one ending in _data fills a table, and QtTest then runs its partner once per
 * row, fetching the columns by name. The picture fault rows go furthest, as one reason is compared
 * alone and then inside the longer messages that embed it. Rows share no state, so a new wording
 * case needs only a new row.
 */
#include "texts/messages.h"

#include "testmain.h"

#include <QTest>

using namespace kv;

// The words for what the core reports as a code and facts: each case word for word, as the
// player and the puzzle maker read it.
class TestMessages : public QObject {
    Q_OBJECT

    static QString bound(PictureBound b) { return QString::number(int(b)); }

  private slots:
    // Details are positional. For TooLarge the first string is the PictureBound as a number, which
    // decides how the rest is read: width, height and limit for the pixel bounds, size and limit
    // for FileBytes.
    void pictureFaults_data() {
        QTest::addColumn<PictureFault>("fault");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << PictureFault::Missing << QStringList() << "不存在";
        QTest::newRow("unreadable")
            << PictureFault::Unreadable << QStringList() << "无法读取,可能不是图片或已损坏";
        // NotOpened gets the bare reason, without the guess about a damaged file that Unreadable
        // adds.
        QTest::newRow("store file not opened")
            << PictureFault::NotOpened << QStringList() << "无法读取";
        QTest::newRow("link out of the store")
            << PictureFault::OutsideStore << QStringList() << "是指向图库文件夹之外的链接,不予读取";
        QTest::newRow("truncated") << PictureFault::Truncated << QStringList()
                                   << "不完整(文件在图片数据结束之前就断了,可能没有下载或复制完)";
        // Here the last fact is the picture's own scan count, 40, not a limit, and the sentence
        // names no maximum.
        QTest::newRow("too many scans")
            << PictureFault::TooLarge
            << QStringList{bound(PictureBound::JpegScans), "5000", "5000", "40"}
            << "太大(5000×5000 像素,分 40 次扫描,解码要花的时间太长)";
        // Pixel limits are worded in units of 万 (10,000): 120000000 / 10000 = 12000 万.
        QTest::newRow("baseline JPEG pixels")
            << PictureFault::TooLarge
            << QStringList{bound(PictureBound::JpegPixels), "15000", "9000", "120000000"}
            << "太大(15000×9000 像素;JPG 图片最多 12000 万像素)";
        QTest::newRow("progressive JPEG pixels")
            << PictureFault::TooLarge
            << QStringList{bound(PictureBound::ProgressiveJpegPixels), "9000", "6000", "40000000"}
            << "太大(9000×6000 像素;渐进式 JPG 图片最多 4000 万像素)";
        QTest::newRow("multi-scan JPEG pixels")
            << PictureFault::TooLarge
            << QStringList{bound(PictureBound::MultiScanJpegPixels), "9000", "8000", "60000000"}
            << "太大(9000×8000 像素;分多次扫描的 JPG 图片最多 6000 万像素)";
        QTest::newRow("other picture pixels")
            << PictureFault::TooLarge
            << QStringList{bound(PictureBound::OtherPixels), "8000", "6000", "40000000"}
            << "太大(8000×6000 像素;这种格式的图片最多 4000 万像素)";
        // Sizes are worded in MB of 1024 × 1024 bytes: 209715200 / 1048576 = 200, and 104857600
        // gives 100.
        QTest::newRow("file too large")
            << PictureFault::TooLarge
            << QStringList{bound(PictureBound::FileBytes), "209715200", "104857600"}
            << "太大(200 MB;图片文件最多 100 MB)";
        // A null size keeps its place in the list, so the limit stays third; the sentence then
        // gives the limit alone.
        QTest::newRow("file grew past the limit")
            << PictureFault::TooLarge
            << QStringList{bound(PictureBound::FileBytes), QString(), "104857600"}
            << "太大(图片文件最多 100 MB)";
    }
    void pictureFaults() {
        QFETCH(PictureFault, fault);
        QFETCH(QStringList, details);
        QFETCH(QString, reason);
        const PictureFailure failure{fault, QStringLiteral("/x/a.jpg"), details};
        // The reason is a fragment with no subject and no closing full stop, which lets the
        // sentences below build around it.
        QCOMPARE(pictureFaultReason(failure), reason);
        // Carried inside a set that can't start, as the game's set-up reports it.
        const Failure<SetupProblem> setup{SetupProblem::AlteredPictureFailed, QStringLiteral("abc"),
                                          QStringList{"abc-2.jpg"} + pictureFailureFacts(failure)};
        // The file name comes first in the details and the picture's facts follow it, so a missing
        // picture reads "找茬图片 abc-2.jpg 不存在。".
        QCOMPARE(setupMessage(setup), "找茬图“abc”无法开始:找茬图片 abc-2.jpg " + reason + "。");
        // And inside a pair the maker can't search: missing and unreadable pictures are
        // worded alike, every other refusal with its reason.
        const Failure<PairProblem> pair{PairProblem::BaseUnreadable, QStringLiteral("/x/a.jpg"),
                                        pictureFailureFacts(failure)};
        // NotOpened is not among the alike-worded faults: it gives "它无法读取".
        const QString why = fault == PictureFault::Missing || fault == PictureFault::Unreadable
                                ? QStringLiteral("它可能不是JPG图片或者已经损坏")
                                : "它" + reason;
        // The window's message ends with the full path on a line of its own; the command line's
        // version stays on one line and uses the short name passed in.
        QCOMPARE(pairProblemMessage(pair), "原始图片无法打开," + why + ":\r\n/x/a.jpg");
        QCOMPARE(pairProblemLine(pair, "a.jpg", "b.jpg"), "原始图片 a.jpg 无法打开," + why);
    }

    void pairProblems_data() {
        // The enum travels as an int and is cast back in pairProblems, so the column type and the
        // QFETCH there must change together.
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QString>("message"); // in the maker window
        QTest::addColumn<QString>("line");    // from the command-line maker
        QTest::newRow("no base") << int(PairProblem::BaseNotChosen) << QString() << QStringList()
                                 << "还没有选择原始图片,请先点击\"打开原始图片\"。"
                                 << "没有给出原始图片";
        QTest::newRow("altered missing")
            << int(PairProblem::AlteredMissing) << "/x/b.jpg" << QStringList()
            << "找不到找茬图片,请点击\"打开找茬图片\"重新选择:\r\n/x/b.jpg"
            << "找不到找茬图片 b.jpg";
        // Four facts in fixed order: base width and height, then altered width and height.
        QTest::newRow("sizes differ")
            << int(PairProblem::SizesDiffer) << QString() << QStringList{"898", "914", "900", "914"}
            << "原始图片和找茬图片的大小必须一样:\r\n原始图片 898×914 像素\r\n找茬图片 900×914 像素"
            << "原始图片和找茬图片的大小必须一样: 原始图片 898×914 像素, 找茬图片 900×914 像素";
        // Only the window suggests drawing boxes by hand, since that advice names one of its
        // buttons; the command line prints the detail alone.
        QTest::newRow("no finder")
            << int(PairProblem::FinderMissing) << QString() << QStringList{"not found"}
            << "这次安装缺少自动找框的组件,请点击\"添加框框\"用手画出框框。\r\nnot found"
            << "not found";
    }
    void pairProblems() {
        QFETCH(int, problem);
        QFETCH(QString, subject);
        QFETCH(QStringList, details);
        QFETCH(QString, message);
        QFETCH(QString, line);
        const Failure<PairProblem> failure{PairProblem(problem), subject, details};
        QCOMPARE(pairProblemMessage(failure), message);
        // Both file names are passed for every row, even where the expected line mentions neither,
        // as in "no base".
        QCOMPARE(pairProblemLine(failure, "a.jpg", "b.jpg"), line);
    }

    void makeCommandProblems_data() {
        QTest::addColumn<MakeCommandProblem>("problem");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QString>("line");
        // The detail is kept word for word and the pointer to --help is appended.
        QTest::newRow("bad option")
            << MakeCommandProblem::BadOption << QStringList{"Unknown option 'x'."}
            << "Unknown option 'x'. (用法见 --help)";
        QTest::newRow("wrong arguments") << MakeCommandProblem::WrongArguments << QStringList()
                                         << "需要三个参数: 名称 原始图片.jpg "
                                            "找茬图片.jpg,或者两个参数: 名称 照片 (用法见 --help)";
        QTest::newRow("photo options with a pair")
            << MakeCommandProblem::PhotoOptionsWithPair << QStringList()
            << "--level 和 --seed 只用于一张照片 (用法见 --help)";
        QTest::newRow("bad level")
            << MakeCommandProblem::BadLevel << QStringList() << "--level 只能是 简单、普通 或 困难";
        QTest::newRow("bad seed") << MakeCommandProblem::BadSeed << QStringList()
                                  << "--seed 需要一个不小于 0 的整数";
        QTest::newRow("no store folder")
            << MakeCommandProblem::NoStoreFolder << QStringList() << "--store 需要一个文件夹";
        QTest::newRow("empty name")
            << MakeCommandProblem::EmptyName << QStringList() << "找茬图名称不能是空的";
        QTest::newRow("no temporary folder")
            << MakeCommandProblem::NoTemporaryFolder << QStringList{"No space left on device"}
            << "无法创建临时文件夹: No space left on device";
        QTest::newRow("temporary file")
            << MakeCommandProblem::TemporaryFileUnwritable << QStringList{"/tmp/x/1.jpg"}
            << "无法写入临时文件 /tmp/x/1.jpg";
        // The number found comes first, then the least allowed.
        QTest::newRow("too few boxes") << MakeCommandProblem::TooFewBoxes << QStringList{"3", "10"}
                                       << "只找到了 3 处不同,至少要有 10 处才可以制作";
    }
    void makeCommandProblems() {
        QFETCH(MakeCommandProblem, problem);
        QFETCH(QStringList, details);
        QFETCH(QString, line);
        QCOMPARE(makeCommandMessage(problem, details), line);
    }
};

// Only strings are compared, so a QCoreApplication is enough and no display is needed. The moc
// include has to stay below the class, whose definition it uses.
KV_TEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
