// The command-line maker, run as a user runs it: boxes on standard output and the set in
// the store on success; one line on standard error, exit status 1 and nothing written on
// any failure.

#include "store/numtext.h"
#include "store/profile.h"
#include "store/puzzlestore.h"

#include "hostilepictures.h"
#include "picturepairs.h"
#include "richphotos.h"
#include "setfixture.h"
#include "testfiles.h"
#include "testmain.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using kvtest::Edit;

namespace {

const QString kCommand = QStringLiteral(KV_MAKE_COMMAND);

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QStringList& arguments) {
    QProcess process;
    process.start(kCommand, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAllStandardOutput()),
               QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestMakeCommand : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Twelve changes, each of a kind the finder must see.
        std::vector<Edit> edits = kvtest::allEdits();
        edits.push_back(Edit::Added);
        edits.push_back(Edit::Recoloured);
        const kvtest::PicturePair many = kvtest::makePair(QSize(898, 914), edits, 21);
        QVERIFY(kvtest::writeAll(path("base.jpg"), many.baseJpeg));
        QVERIFY(kvtest::writeAll(path("altered.jpg"), many.alteredJpeg));
        const kvtest::PicturePair few =
            kvtest::makePair(QSize(898, 914), {Edit::Added, Edit::Blob, Edit::Mirrored}, 22);
        QVERIFY(kvtest::writeAll(path("few-1.jpg"), few.baseJpeg));
        QVERIFY(kvtest::writeAll(path("few-2.jpg"), few.alteredJpeg));
        QVERIFY(kvtest::writeAll(path("damaged.jpg"), "not a picture at all"));
        QVERIFY(kvtest::writeJpeg(path("wide.jpg"), {900, 914}, Qt::white));
        QVERIFY(kvtest::writeAll(path("a-file"), "a file, not a folder"));
        QVERIFY(kvtest::writeAll(path("bomb.jpg"), kvtest::progressiveBomb()));
        QVERIFY(
            kvtest::writeAll(path("cut.jpg"), many.alteredJpeg.left(many.alteredJpeg.size() / 2)));
        QVERIFY(kvtest::richPhoto({2000, 1500}, 8).save(path("rich.jpg"), "JPEG", 90));
        QVERIFY(kvtest::plainWall({2000, 1500}, 9).save(path("wall.jpg"), "JPEG", 90));
    }

    // A picture pair (its twelve changes found) or one photo (the differences painted in,
    // as many as the level asks for): the boxes printed one a line and the set saved with
    // them; a dry run prints the same and saves nothing. A pair's pictures are stored as
    // they are; a photo's middle and its painted copy are stored, and the same photo, level
    // and seed paint the same set again.
    void makes_data() {
        QTest::addColumn<QStringList>("options"); // before the set's name
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("pictures"); // files of the test's folder
        QTest::addColumn<int>("fewest");
        QTest::addColumn<int>("most");
        QTest::addColumn<bool>("dryRun");
        const QStringList seed{QStringLiteral("--seed"), QStringLiteral("5")};
        const QStringList photo{QStringLiteral("rich.jpg")};
        const QStringList pair{QStringLiteral("base.jpg"), QStringLiteral("altered.jpg")};
        QTest::newRow("photo, easy") << QStringList(seed + QStringList{"--level", "简单"})
                                     << QStringLiteral("夏天") << photo << 10 << 12 << false;
        QTest::newRow("photo, normal by default")
            << seed << QStringLiteral("夏天") << photo << 12 << 14 << false;
        QTest::newRow("photo, hard, dry run")
            << QStringList(seed + QStringList{"--level", "困难"}) << QStringLiteral("夏天") << photo
            << 14 << 16 << true;
        QTest::newRow("pair") << QStringList() << QStringLiteral("春天") << pair << 12 << 12
                              << false;
        QTest::newRow("pair, dry run")
            << QStringList() << QStringLiteral("春天") << pair << 12 << 12 << true;
    }
    void makes() {
        QFETCH(QStringList, options);
        QFETCH(QString, name);
        QFETCH(QStringList, pictures);
        QFETCH(int, fewest);
        QFETCH(int, most);
        QFETCH(bool, dryRun);
        QTemporaryDir store;
        QStringList args = QStringList{QStringLiteral("--store"), store.path()} + options;
        if (dryRun)
            args << QStringLiteral("--dry-run");
        args << name;
        for (const QString& picture : pictures)
            args << path(picture);
        const Run r = run(args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= fewest && lines.size() <= most, qPrintable(r.out));
        const QRegularExpression box(QStringLiteral("^\\d+,\\d+,\\d+,\\d+$"));
        for (const QString& line : lines)
            QVERIFY2(box.match(line).hasMatch(), qPrintable(line));
        if (dryRun) {
            QCOMPARE(kvtest::filesIn(store.path()), QStringList());
            return;
        }
        // The set as the maker writes it, with the printed boxes numbered from 0.
        const kv::PuzzleSet set = kv::puzzleSet(store.path(), name);
        QCOMPARE(kvtest::filesIn(store.path()),
                 (QStringList{name + QStringLiteral("-1.jpg"), name + QStringLiteral("-2.jpg"),
                              name + QStringLiteral(".dat")}));
        QCOMPARE(kv::ReadProfileValue("bmp", "num", "", set.profilePath),
                 QString::number(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(kv::ReadProfileValue("bmp", QString::number(i), "", set.profilePath),
                     lines[i]);
        if (pictures.size() == 2) {
            QCOMPARE(kvtest::readAll(set.basePath), kvtest::readAll(path(pictures[0])));
            QCOMPARE(kvtest::readAll(set.alteredPath), kvtest::readAll(path(pictures[1])));
            return;
        }
        const QImage base(set.basePath), altered(set.alteredPath);
        QCOMPARE(base.size(), QSize(1474, 1500)); // the middle of the 2000 x 1500 photo
        QCOMPARE(altered.size(), base.size());
        QVERIFY(kvtest::readAll(set.basePath) != kvtest::readAll(set.alteredPath));
        QTemporaryDir second;
        args[1] = second.path();
        QCOMPARE(run(args).out, r.out);
        QCOMPARE(kvtest::readAll(kv::puzzleSet(second.path(), name).alteredPath),
                 kvtest::readAll(set.alteredPath));
    }

    void help() {
        const Run r = run({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QStringLiteral("kelvadore-make [--store")));
        QVERIFY(r.out.contains(QStringLiteral("--dry-run")));
        QVERIFY(r.out.contains(QStringLiteral("--level 难度")));
        QVERIFY(r.out.contains(QStringLiteral("--seed 数字")));
        QCOMPARE(r.err, QString());
    }

    // Every failure: exit status 1, one line on standard error naming the trouble, nothing
    // on standard output and nothing in the store.
    void refuses_data() {
        QTest::addColumn<QStringList>("args"); // after --store
        QTest::addColumn<QString>("says");
        const QString base = path("base.jpg"), altered = path("altered.jpg");
        QTest::newRow("fewer than 10 changes")
            << QStringList{"set", path("few-1.jpg"), path("few-2.jpg")} << "只找到了 3 处不同";
        QTest::newRow("name with a slash")
            << QStringList{"a/b", base, altered} << "找茬图名称里不能有";
        QTest::newRow("name ..") << QStringList{"..", base, altered} << "\"..\"";
        QTest::newRow("empty name") << QStringList{"", base, altered} << "名称不能是空的";
        QTest::newRow("base missing")
            << QStringList{"set", path("gone.jpg"), altered} << "找不到原始图片";
        QTest::newRow("altered unreadable")
            << QStringList{"set", base, path("damaged.jpg")}
            << "找茬图片 " + path("damaged.jpg") + " 无法打开,它可能不是JPG图片或者已经损坏";
        // Refused pictures are named with the reason the game and the maker window give.
        QTest::newRow("base too large")
            << QStringList{"set", path("bomb.jpg"), altered}
            << "原始图片 " + path("bomb.jpg") +
                   " 无法打开,它太大(40000×40000 像素;渐进式 JPG 图片最多 4000 万像素)";
        QTest::newRow("altered cut short") << QStringList{"set", base, path("cut.jpg")}
                                           << "找茬图片 " + path("cut.jpg") + " 无法打开,它不完整";
        QTest::newRow("sizes differ")
            << QStringList{"set", base, path("wide.jpg")} << "大小必须一样";
        QTest::newRow("one argument") << QStringList{"set"} << "需要三个参数";
        QTest::newRow("plain photo")
            << QStringList{"set", path("wall.jpg")}
            << "这张照片内容太少，无法公平地制作找茬图，请换一张内容丰富的照片。";
        QTest::newRow("plain photo, hard")
            << QStringList{"--level", "困难", "set", path("wall.jpg")} << "这张照片内容太少";
        QTest::newRow("photo missing") << QStringList{"set", path("gone.jpg")} << "找不到照片";
        QTest::newRow("photo unreadable")
            << QStringList{"set", path("damaged.jpg")} << "照片无法打开";
        QTest::newRow("unknown level")
            << QStringList{"--level", "极难", "set", path("rich.jpg")} << "--level";
        QTest::newRow("seed not a number")
            << QStringList{"--seed", "-1", "set", path("rich.jpg")} << "--seed";
        QTest::newRow("level with a pair")
            << QStringList{"--level", "简单", "set", base, altered} << "只用于一张照片";
        QTest::newRow("unknown option") << QStringList{"--fast", "set", base, altered} << "fast";
    }
    void refuses() {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        QTemporaryDir store;
        const Run r = run(QStringList{QStringLiteral("--store"), store.path()} + args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QVERIFY2(r.err.startsWith(QStringLiteral("kelvadore-make: ")), qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(r.err.endsWith(u'\n'));
        QCOMPARE(r.out, QString());
        QCOMPARE(kvtest::filesIn(store.path()), QStringList());
    }

    // A store that can't be a folder: the save fails as a whole, in one line.
    void storeCannotBeWritten() {
        const Run r = run({QStringLiteral("--store"), path("a-file"), QStringLiteral("set"),
                           path("base.jpg"), path("altered.jpg")});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY2(r.err.contains(QDir::toNativeSeparators(path("a-file"))), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QCOMPARE(kvtest::readAll(path("a-file")), QByteArray("a file, not a folder"));
    }

  private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

KV_TEST_MAIN(TestMakeCommand)
#include "tst_makecommand.moc"
