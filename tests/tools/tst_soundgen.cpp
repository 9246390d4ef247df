// The sound synthesiser: well-formed WAVE files that QSoundEffect can play, sounds that
// start and end in silence and never clip, and the same bytes on every run.

#include "synth.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace kv::soundgen;

// Lets the test rows carry Cue values through addColumn and QFETCH. The macro has to stand outside
// every namespace, which is why the type is written with its full name.
Q_DECLARE_METATYPE(kv::soundgen::Cue)

namespace {
// Works at any offset and on any byte order of the host. Nothing checks the bounds, so wavHeader()
// compares the file size before it reads fields.
quint32 le32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 le16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
// Samples follow a 44-byte header at two bytes each, so sample 3 starts at byte 50.
qint16 sampleAt(const QByteArray& wav, int i) {
    return qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i);
}
} // namespace

class TestSoundGen : public QObject {
    Q_OBJECT
  private slots:
    // Seven samples make 14 bytes of data and a file of 58 bytes. The RIFF size leaves out the
    // first 8 bytes and is 50; the byte rate is 22050 samples of 2 bytes, 44100.
    void wavHeader() {
        const QByteArray wav = wavFile({0.f, 0.5f, -0.5f, 1.f, -1.f, 2.f, -3.f}, 22050);
        QCOMPARE(wav.size(), 44 + 7 * 2);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(le32(wav, 4), quint32(wav.size() - 8));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(le32(wav, 16), 16u);    // format chunk size
        QCOMPARE(le16(wav, 20), 1);      // PCM
        QCOMPARE(le16(wav, 22), 1);      // mono
        QCOMPARE(le32(wav, 24), 22050u); // sample rate
        QCOMPARE(le32(wav, 28), 44100u); // byte rate
        QCOMPARE(le16(wav, 32), 2);      // block align
        QCOMPARE(le16(wav, 34), 16);     // bits
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(le32(wav, 40), 14u);
        // Out-of-range samples are clamped, not wrapped round.
        const QList<qint16> expected{0, 16384, -16384, 32767, -32767, 32767, -32767};
        // Full scale is 32767 on both sides, so -1 becomes -32767 and not -32768. Half of it,
        // 16383.5, is rounded away from zero to 16384 or -16384.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(sampleAt(wav, i), expected[i]);
    }

    void cues_data() {
        QTest::addColumn<Cue>("cue");
        QTest::addColumn<double>("minSeconds");
        QTest::addColumn<double>("maxSeconds");
        QTest::newRow("hit") << Cue::Hit << 0.1 << 0.4;
        QTest::newRow("miss") << Cue::Miss << 0.1 << 0.4;
        QTest::newRow("win") << Cue::Win << 0.6 << 1.5;
        QTest::newRow("time up") << Cue::TimeUp << 0.6 << 1.5;
    }
    void cues() {
        QFETCH(Cue, cue);
        QFETCH(double, minSeconds);
        QFETCH(double, maxSeconds);
        const std::vector<float> samples = synthesise(cue);
        // An empty result gives 0 seconds and fails the minimum below, so front() and back()
        // further down have a sample to read.
        const double seconds = double(samples.size()) / kSampleRate;
        QVERIFY2(seconds >= minSeconds && seconds <= maxSeconds,
                 qPrintable(QString::number(seconds)));
        float peak = 0;
        for (float s : samples)
            peak = std::max(peak, std::abs(s));
        // The lower bound rules out a sound too faint to hear. The upper one is strict, so no
        // sample reaches the level at which wavFile() starts to clamp.
        QVERIFY(peak > 0.3f && peak < 1.0f);
        // No click at either end.
        QVERIFY(std::abs(samples.front()) < 0.01f);
        QVERIFY(std::abs(samples.back()) < 0.01f);
        // Synthesised a second time and compared sample by sample with no tolerance, so any
        // randomness or state carried over between calls would fail.
        QCOMPARE(synthesise(cue), samples);
    }

    void cuesDiffer() {
        for (Cue a : allCues())
            for (Cue b : allCues())
                if (a != b)
                    QVERIFY(synthesise(a) != synthesise(b));
    }

    void writesOneFilePerCue() {
        QTemporaryDir dir;
        // Neither "new" nor "sounds" exists yet, so writeCues() has to create both levels.
        const QString folder = dir.filePath(QStringLiteral("new/sounds"));
        QString error;
        QVERIFY2(writeCues(folder, &error), qPrintable(error));
        QStringList names;
        for (Cue cue : allCues()) {
            names << cueFileName(cue);
            QFile f(QDir(folder).filePath(cueFileName(cue)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The expected bytes are built by calling the synthesiser again, which relies on the
            // repeatability that cues() checks.
            QCOMPARE(f.readAll(), wavFile(synthesise(cue)));
        }
        names.sort();
        // Comparing the whole listing also catches a file too many. The names are sorted to match
        // QDir::Name.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), names);
    }

    void unwritableFolderIsAnError() {
        QTemporaryDir dir;
        // An ordinary file takes the place of the parent folder. No folder can be made beneath it,
        // so the failure does not depend on permissions.
        const QString blocker = dir.filePath(QStringLiteral("file"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QString error;
        QVERIFY(!writeCues(blocker + QStringLiteral("/sounds"), &error));
        QVERIFY(!error.isEmpty());
    }
};

KV_TEST_GUILESS_MAIN(TestSoundGen)
#include "tst_soundgen.moc"
