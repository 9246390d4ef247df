/*
 * Checks how INI-style profiles are read, changed and refused. The tests put known bytes into a
 * file in a temporary folder, run the profile functions on it, then compare the answer or the
 * whole file byte for byte. Slots ending in _data fill a table, and Qt Test runs the slot of the
 * same base name once per row. The writing tests lean on the reading ones: what was stored is read
 * back through the same reader, so a reading fault can show up in both.
 */
#include "store/profile.h"
#include "testfiles.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace kv;

namespace {

// A missing file reads as a text no profile holds.
QByteArray readAll(const QString& path) {
    return kvtest::readAll(path, "<missing>");
}

} // namespace

// Qt Test runs the slots on one object, so dir_ and the files in it last from slot to slot until
// the object is destroyed. Tests therefore use file names of their own, and a new test must not
// count on a name being free.
class TestProfile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Joins folder and name without creating anything, so it also serves for files that must be
    // missing.
    QString path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    // A row holds a file's bytes, a lookup and the expected answer. Many rows give 10 as default
    // and store 12 in the file, so the answer shows which of the two it came from.
    void read_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("defaultValue");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray region = "1815,2130,900,735";
        QTest::newRow("CRLF") << QByteArray("[bmp]\r\n0=" + region + "\r\nnum=12\r\n")
                              << QByteArray("bmp") << QByteArray("0") << QByteArray("") << region;
        QTest::newRow("LF") << QByteArray("[bmp]\nnum=12\n0=1,2,3,4\n") << QByteArray("bmp")
                            << QByteArray("num") << QByteArray("10") << QByteArray("12");
        // A lone carriage return ends a line too. Otherwise the whole file would be a single line
        // and the key 0 would not be found.
        QTest::newRow("CR") << QByteArray("[bmp]\rnum=12\r0=1,2,3,4\r") << QByteArray("bmp")
                            << QByteArray("0") << QByteArray("") << QByteArray("1,2,3,4");
        // The last line counts even though nothing ends it.
        QTest::newRow("no final newline")
            << QByteArray("[bmp]\r\nnum=12") << QByteArray("bmp") << QByteArray("num")
            << QByteArray("10") << QByteArray("12");
        QTest::newRow("missing key gives default")
            << QByteArray("[bmp]\r\n0=1,2,3,4\r\n") << QByteArray("bmp") << QByteArray("num")
            << QByteArray("10") << QByteArray("10");
        QTest::newRow("missing section gives default")
            << QByteArray("[other]\r\nnum=12\r\n") << QByteArray("bmp") << QByteArray("num")
            << QByteArray("10") << QByteArray("10");
        QTest::newRow("section and key ignore case")
            << QByteArray("[BMP]\r\nNUM=12\r\n") << QByteArray("bmp") << QByteArray("Num")
            << QByteArray("10") << QByteArray("12");
        // Spaces and tabs go from around the header, from inside its brackets and from around key
        // and value.
        QTest::newRow("blanks around key and value")
            << QByteArray("  [ bmp ]  \r\n \t num \t=  12 \t\r\n") << QByteArray("bmp")
            << QByteArray("num") << QByteArray("10") << QByteArray("12");
        // A key that is present with nothing after the equals sign differs from a missing key: the
        // answer is empty, not the default 10.
        QTest::newRow("empty value is a value")
            << QByteArray("[bmp]\r\nnum=\r\n") << QByteArray("bmp") << QByteArray("num")
            << QByteArray("10") << QByteArray("");
        QTest::newRow("key without equals sign gives default")
            << QByteArray("[bmp]\r\nnum\r\n") << QByteArray("bmp") << QByteArray("num")
            << QByteArray("10") << QByteArray("10");
        // The first equals sign splits the line, so k=a=b is key k with value a=b.
        QTest::newRow("value keeps later equals signs")
            << QByteArray("[bmp]\r\nk=a=b\r\n") << QByteArray("bmp") << QByteArray("k")
            << QByteArray("") << QByteArray("a=b");
        // The quotes come off after the outer blanks are trimmed, so quoting is how blanks at the
        // ends of a value survive.
        QTest::newRow("double quotes stripped")
            << QByteArray("[bmp]\r\nk=\" a b \"\r\n") << QByteArray("bmp") << QByteArray("k")
            << QByteArray("") << QByteArray(" a b ");
        QTest::newRow("single quotes stripped")
            << QByteArray("[bmp]\r\nk='x'\r\n") << QByteArray("bmp") << QByteArray("k")
            << QByteArray("") << QByteArray("x");
        // Quotes are stripped as a pair of the same character; a double quote closed by a single
        // one is plain text.
        QTest::newRow("unmatched quote kept")
            << QByteArray("[bmp]\r\nk=\"x'\r\n") << QByteArray("bmp") << QByteArray("k")
            << QByteArray("") << QByteArray("\"x'");
        QTest::newRow("comment never matches")
            << QByteArray("[bmp]\r\n;num=5\r\n") << QByteArray("bmp") << QByteArray("num")
            << QByteArray("10") << QByteArray("10");
        QTest::newRow("first duplicate key wins")
            << QByteArray("[bmp]\r\nnum=12\r\nnum=13\r\n") << QByteArray("bmp") << QByteArray("num")
            << QByteArray("10") << QByteArray("12");
        // The second header ends the search although it has the same name. The num=12 below it is
        // not seen and the default 10 comes back.
        QTest::newRow("only the first section of a name counts")
            << QByteArray("[bmp]\r\n0=1,1,1,1\r\n[bmp]\r\nnum=12\r\n") << QByteArray("bmp")
            << QByteArray("num") << QByteArray("10") << QByteArray("10");
        // One num stands before any header and one under [x], while [bmp] itself is empty. Neither
        // may leak into the lookup.
        QTest::newRow("key of another section not found")
            << QByteArray("num=12\r\n[x]\r\nnum=13\r\n[bmp]\r\n") << QByteArray("bmp")
            << QByteArray("num") << QByteArray("10") << QByteArray("10");
        // Without its closing bracket the line opens no section, so num=12 belongs to none.
        QTest::newRow("header without bracket is not a section")
            << QByteArray("[bmp\r\nnum=12\r\n") << QByteArray("bmp") << QByteArray("num")
            << QByteArray("10") << QByteArray("10");
        // The counterpart of the row before: such a line doesn't close the open section either, so
        // num=12 still belongs to [bmp].
        QTest::newRow("header without bracket stays in the section before")
            << QByteArray("[bmp]\r\n[other\r\nnum=12\r\n") << QByteArray("bmp") << QByteArray("num")
            << QByteArray("10") << QByteArray("12");
        QTest::newRow("empty file") << QByteArray() << QByteArray("bmp") << QByteArray("num")
                                    << QByteArray("10") << QByteArray("10");
        // The value is handled as bytes and not decoded, so text that isn't UTF-8 comes back
        // unchanged.
        QTest::newRow("code page 936 bytes pass through")
            << QByteArray("[bmp]\r\nname=\xc4\xe3\xba\xc3\r\n") << QByteArray("bmp")
            << QByteArray("name") << QByteArray("") << QByteArray("\xc4\xe3\xba\xc3");
        QTest::newRow("value cut to 299 bytes")
            << QByteArray("[bmp]\r\nk=" + QByteArray(400, 'x') + "\r\n") << QByteArray("bmp")
            << QByteArray("k") << QByteArray("") << QByteArray(299, 'x');
        // The limit covers the answer wherever it comes from, so a default of 300 bytes loses its
        // last one.
        QTest::newRow("default cut to 299 bytes")
            << QByteArray("[bmp]\r\n") << QByteArray("bmp") << QByteArray("k")
            << QByteArray(300, 'd') << QByteArray(299, 'd');
        // The line is longer than one 64 KB read and has no line end, yet its first 299 value
        // bytes must come out right.
        QTest::newRow("100 KB line")
            << QByteArray("[bmp]\r\nk=" + QByteArray(100 * 1024, 'y')) << QByteArray("bmp")
            << QByteArray("k") << QByteArray("") << QByteArray(299, 'y');
        // The length is passed because a QByteArray made from a bare pointer would stop at the
        // NUL. The 19 bytes are 7 for the header line, 6 for num=12, the NUL, 4 for junk and the
        // carriage return.
        QTest::newRow("NUL ends a line")
            << QByteArray("[bmp]\r\nnum=12\0junk\r\n", 19) << QByteArray("bmp") << QByteArray("num")
            << QByteArray("10") << QByteArray("12");
        // If the mark stayed in front of the bracket, the first line would not be taken as a
        // header and the section would be lost.
        QTest::newRow("UTF-8 byte order mark skipped")
            << QByteArray("\xEF\xBB\xBF[bmp]\r\nnum=12\r\n") << QByteArray("bmp")
            << QByteArray("num") << QByteArray("10") << QByteArray("12");
        // Further down, the same three bytes are part of the key, which then no longer equals num.
        QTest::newRow("byte order mark only at the start")
            << QByteArray("[bmp]\r\n\xEF\xBB\xBFnum=12\r\n") << QByteArray("bmp")
            << QByteArray("num") << QByteArray("10") << QByteArray("10");
        // Read in chunks of 64 KB: a line split across two of them reads whole.
        QTest::newRow("key split between reads")
            << QByteArray("[bmp]\r\n;" + QByteArray(65524, 'x') + "\r\nnum=12\r\n")
            << QByteArray("bmp") << QByteArray("num") << QByteArray("10") << QByteArray("12");
        // The whole file is 10 bytes, so the mark must also be recognised when the first read
        // brings in very little.
        QTest::newRow("byte order mark and a short file")
            << QByteArray("\xEF\xBB\xBF[b]\nk=1") << QByteArray("b") << QByteArray("k")
            << QByteArray("") << QByteArray("1");
        QByteArray binary;
        // 131 is odd, so 256 steps in a row give each byte value once, and 4096 steps go round 16
        // times. The data thus holds NULs, line ends, brackets and equals signs, and is the same
        // on each run.
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 131 + 7) % 256));
        QTest::newRow("binary file gives default")
            << binary << QByteArray("bmp") << QByteArray("num") << QByteArray("10")
            << QByteArray("10");
    }
    // The rows share one file name, so the file is written anew before the lookup.
    void read() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, defaultValue);
        QFETCH(QByteArray, expected);
        const QString file = path(QStringLiteral("read.dat"));
        QVERIFY(kvtest::writeAll(file, content));
        QCOMPARE(readProfileBytes(section, key, defaultValue, file), expected);
    }

    // A profile beyond kProfileMaxBytes is refused whole, whatever it starts with; one at
    // the limit reads.
    void tooLargeProfileRefused() {
        // The 15 bytes of real content are padded with line feeds. Those are blank lines, so the
        // size changes while the meaning stays the same.
        const QByteArray set = "[bmp]\r\nnum=12\r\n";
        const QString file = path(QStringLiteral("huge.dat"));
        // Padding by the limit less the content's own size makes the file exactly kProfileMaxBytes
        // long.
        QVERIFY(kvtest::writeAll(file, set + QByteArray(kProfileMaxBytes - set.size(), '\n')));
        QCOMPARE(ProfileSection::read("bmp", file).status(), ProfileStatus::Read);
        QCOMPARE(readProfileBytes("bmp", "num", "10", file), QByteArray("12"));

        // One line feed more puts the file one byte over the limit.
        QVERIFY(kvtest::writeAll(file, set + QByteArray(kProfileMaxBytes - set.size() + 1, '\n')));
        const ProfileSection tooLarge = ProfileSection::read("bmp", file);
        QCOMPARE(tooLarge.status(), ProfileStatus::TooLarge);
        QVERIFY(!tooLarge.fileRead());
        // A refused section still answers lookups, with the default. The 12 at the start of the
        // file must not come through.
        QCOMPARE(tooLarge.value("num", "10"), QByteArray("10"));
        // Nor is it rewritten.
        QVERIFY(!writeProfileBytes("bmp", "num", "10", file));
        // The size is still one over the limit, so the failed write neither cut the file nor
        // replaced it.
        QCOMPARE(QFileInfo(file).size(), kProfileMaxBytes + 1);
    }

    void readMissingFileGivesDefault() {
        // QCOMPARE treats a null and an empty QString as equal, so this accepts either for an
        // empty default.
        QCOMPARE(ReadProfileValue("bmp", "3", "", path("nothing.dat")), QString());
        QCOMPARE(ReadProfileValue("bmp", "num", "10", path("nothing.dat")), QStringLiteral("10"));
        // A folder is no profile either.
        QCOMPARE(ReadProfileValue("bmp", "num", "10", dir_.path()), QStringLiteral("10"));
    }

    // Reading a pipe or a device would block or never end: they read as missing files.
    void specialFilesGiveDefault() {
        const QString pipe = path(QStringLiteral("pipe.dat"));
        // The pipe has to exist for the test to mean anything: a missing file would give the same
        // default.
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QCOMPARE(readProfileBytes("bmp", "num", "10", pipe), QByteArray("10"));
        QVERIFY(!ProfileSection::read("bmp", pipe).fileRead());
        const QString zero = path(QStringLiteral("zero.dat"));
        // The name is a link to the device, so the kind of file must be judged by what the link
        // leads to.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        QCOMPARE(readProfileBytes("bmp", "num", "10", zero), QByteArray("10"));
    }

    // The section is bmp in all rows and so has no column. The column after holds the whole
    // expected file, which also pins down the bytes that should not change.
    void write_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("section added to an empty file")
            << QByteArray() << QByteArray("num") << QByteArray("10")
            << QByteArray("[bmp]\r\nnum=10\r\n");
        // The lines before and after the key keep their order; the new value is not moved to the
        // end.
        QTest::newRow("value replaced in place")
            << QByteArray("[bmp]\r\n0=1,2,3,4\r\nnum=12\r\n1=5,6,7,8\r\n") << QByteArray("num")
            << QByteArray("10") << QByteArray("[bmp]\r\n0=1,2,3,4\r\nnum=10\r\n1=5,6,7,8\r\n");
        // The new key goes below the section's last entry and above the blank line, so the gap
        // before [c] stays where it was.
        QTest::newRow("key added at the end of its section")
            << QByteArray("[a]\r\nx=1\r\n\r\n[bmp]\r\n0=1,2,3,4\r\n\r\n[c]\r\ny=2\r\n")
            << QByteArray("1") << QByteArray("5,6,7,8")
            << QByteArray(
                   "[a]\r\nx=1\r\n\r\n[bmp]\r\n0=1,2,3,4\r\n1=5,6,7,8\r\n\r\n[c]\r\ny=2\r\n");
        // The unfinished line x=1 gets its line end first; without it the new header would be
        // glued on as part of that value.
        QTest::newRow("section added after others")
            << QByteArray("[a]\r\nx=1") << QByteArray("num") << QByteArray("10")
            << QByteArray("[a]\r\nx=1\r\n[bmp]\r\nnum=10\r\n");
        // Section and key are matched without regard to case, but the spelling in the file stays,
        // not the one passed in.
        QTest::newRow("LF lines rewritten with CRLF, key spelling kept")
            << QByteArray("[BMP]\nNum=12\n") << QByteArray("num") << QByteArray("10")
            << QByteArray("[BMP]\r\nNum=10\r\n");
        // This agrees with the reader, which takes the first duplicate: replacing the other one
        // would leave the old value in force.
        QTest::newRow("only the first duplicate replaced")
            << QByteArray("[bmp]\r\nnum=1\r\nnum=2\r\n") << QByteArray("num") << QByteArray("3")
            << QByteArray("[bmp]\r\nnum=3\r\nnum=2\r\n");
        // If the header behind the mark were missed, a second [bmp] would be added at the end.
        QTest::newRow("byte order mark kept, its section found")
            << QByteArray("\xEF\xBB\xBF[bmp]\r\nnum=12\r\n") << QByteArray("num")
            << QByteArray("10") << QByteArray("\xEF\xBB\xBF[bmp]\r\nnum=10\r\n");
        QTest::newRow("code page 936 bytes kept")
            << QByteArray("[bmp]\r\nname=\xc4\xe3\r\n") << QByteArray("num") << QByteArray("10")
            << QByteArray("[bmp]\r\nname=\xc4\xe3\r\nnum=10\r\n");
    }
    void write() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        const QString file = path(QStringLiteral("write.dat"));
        QVERIFY(kvtest::writeAll(file, before));
        QVERIFY(writeProfileBytes("bmp", key, value, file));
        QCOMPARE(readAll(file), after);
        // The default differs from the values in the table, so a key that can't be found again
        // fails here.
        QCOMPARE(readProfileBytes("bmp", key, "<none>", file), value);
    }

    void writeCreatesFile() {
        const QString file = path(QStringLiteral("new.dat"));
        // The first call has to create both file and section; the second finds them and adds to
        // them.
        QVERIFY(WriteProfileValue("bmp", "0", "1815,2130,900,735", file));
        QVERIFY(WriteProfileValue("bmp", "num", "10", file));
        QCOMPARE(readAll(file), QByteArray("[bmp]\r\n0=1815,2130,900,735\r\nnum=10\r\n"));
    }

    // Several keys in one write give the same file as writing them one by one, and a key
    // that can't be stored writes none of them.
    void batchedWrite() {
        const QByteArray before = "[bmp]\r\n0=9,9,9,9\r\nnum=12\r\n11=1,1,1,1\r\n";
        const QString one = path(QStringLiteral("one.dat")), all = path(QStringLiteral("all.dat"));
        QVERIFY(kvtest::writeAll(one, before));
        QVERIFY(kvtest::writeAll(all, before));
        // Keys 0 and num exist and are replaced, while 1 is new. The 11 in the file shows that
        // keys match whole: 1 must not be taken for it, and is added after it.
        const QList<ProfileEntry> entries{
            {"0", "1815,2130,900,735"}, {"1", "15,30,300,150"}, {"num", "10"}};
        for (const ProfileEntry& e : entries)
            QVERIFY(writeProfileBytes("bmp", e.key, e.value, one));
        QVERIFY(writeProfileValues("bmp", entries, all));
        QCOMPARE(readAll(all), readAll(one));
        // Comparing the two files alone would also pass if both were wrong in the same way, so the
        // text is spelled out.
        QCOMPARE(readAll(all), QByteArray("[bmp]\r\n0=1815,2130,900,735\r\nnum=10\r\n"
                                          "11=1,1,1,1\r\n1=15,30,300,150\r\n"));

        // The good entry comes first. If entries were stored as they are checked, key 2 would
        // already be in the file when the bad one is met.
        QVERIFY(!writeProfileValues("bmp", {{"2", "1,2,3,4"}, {"3", "bad\nvalue"}}, all));
        QCOMPARE(readAll(all), readAll(one));
    }

    // The writer creates a missing file but not the folders above it.
    void writeFailsIntoMissingFolder() {
        const QString file = path(QStringLiteral("no/such/folder/x.dat"));
        QVERIFY(!WriteProfileValue("bmp", "num", "10", file));
        QVERIFY(!QFile::exists(file));
    }

    void writeFailsOnReadOnlyFile() {
        const QString file = path(QStringLiteral("readonly.dat"));
        QVERIFY(kvtest::writeAll(file, "[bmp]\r\nnum=12\r\n"));
        // The folder itself stays writable, so a replacement by renaming would be allowed by the
        // system. The refusal has to come from the file's own permissions.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser));
        QVERIFY(!WriteProfileValue("bmp", "num", "10", file));
        QCOMPARE(readAll(file), QByteArray("[bmp]\r\nnum=12\r\n"));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Stored as they are, these entries would change the structure of the file. The first would
    // add a header [x], and key a=b with value 1 would read back as key a with value b=1.
    void writeRejectsLineBreaks_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("newline in value") << QByteArray("num") << QByteArray("1\r\n[x]");
        QTest::newRow("newline in key") << QByteArray("a\nb") << QByteArray("1");
        QTest::newRow("equals sign in key") << QByteArray("a=b") << QByteArray("1");
        QTest::newRow("empty key") << QByteArray("") << QByteArray("1");
    }
    void writeRejectsLineBreaks() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        const QString file = path(QStringLiteral("inject.dat"));
        QVERIFY(kvtest::writeAll(file, "[bmp]\r\nnum=12\r\n"));
        QVERIFY(!writeProfileBytes("bmp", key, value, file));
        QCOMPARE(readAll(file), QByteArray("[bmp]\r\nnum=12\r\n"));
    }

    // The writer stores only values that read back as they were given.
    void writeRefusesWhatReadsBackDifferent_data() {
        // The refused values are those the reader would alter: it strips a surrounding pair of
        // quotes, trims blanks at the ends and cuts at 299 bytes.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("stored");
        QTest::newRow("in double quotes") << QByteArray("\"abc\"") << false;
        QTest::newRow("in single quotes") << QByteArray("'abc'") << false;
        QTest::newRow("two quotes") << QByteArray("\"\"") << false;
        QTest::newRow("300 bytes") << QByteArray(300, 'x') << false;
        QTest::newRow("leading blank") << QByteArray(" abc") << false;
        QTest::newRow("trailing tab") << QByteArray("abc\t") << false;
        QTest::newRow("299 bytes") << QByteArray(299, 'x') << true;
        // One character can't be both the opening and the closing quote, so it is kept by the
        // reader and may be stored.
        QTest::newRow("one quote") << QByteArray("\"") << true;
        QTest::newRow("unmatched quotes") << QByteArray("\"abc'") << true;
        // The value ends in a quote but starts with a letter, so the reader finds no pair to
        // strip.
        QTest::newRow("quotes inside") << QByteArray("a\"b\"") << true;
        QTest::newRow("inner blanks") << QByteArray("a b") << true;
        QTest::newRow("empty") << QByteArray("") << true;
    }
    void writeRefusesWhatReadsBackDifferent() {
        QFETCH(QByteArray, value);
        QFETCH(bool, stored);
        const QString file = path(QStringLiteral("faithful.dat"));
        const QByteArray before = "[bmp]\r\nnum=12\r\n";
        QVERIFY(kvtest::writeAll(file, before));
        // The check and the writer must agree, so that asking beforehand tells whether the write
        // will be refused for its value.
        QCOMPARE(valueStoresFaithfully(value), stored);
        // The entry in front is fine by itself; when the second is refused, the first must not
        // reach the file either.
        QCOMPARE(writeProfileValues("bmp", {{"0", "1,2,3,4"}, {"k", value}}, file), stored);
        if (stored)
            QCOMPARE(readProfileBytes("bmp", "k", "<none>", file), value);
        else
            QCOMPARE(readAll(file), before);
    }

    // A write that runs out of room part way (as on a full disk) fails and leaves the old
    // file whole, with no temporary file behind.
    void interruptedWriteKeepsOldFile() {
        // Uses a folder of its own, because the listing at the end must not meet the files of
        // other tests.
        QTemporaryDir own;
        const QString file = own.filePath(QStringLiteral("set.dat"));
        const QByteArray old = "[bmp]\r\n0=1815,2130,900,735\r\nnum=10\r\n";
        QVERIFY(kvtest::writeAll(file, old));

        struct rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Writing beyond the file size limit raises SIGXFSZ, which ends the process by default.
        // With the signal ignored, the write call fails with an error instead, much as on a full
        // disk. This must be in place before the write.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Lowers the soft limit and keeps the hard one, so an ordinary process may raise it again
        // afterwards. The old file is 36 bytes and fits in 256; the new content does not.
        small.rlim_cur = 256;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QList<ProfileEntry> big;
        // Twenty values of 200 bytes need over 4000 bytes. Each is below the 299 byte limit, so
        // the failure can't come from the check on values.
        for (int i = 0; i < 20; ++i)
            big.append({"big" + QByteArray::number(i), QByteArray(200, 'z')});
        // The result is kept for later: a failing check here would leave the slot at once, with
        // the low limit and the ignored signal still set for the tests that follow.
        const bool written = writeProfileValues("bmp", big, file);
        // The limit goes back before the signal handler, so the low limit is not in force together
        // with the default action.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!written);
        QCOMPARE(readAll(file), old);
        // Hidden files are listed too, as a leftover temporary file might have a name starting
        // with a dot.
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("set.dat")});
    }
};

KV_TEST_APPLESS_MAIN(TestProfile)
#include "tst_profile.moc"
