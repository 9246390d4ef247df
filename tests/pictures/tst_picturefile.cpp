/*
 * Checks how picture bytes are judged before and during decoding: a JPEG header inspection that
 * gives a verdict and a size, and a decode that fits a picture to a fixed panel or gives a fault.
 * Small generated pictures are cut, padded, or given a false size, and hand-built headers supply
 * scan counts and sizes no real encoder run would need to produce. The header tests call the
 * inspection directly. The refusal tests send the same bytes through a file and through memory and
 * compare fault, details and player-facing reason. The last tests cover every shortened prefix,
 * whole pictures and a missing path.
 */
#include "hostilepictures.h"
#include "pictures/picturefile.h"
#include "pictures/pictureheader.h"
#include "testfiles.h"
#include "testmain.h"
#include "texts/messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace kv;
using namespace kvtest;

// The macro specializes a Qt template in the global namespace, so both lines stay outside the
// anonymous namespace and use qualified names. The test table columns and QFETCH need these types
// registered.
Q_DECLARE_METATYPE(kv::PictureVerdict)
Q_DECLARE_METATYPE(kv::PictureFault)

namespace {

const QSize kPanel(449, 457);

JpegHeader inspect(const QByteArray& bytes) {
    // An empty QByteArray still yields a non-null pointer here, with length 0, so the "empty" row
    // tests the length and not a null pointer.
    return inspectJpeg(reinterpret_cast<const uchar*>(bytes.constData()), size_t(bytes.size()));
}

// Start of image, a one-component frame of `size`, `scans` empty scans and the end.
QByteArray jpegWithScans(int scans, QSize size = QSize(8, 8), bool progressive = false) {
    // C2 marks a progressive frame, C0 a baseline one. The segment length 000B is 11 and counts
    // itself: 2 + 1 for precision + 4 for the size + 1 for the component count + 3 for the one
    // component.
    QByteArray bytes = QByteArray::fromHex(progressive ? "FFD8FFC2000B08" : "FFD8FFC0000B08");
    // JPEG stores height before width, each as 16 bits with the high byte first: 8000 becomes 1F
    // 40. Values above 65535 would lose their upper bits.
    for (int v : {size.height(), size.width()}) {
        bytes += char(v >> 8);
        bytes += char(v & 0xFF);
    }
    bytes += QByteArray::fromHex("01011100");
    for (int i = 0; i < scans; ++i)
        bytes += QByteArray::fromHex("FFDA0008010100003F00");
    return bytes + QByteArray::fromHex("FFD9");
}

// The 54-byte header of an uncompressed 24-bit BMP of `size`, without its pixels.
QByteArray bmpHeader(QSize size) {
    QByteArray bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Writes through a byte pointer, so unaligned offsets such as 2 and 18 are fine. BMP fields
    // are little-endian on any host.
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, bytes.data() + at); };
    // For 8×8 this is 54 + 192 = 246. The unsigned factor makes the whole product unsigned.
    put32(2, 54 + 3u * size.width() * size.height());
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(size.width()));
    put32(22, quint32(size.height()));
    qToLittleEndian(quint16(1), bytes.data() + 26);
    qToLittleEndian(quint16(24), bytes.data() + 28);
    return bytes;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to build its rows. The two fixtures are made once with the object, and left() and mid()
// copy from them, so no row changes what another sees.
class TestPictureFile : public QObject {
    Q_OBJECT
    QByteArray baseline_ = jpegBytes(QSize(64, 48));
    QByteArray progressive_ = jpegBytes(QSize(64, 48), true);

