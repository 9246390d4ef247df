/*
 * Runs makeSet on requests built from generated JPEGs and checks the message shown and the files
 * left in the store folder. initTestCase writes the input pictures once, intact and broken ones;
 * init removes the store before a test or data row starts, so a save has to create it. A finished
 * set is two pictures, copied byte for byte, and a .dat profile with one line per box. Refused and
 * failed saves are also checked for what they leave on disk.
 */
#include "maker/makeset.h"
#include "texts/messages.h"

#include "hostilepictures.h"
#include "setfixture.h"
#include "testfiles.h"
#include "testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace kv;
using kvtest::filesIn;
using kvtest::readAll;

namespace {

// Box i starts at 150 * i and is 600 wide, so neighbours overlap, which a set may contain.
// boxes(12) ends with {1650, 300, 600, 450}.
std::vector<RegionTwips> boxes(int n) {
    std::vector<RegionTwips> list;
    for (int i = 0; i < n; ++i)
        list.push_back({150.f * i, 300, 600, 450});
    return list;
}

} // namespace

namespace {

// A save and the message the maker shows for it.
struct Outcome {
    bool saved = false;
    QString text;
    QString title;
};

// Goes the whole way from request to message: a success is worded from what was made, a failure
// from its reason. The tests compare finished text, so a change of wording shows up here too.
Outcome make(const kv::MakeRequest& request) {
    const kv::MakeResult made = kv::makeSet(request);
    const kv::MakeMessage message =
        made ? kv::madeMessage(*made) : kv::makeFailureMessage(made.failure());
    return {made.ok(), message.text, message.title};
}

} // namespace

class TestMakeSet : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString base_, altered_;

    // Gives just the path. Neither this nor init creates the folder, which lets a test see whether
    // a save did.
    QString store() const { return dir_.filePath(QStringLiteral("bmp")); }
    MakeRequest request(int boxCount, const QString& name = QStringLiteral("abc")) const {
        return MakeRequest{store(), name, base_, altered_, boxes(boxCount)};
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        base_ = dir_.filePath(QStringLiteral("base.jpg"));
        // The extension is in upper case, yet the saved copy is expected as abc-2.jpg.
        altered_ = dir_.filePath(QStringLiteral("altered.JPG"));
        QVERIFY(kvtest::writeJpeg(base_, {640, 480}, Qt::yellow));
        QVERIFY(kvtest::writeJpeg(altered_, {640, 480}, Qt::yellow, {100, 100, 40, 40}));
        QVERIFY(kvtest::writeJpeg(dir_.filePath("small.jpg"), {320, 240}, Qt::yellow));
        QVERIFY(kvtest::writeAll(dir_.filePath("notes.jpg"), "not a picture"));
        // Two degrees of damage: cut.jpg keeps the first 200 bytes, while endless.jpg lacks just
        // the last 100 and, with them, the marker that ends a JPEG.
        QByteArray cut = readAll(base_);
        cut.truncate(200);
        QVERIFY(kvtest::writeAll(dir_.filePath("cut.jpg"), cut));
        QByteArray endless = readAll(base_);
        endless.chop(100);
        QVERIFY(kvtest::writeAll(dir_.filePath("endless.jpg"), endless));
        QVERIFY(kvtest::writeAll(dir_.filePath("bomb.jpg"), kvtest::progressiveBomb()));
    }
    // QTestLib calls this before each row of a data-driven test as well, so files left by one row
    // can't affect the next.
    void init() { QDir(store()).removeRecursively(); }

    void tenBoxesNamedAbc() {
        const Outcome outcome = make(request(10));
        QVERIFY(outcome.saved);
        QCOMPARE(outcome.title, QStringLiteral("制作成功"));
        const QString folder = QDir::toNativeSeparators(QDir(store()).absolutePath());
        const QString expected = QStringLiteral("把你伟大的作品也给作者发一份吧!把这3个文件\r\n") +
                                 folder + QStringLiteral("/abc-1.jpg\r\n") + folder +
                                 QStringLiteral("/abc-2.jpg\r\n") + folder +
                                 QStringLiteral("/abc.dat\r\n") +
                                 QStringLiteral("发到作者的邮箱kelvadore@example.com就可以了");
        QCOMPARE(outcome.text, expected);

        QCOMPARE(filesIn(store()), (QStringList{"abc-1.jpg", "abc-2.jpg", "abc.dat"}));
        // The profile is compared byte by byte: the section line, keys from 0, num last, and CRLF
        // after each line. Box 9, for example, is "9=1350,300,600,450".
        QByteArray profile = "[bmp]\r\n";
        for (int i = 0; i < 10; ++i)
            profile +=
                QByteArray::number(i) + '=' + QByteArray::number(150 * i) + ",300,600,450\r\n";
        profile += "num=10\r\n";
        QCOMPARE(readAll(QDir(store()).filePath("abc.dat")), profile);
        // Equal bytes mean the pictures are copied; decoding and encoding a JPEG again would
        // change its data.
        QCOMPARE(readAll(QDir(store()).filePath("abc-1.jpg")), readAll(base_));
        QCOMPARE(readAll(QDir(store()).filePath("abc-2.jpg")), readAll(altered_));
    }

    // A photo larger than the decoder will take whole (Qt refuses images over 128 MB) is
    // still a picture the maker accepts.
    void photoTooLargeToDecodeWhole() {
        // 36 million pixels take 108 MB here at 3 bytes each, but Qt decodes a colour JPEG to 4
        // bytes a pixel, 144 MB, which is over its limit.
        QImage photo(6000, 6000, QImage::Format_RGB888);
        photo.fill(QColor(30, 90, 160));
        const QString big1 = dir_.filePath(QStringLiteral("photo1.jpg"));
        const QString big2 = dir_.filePath(QStringLiteral("photo2.jpg"));
        QVERIFY(photo.save(big1, "JPG", 50));
        QVERIFY(photo.save(big2, "JPG", 50));
        // Frees the 108 MB before the decoding check and the save.
        photo = QImage();
        QVERIFY(QImage(big1).isNull()); // a whole decode is refused
        const Outcome outcome =
            make(MakeRequest{store(), QStringLiteral("photo"), big1, big2, boxes(10)});
        QVERIFY2(outcome.saved, qPrintable(outcome.text));
    }

    // Every refusal says why and writes nothing: the store folder isn't even created.
    void refused_data() {
        QTest::addColumn<int>("boxCount");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("altered");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The rows can use base_ and altered_ because QTestLib runs initTestCase before it calls
        // this function.
        const QString ok = QStringLiteral("abc");
        QTest::newRow("nine boxes") << 9 << ok << base_ << altered_ << QString()
                                    << "请至少要选出10处不同的地方,才可以制作!";
        // Two things are wrong in this row and the count is the one reported, so it is checked
        // before the name.
        QTest::newRow("no boxes, no name") << 0 << QString() << base_ << altered_ << QString()
                                           << "请至少要选出10处不同的地方,才可以制作!";
        QTest::newRow("empty name") << 10 << QString() << base_ << altered_ << "提示"
                                    << "请在上面的文本框内为你的找茬图设置一个好听的名字吧!";
        QTest::newRow("path in name") << 10 << "../abc" << base_ << altered_ << "提示"
                                      << "找茬图名称里不能有";
        QTest::newRow("question mark") << 10 << "abc?" << base_ << altered_ << "提示"
                                       << "找茬图名称里不能有";
        QTest::newRow("dot dot") << 10 << ".." << base_ << altered_ << "提示"
                                 << "找茬图名称不能是\".\"或\"..\"";
        QTest::newRow("trailing blank") << 10 << "abc " << base_ << altered_ << "提示"
                                        << "找茬图名称不能以点或空格结尾";
        // 300 letters exceed the 255 bytes that common Linux file systems allow in a file name.
        QTest::newRow("too long") << 10 << QString(300, 'x') << base_ << altered_ << "提示"
                                  << "找茬图名称太长了";
        // An empty path means that no picture was chosen and has its own message; a path to a file
        // that isn't there gets a different one, as the "gone" rows show.
        QTest::newRow("base not chosen") << 10 << ok << QString() << altered_ << "提示"
                                         << "还没有选择原始图片,请先点击\"打开原始图片\"。";
        QTest::newRow("altered not chosen") << 10 << ok << base_ << QString() << "提示"
                                            << "还没有选择找茬图片,请先点击\"打开找茬图片\"。";
        QTest::newRow("base gone") << 10 << ok << dir_.filePath("gone.jpg") << altered_ << "提示"
                                   << "找不到原始图片";
        QTest::newRow("altered gone") << 10 << ok << base_ << dir_.filePath("gone.jpg") << "提示"
                                      << "找不到找茬图片";
        QTest::newRow("base not a picture")
            << 10 << ok << dir_.filePath("notes.jpg") << altered_ << "提示"
            << "原始图片无法打开";
        QTest::newRow("altered cut short")
            << 10 << ok << base_ << dir_.filePath("cut.jpg") << "提示"
            << "找茬图片无法打开";
        QTest::newRow("altered without its last 100 bytes")
            << 10 << ok << base_ << dir_.filePath("endless.jpg") << "提示"
            << "找茬图片无法打开,它不完整";
        // 40000 x 40000 is 1600 million pixels, 40 times the 40 million that the message gives as
        // the limit for progressive JPEGs.
        QTest::newRow("base claims 40000 x 40000")
            << 10 << ok << dir_.filePath("bomb.jpg") << altered_ << "提示"
            << "原始图片无法打开,它太大(40000×40000 像素;渐进式 JPG 图片最多 4000 万像素)";
        QTest::newRow("sizes differ") << 10 << ok << base_ << dir_.filePath("small.jpg") << "提示"
                                      << "原始图片和找茬图片的大小必须一样:\r\n原始图片 640×480 "
                                         "像素\r\n找茬图片 320×240 像素";
    }
    void refused() {
        QFETCH(int, boxCount);
        QFETCH(QString, name);
        QFETCH(QString, base);
        QFETCH(QString, altered);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const Outcome outcome = make(MakeRequest{store(), name, base, altered, boxes(boxCount)});
        QVERIFY(!outcome.saved);
        QCOMPARE(outcome.title, title);
        // Several rows hold just the beginning of the message, which goes on with details such as
        // the path.
        QVERIFY2(outcome.text.startsWith(text), qPrintable(outcome.text));
        QVERIFY(!QFileInfo::exists(store()));
    }

    void missingPictureNamesIt() {
        const QString gone = dir_.filePath("gone.jpg");
        const Outcome outcome = make(MakeRequest{store(), "abc", base_, gone, boxes(10)});
        QVERIFY(outcome.text.endsWith(QDir::toNativeSeparators(gone)));
    }

    // A save that can't finish says so, names the folder, and leaves the earlier set.
    void failedWriteIsNoSuccess() {
        QVERIFY(make(request(12)).saved);
        const QByteArray profile = readAll(QDir(store()).filePath("abc.dat"));

        struct rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // A write past the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored the write returns an error instead, and makeSet has to report it.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 512; // smaller than either picture
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const Outcome outcome = make(request(10));
        // The limit and the handler are put back before the outcome is checked: a failing check
        // returns at once and would leave them in force for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!outcome.saved);
        QCOMPARE(outcome.title, QStringLiteral("提示"));
        QCOMPARE(outcome.text,
                 QStringLiteral("无法把找茬图保存到:\r\n") + QDir::toNativeSeparators(store()) +
                     QStringLiteral("\r\n请检查磁盘空间和写入权限。原有的文件都没有改动。"));
        // The earlier profile lists 12 boxes and the failed request had 10, so equal bytes show
        // that it wasn't rewritten. The listing then shows that no partial file was left beside
        // the set.
        QCOMPARE(readAll(QDir(store()).filePath("abc.dat")), profile);
        QCOMPARE(filesIn(store()), (QStringList{"abc-1.jpg", "abc-2.jpg", "abc.dat"}));
    }

    void folderInTheWay() {
        // mkpath creates the store folder together with a folder that has the profile's name, so
        // the profile can't be written there.
        QVERIFY(QDir().mkpath(QDir(store()).filePath("abc.dat")));
        const Outcome outcome = make(request(10));
        QVERIFY(!outcome.saved);
        QVERIFY(outcome.text.contains(QDir::toNativeSeparators(QDir(store()).filePath("abc.dat"))));
        // filesIn lists the folder in the way as well. Neither picture may remain next to it after
        // the failure.
        QCOMPARE(filesIn(store()), QStringList{"abc.dat"});
    }

    void storeFolderCreatedOnFirstSave() {
        QVERIFY(!QFileInfo::exists(store()));
        QVERIFY(make(request(10)).saved);
        QCOMPARE(filesIn(store()), (QStringList{"abc-1.jpg", "abc-2.jpg", "abc.dat"}));
    }

    void twelveThenTenBoxes() {
        QVERIFY(make(request(12)).saved);
        QVERIFY(make(request(10)).saved);
        const QString dat = QDir(store()).filePath("abc.dat");
        const QByteArray text = readAll(dat);
        // Saving over a set updates its profile key by key. The ten new boxes replace keys 0 to 9,
        // keys 10 and 11 of the first save stay, and num changes from 12 to 10 where it stands. So
        // num, not the number of keys, tells how many boxes the set has.
        QVERIFY(text.contains("\r\n10=1500,300,600,450\r\n11=1650,300,600,450\r\nnum=10\r\n"));
        QCOMPARE(text.count("num="), 1);
    }

    void chineseName() {
        // Letters outside ASCII have to reach the file system unchanged in the three names.
        QVERIFY(make(request(10, QStringLiteral("春天的花园"))).saved);
        QCOMPARE(filesIn(store()),
                 (QStringList{"春天的花园-1.jpg", "春天的花园-2.jpg", "春天的花园.dat"}));
    }
};

KV_TEST_GUILESS_MAIN(TestMakeSet)
#include "tst_makeset.moc"