  private slots:
    void headerCheck_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureVerdict>("verdict");
        QTest::addColumn<QSize>("size");
        const qsizetype n = baseline_.size();
        QTest::newRow("baseline") << baseline_ << PictureVerdict::Ok << QSize(64, 48);
        QTest::newRow("progressive") << progressive_ << PictureVerdict::Ok << QSize(64, 48);
        QTest::newRow("bytes after the end marker")
            << baseline_ + QByteArray(100, '\xFF') << PictureVerdict::Ok << QSize(64, 48);
        // The cut comes before any frame size is known, hence the invalid QSize(). The later cuts
        // keep the frame header and still report 64×48.
        QTest::newRow("cut before the frame header")
            << baseline_.left(20) << PictureVerdict::Truncated << QSize();
        QTest::newRow("cut in the coded data")
            << baseline_.left(n - 30) << PictureVerdict::Truncated << QSize(64, 48);
        QTest::newRow("end marker missing")
            << baseline_.left(n - 2) << PictureVerdict::Truncated << QSize(64, 48);
        QTest::newRow("half of the end marker")
            << baseline_.left(n - 1) << PictureVerdict::Truncated << QSize(64, 48);
        QTest::newRow("progressive cut after its first scans")
            << progressive_.left(progressive_.size() * 2 / 3) << PictureVerdict::Truncated
            << QSize(64, 48);
        QTest::newRow("progressive bomb")
            << progressiveBomb() << PictureVerdict::TooLarge << QSize(40000, 40000);
        // Exactly 120,000,000 pixels pass; one more column gives 120,012,000 and is refused. Only
        // the claimed size changes, so the verdict comes from the header and not from decoded
        // pixels.
        QTest::newRow("baseline at the limit") << withClaimedSize(baseline_, QSize(10000, 12000))
                                               << PictureVerdict::Ok << QSize(10000, 12000);
        QTest::newRow("baseline above the limit")
            << withClaimedSize(baseline_, QSize(10001, 12000)) << PictureVerdict::TooLarge
            << QSize(10001, 12000);
        // Progressive pictures have a lower limit: 8000×5000 is 40,000,000 pixels, and one more
        // row is too much.
        QTest::newRow("progressive at the limit")
            << withClaimedSize(progressive_, QSize(8000, 5000)) << PictureVerdict::Ok
            << QSize(8000, 5000);
        QTest::newRow("progressive above the limit")
            << withClaimedSize(progressive_, QSize(8000, 5001)) << PictureVerdict::TooLarge
            << QSize(8000, 5001);
        // The size is still reported for a damaged header; QSize(0, 48) counts as valid in Qt, so
        // it is compared.
        QTest::newRow("zero width")
            << withClaimedSize(baseline_, QSize(0, 48)) << PictureVerdict::Damaged << QSize(0, 48);
        // At 8×8 pixels the total work is tiny, so this pair of rows pins the limit on the scan
        // count itself.
        QTest::newRow("hundred scans") << jpegWithScans(100) << PictureVerdict::Ok << QSize(8, 8);
        QTest::newRow("hundred and one scans")
            << jpegWithScans(101) << PictureVerdict::TooComplex << QSize(8, 8);
        // A baseline file with more than one scan falls under the 40-million-pixel limit of
        // progressive files, not the 120 million of single-scan ones.
        QTest::newRow("two scans at the buffered limit")
            << jpegWithScans(2, QSize(8000, 5000)) << PictureVerdict::Ok << QSize(8000, 5000);
        QTest::newRow("two scans above the buffered limit")
            << jpegWithScans(2, QSize(8000, 5001)) << PictureVerdict::TooLarge << QSize(8000, 5001);
        // Scans times pixels is bounded too: 12 × 40 million = 480 million passes, while 13 × 40
        // million = 520 million is TooComplex, far below a hundred scans.
        QTest::newRow("twelve scans of the largest progressive")
            << jpegWithScans(12, QSize(8000, 5000), true) << PictureVerdict::Ok
            << QSize(8000, 5000);
        QTest::newRow("thirteen scans of the largest progressive")
            << jpegWithScans(13, QSize(8000, 5000), true) << PictureVerdict::TooComplex
            << QSize(8000, 5000);
        QTest::newRow("no scan") << jpegWithScans(0) << PictureVerdict::Damaged << QSize(8, 8);
        QTest::newRow("junk where a marker belongs")
            << baseline_.left(2) + "junk" + baseline_.mid(2) << PictureVerdict::Damaged << QSize();
        QTest::newRow("a BMP") << bmpHeader(QSize(8, 8)) << PictureVerdict::NotJpeg << QSize();
        QTest::newRow("empty") << QByteArray() << PictureVerdict::NotJpeg << QSize();
    }
    void headerCheck() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureVerdict, verdict);
        QFETCH(QSize, size);
        // Stops a fixture that failed to encode from being tested as if it were a real picture;
        // only the NotJpeg row may be empty.
        QVERIFY(!bytes.isEmpty() || verdict == PictureVerdict::NotJpeg);
        const JpegHeader header = inspect(bytes);
        QCOMPARE(header.verdict, verdict);
        // QSize() is -1×-1 and invalid, which marks rows where no size is expected.
        if (size.isValid())
            QCOMPARE(QSize(header.width, header.height), size);
    }

    void progressiveBombIsSmall() {
        // The fixture is the attack: a few hundred bytes claiming 1.6 billion pixels.
        const QByteArray bomb = progressiveBomb();
        QVERIFY(bomb.size() < 1000);
        // The flag must be filled in even though the verdict for these bytes is a refusal.
        QVERIFY(inspect(bomb).progressive);
    }

    void refusedPictures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureFault>("fault");
        QTest::addColumn<QString>("words"); // part of the reason
        QTest::newRow("progressive bomb")
            << progressiveBomb() << PictureFault::TooLarge << QStringLiteral("40000×40000 像素");
        QTest::newRow("baseline too large")
            << withClaimedSize(baseline_, QSize(15000, 9000)) << PictureFault::TooLarge
            << QStringLiteral("15000×9000 像素;JPG 图片最多 12000 万像素");
        QTest::newRow("progressive too large")
            << withClaimedSize(progressive_, QSize(9000, 6000)) << PictureFault::TooLarge
            << QStringLiteral("渐进式 JPG 图片最多 4000 万像素");
        // 25 million pixels are within the progressive limit, so the 40 scans cause the refusal.
        // The player gets the TooLarge fault, with the scan count in the reason.
        QTest::newRow("too many scans for its size")
            << jpegWithScans(40, QSize(5000, 5000), true) << PictureFault::TooLarge
            << QStringLiteral("5000×5000 像素,分 40 次扫描");
        // Only a header is present, so the refusal has to come from the claimed 48 million pixels;
        // a decode attempt would find no pixel data.
        QTest::newRow("BMP too large") << bmpHeader(QSize(8000, 6000)) << PictureFault::TooLarge
                                       << QStringLiteral("8000×6000 像素");
        QTest::newRow("cut JPEG") << baseline_.left(baseline_.size() / 2) << PictureFault::Truncated
                                  << QStringLiteral("不完整");
        QTest::newRow("cut progressive JPEG")
            << progressive_.left(progressive_.size() - 10) << PictureFault::Truncated
            << QStringLiteral("不完整");
        QTest::newRow("text") << QByteArray("not a picture") << PictureFault::Unreadable
                              << QStringLiteral("无法读取");
    }
    void refusedPictures() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureFault, fault);
        QFETCH(QString, words);
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir dir;
        // BMP and text rows get the .jpg name as well, so the expected faults depend on the
        // content and not on the extension.
        const QString path = dir.filePath("picture.jpg");
        QVERIFY(kvtest::writeAll(path, bytes));
        const PictureResult fromFile = decodeForPanel(path, kPanel);
        // QVERIFY leaves the slot when it fails, so failure() below is reached only for a refused
        // picture.
        QVERIFY(!fromFile);
        QCOMPARE(fromFile.code(), fault);
        QCOMPARE(fromFile.failure().subject, path);
        const QString why = pictureFaultReason(fromFile.failure());
        QVERIFY2(why.contains(words), qPrintable(why));
        // The same from memory.
        const PictureResult fromMemory = decodeForPanel(QByteArrayView(bytes), kPanel);
        QVERIFY(!fromMemory);
        QCOMPARE(fromMemory.code(), fault);
        // Subjects are not compared, since bytes in memory have no path; the details must match so
        // both routes give the same reason.
        QCOMPARE(fromMemory.failure().details, fromFile.failure().details);
    }

    void noCutOfAJpegIsAccepted() {
        for (const QByteArray& whole : {baseline_, progressive_}) {
            // Without this check a decoder that refused everything would pass the loop below.
            QVERIFY(decodeForPanel(QByteArrayView(whole), kPanel));
            for (qsizetype n = 0; n < whole.size(); ++n) {
                // The view points into a temporary that lives until the end of this condition, so
                // the bytes must not be used after it. The loop stops one byte short of the whole
                // picture.
                if (decodeForPanel(QByteArrayView(whole.left(n)), kPanel))
                    QFAIL(qPrintable(QStringLiteral("accepted the first %1 of %2 bytes")
                                         .arg(n)
                                         .arg(whole.size())));
            }
        }
    }

    void decodesWholePicturesToThePanel() {
        // A 2×2 BMP row is 6 bytes padded to 8, so two rows need the 16 bytes added here. All
        // three pictures must come out at exactly the panel size, whatever their own proportions.
        for (const QByteArray& whole :
             {baseline_, progressive_, bmpHeader(QSize(2, 2)) + QByteArray(16, '\x40')}) {
            const auto picture = decodeForPanel(QByteArrayView(whole), kPanel);
            QVERIFY(picture);
            QCOMPARE(picture->image.size(), kPanel);
        }
    }

    void missingFile() {
        // QStringLiteral selects the path overload; a plain char literal could also convert to
        // QByteArrayView.
        const PictureResult missing = decodeForPanel(QStringLiteral("/nonexistent/x.jpg"), kPanel);
        QVERIFY(!missing);
        QCOMPARE(missing.code(), PictureFault::Missing);
    }
};

KV_TEST_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
