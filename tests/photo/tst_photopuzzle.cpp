// Puzzles painted into photos: at every level, on made-up rich photos and on real
// photographs, the pictures as the set's JPEG files hold them are fair as a player sees them
// on the panel (every box holds a plain change, nothing else changed, the boxes apart and
// pressable, the finder sees exactly the boxes); the same photo, level and seed give the
// same bytes; plain pictures and broken files are refused.

#include "photo/look.h"
#include "photo/photopuzzle.h"
#include "plugins/finder/finder.h"
#include "store/canvas.h"
#include "texts/messages.h"

#include "richphotos.h"
#include "testfiles.h"
#include "testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>

using kv::PhotoProblem;
using kv::RegionTwips;
using kv::scenes::Level;

Q_DECLARE_METATYPE(kv::scenes::Level)

namespace {

const QString kRealPhotos = QStringLiteral(KV_REAL_PHOTOS_DIR);
// Rich real photos among the system's wallpapers, with the Debian package that installs each:
// a nuthatch on bark, half the picture the trunk and half a blurred background.
const QString kWallpapers = QStringLiteral(KV_WALLPAPERS_DIR);
// The trunk is out of focus but for a few ridges beside the bird: the photo's things in focus
// are too few for any level, and it is refused at every one (its blurred bark, changed, shows
// slate blots and smudges).
const std::pair<const char*, const char*> kRealWallpapers[] = {
    {"Kleiber_by_Lukas_Baubkus.jpg", "lomiri-wallpapers-20.04"},
};
const QString kBark = QStringLiteral("Kleiber_by_Lukas_Baubkus.jpg");

// Whether the painter refuses the real photo named `photo` as one with too little in it, at
// every level and from each seed the tests paint from (7 and 21). The bark; the fruit, a close-up
// of a few halved fruits: at the two levels of larger changes it reaches their fewest only with
// several copies of pith and peel laid on other fruit, and at 困难 its fifth kind came only from
// a dark patch of flesh turned lighter, barely apart from the flesh around it (a stain), or from
// seed 21 a duplicate of pith hanging far over the fruit it covers. The facade: its large things
// are panels and balconies of the facade itself, which resized or mirrored come loose from it; at
// 普通 its fewest changes came only with a panel grown over the panel beside it (and planters
// grown into smears); at 困难 from seed 7 with panels, frames and planters grown past their rims
// over the facade around them, and from seed 21 only with a stretch of a balcony's slab turned
// darker alone (a stain), beside windows mirrored into two pieces and brick smeared by its
// fills. The squirrel's head before blurred leaves: its fewest changes come only with its eye
// copied onto a leaf and a whisker laid over its other eye.
bool refused(const QString& photo) {
    return photo == kBark || photo == QStringLiteral("squirrel_cls.jpg") ||
           photo == QStringLiteral("fruits.jpg") || photo == QStringLiteral("building.jpg");
}

// How many of `puzzle`'s changes are of `kind`.
long changesOf(const kv::PhotoPuzzle& puzzle, kv::PhotoChange kind) {
    return long(std::count(puzzle.changes.begin(), puzzle.changes.end(), kind));
}

QRect boxPixels(const RegionTwips& box) {
    return QRect(qRound(box.left / kv::kTwipsPerPixel), qRound(box.top / kv::kTwipsPerPixel),
                 qRound(box.width / kv::kTwipsPerPixel), qRound(box.height / kv::kTwipsPerPixel));
}

int channelChange(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The fairness of a pair as a player sees it, worked out here from the pictures alone.
// Empty when fair, otherwise what is wrong.
QString unfairness(const QImage& base, const QImage& altered,
                   const std::vector<RegionTwips>& boxes) {
    if (base.size() != altered.size())
        return QStringLiteral("the pictures differ in size");
    const QSize panel = kv::canvasSizePx();
    const QImage a = base.scaled(panel, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    const QImage b = altered.scaled(panel, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    const QRect pressable(QPoint(0, 0), kv::pressableSizePx());
    std::vector<QRect> rects;
    for (const RegionTwips& box : boxes) {
        const QRect r = boxPixels(box);
        if (!pressable.contains(r))
            return QStringLiteral("box %1,%2 %3x%4 is not pressable")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height());
        for (const QRect& other : rects)
            if (other.adjusted(-1, -1, 1, 1).intersects(r))
                return QStringLiteral("boxes at %1,%2 and %3,%4 touch")
                    .arg(other.x())
                    .arg(other.y())
                    .arg(r.x())
                    .arg(r.y());
        rects.push_back(r);
        int plain = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                plain += channelChange(a.pixel(x, y), b.pixel(x, y)) > 40;
        if (plain < 30)
            return QStringLiteral("box at %1,%2 has only %3 plainly changed pixels")
                .arg(r.x())
                .arg(r.y())
                .arg(plain);
    }
    // Outside the boxes only recompression noise: the change averaged over 3 x 3 pixels.
    for (int y = 1; y + 1 < panel.height(); ++y)
        for (int x = 1; x + 1 < panel.width(); ++x) {
            bool inside = false;
            for (const QRect& r : rects)
                inside = inside || r.contains(x, y);
            if (inside)
                continue;
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += channelChange(a.pixel(x + dx, y + dy), b.pixel(x + dx, y + dy));
            if (sum / 9 > 16)
                return QStringLiteral("changed outside the boxes at %1,%2 by %3")
                    .arg(x)
                    .arg(y)
                    .arg(sum / 9);
        }
    // The program's own finder sees each box once and nothing else.
    const QSize working = kv::workingSize();
    const std::vector<RegionTwips> found = kv::findDifferences(
        base.scaled(working, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
        altered.scaled(working, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    std::vector<int> seen(rects.size(), 0);
    for (const RegionTwips& f : found) {
        const QRect r = boxPixels(f);
        int over = 0;
        for (size_t i = 0; i < rects.size(); ++i)
            if (rects[i].intersects(r)) {
                ++over;
                ++seen[i];
            }
        if (over != 1)
            return QStringLiteral("the finder's box at %1,%2 lies over %3 boxes")
                .arg(r.x())
                .arg(r.y())
                .arg(over);
    }
    for (size_t i = 0; i < rects.size(); ++i)
        if (seen[i] != 1)
            return QStringLiteral("the finder sees the box at %1,%2 %3 times")
                .arg(rects[i].x())
                .arg(rects[i].y())
                .arg(seen[i]);
    return {};
}

// The fine detail of a grey picture at (x, y): how far it lies from the mean of its eight
// neighbours.
double detailAt(const QImage& grey, int x, int y) {
    int sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0)
                sum += qGray(grey.pixel(x + dx, y + dy));
    return std::abs(qGray(grey.pixel(x, y)) - sum / 8.0);
}

// Where a thing was taken away from textured ground, the filled place keeps some of the
// ground's grain: a smeared fill (smooth where all around is grainy) shows as a blob. For
// the box, at the base picture's own detail: the typical (median) detail of the altered
// picture where it changed, the outline left out, against that of the base a little way
// around the change. Returns what is wrong, or an empty text.
QString smearIn(const QImage& base, const QImage& altered, const RegionTwips& box) {
    const QRect r = kv::twipsToPicture(QRectF(box.left, box.top, box.width, box.height),
                                       base.size(), kv::PictureEdges::Outward)
                        .toRect()
                        .adjusted(1, 1, -1, -1);
    const auto changedAt = [&](int x, int y) {
        return channelChange(base.pixel(x, y), altered.pixel(x, y)) > 24;
    };
    std::vector<double> inside, around;
    for (int y = r.top() + 4; y <= r.bottom() - 4; ++y)
        for (int x = r.left() + 4; x <= r.right() - 4; ++x) {
            int changedNear = 0;
            for (int dy = -4; dy <= 4; dy += 2)
                for (int dx = -4; dx <= 4; dx += 2)
                    changedNear += changedAt(x + dx, y + dy);
            if (changedNear == 25)
                inside.push_back(detailAt(altered, x, y));
            else if (changedNear == 0)
                around.push_back(detailAt(base, x, y));
        }
    if (inside.size() < 50 || around.size() < 50)
        return {};
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double in = median(inside), out = median(around);
    if (out >= 1.5 && in < 0.35 * out)
        return QStringLiteral("the fill at %1,%2 is smeared: detail %3 inside, %4 around")
            .arg(r.x())
            .arg(r.y())
            .arg(in, 0, 'f', 2)
            .arg(out, 0, 'f', 2);
    return {};
}

cv::Mat bgrOf(const QImage& image) {
    const QImage rgb32 = image.convertToFormat(QImage::Format_RGB32);
    const cv::Mat wrapped(rgb32.height(), rgb32.width(), CV_8UC4,
                          const_cast<uchar*>(rgb32.constBits()), size_t(rgb32.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(wrapped, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// A puzzle's two JPEG files as the painter judges them: decoded, then on its judging grid (a
// whole fraction of the picture, judgingShrink); with the pictures' whole size and the fraction.
struct JudgedPictures {
    cv::Mat base, altered;
    cv::Size whole;
    int shrink = 1;
};

JudgedPictures judgedJpegs(const kv::photo::PuzzleJpegs& jpegs) {
    const cv::Mat wholeBase = bgrOf(QImage::fromData(jpegs.base, "JPEG"));
    const int shrink = kv::photo::judgingShrink(wholeBase.size());
    return {kv::photo::judged(wholeBase, shrink),
            kv::photo::judged(bgrOf(QImage::fromData(jpegs.altered, "JPEG")), shrink),
            wholeBase.size(), shrink};
}

// A real photo's checked puzzle (seed 7) at `level` with its JPEG files as they are judged;
// nullopt with `skip` set to why a test on it has nothing to judge (the photo is not
// installed, or it is refused at this level).
struct JudgedPuzzle {
    kv::PhotoPuzzle puzzle;
    JudgedPictures pictures;
};
std::optional<JudgedPuzzle> judgedRealPuzzle(const QString& photo, Level level, const char*& skip) {
    if (!QFileInfo(photo).isFile()) {
        skip = "the photo is not installed";
        return std::nullopt;
    }
    kv::photo::PuzzleJpegs jpegs;
    kv::PhotoPuzzle puzzle = kv::photo::makeCheckedPhotoPuzzle(photo, level, 7, jpegs);
    if (puzzle.problem != PhotoProblem::None) {
        skip = "the photo is refused at this level";
        return std::nullopt;
    }
    JudgedPictures pictures = judgedJpegs(jpegs);
    return JudgedPuzzle{std::move(puzzle), std::move(pictures)};
}

// A recoloured place of a judged puzzle: its box (canvas pixels) and, in the judged pictures,
// what plainly changed in the box and a ring of ground about six canvas pixels wide around it.
struct RecolouredPlace {
    QRect box;
    cv::Rect judged;
    cv::Mat changed, ring;
};
std::vector<RecolouredPlace> recolouredPlaces(const JudgedPuzzle& made) {
    const auto& [base, altered, whole, shrink] = made.pictures;
    cv::Mat diff, planes[3];
    cv::absdiff(base, altered, diff);
    cv::split(diff, planes);
    const cv::Mat plain = cv::max(cv::max(planes[0], planes[1]), planes[2]) > 24;
    std::vector<RecolouredPlace> places;
    for (size_t i = 0; i < made.puzzle.boxes.size(); ++i) {
        if (made.puzzle.changes[i] != kv::PhotoChange::Recoloured)
            continue;
        RecolouredPlace place;
        place.box = boxPixels(made.puzzle.boxes[i]);
        const QRect& b = place.box;
        place.judged =
            kv::photo::judgedBox(cv::Rect(b.x(), b.y(), b.width(), b.height()), whole, shrink);
        place.changed = cv::Mat::zeros(base.size(), CV_8U);
        plain(place.judged).copyTo(place.changed(place.judged));
        const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5});
        cv::morphologyEx(place.changed, place.changed, cv::MORPH_OPEN, disc);
        cv::dilate(place.changed, place.ring,
                   cv::getStructuringElement(cv::MORPH_ELLIPSE, {25, 25}));
        place.ring &= ~place.changed;
        places.push_back(std::move(place));
    }
    return places;
}

// The rows of a test on real photos: each of `names` (in the sample photos' folder) at every
// level, as columns "photo" and "level".
void realPhotoRows(std::initializer_list<const char*> names) {
    QTest::addColumn<QString>("photo");
    QTest::addColumn<Level>("level");
    for (const char* name : names)
        for (Level level : kv::scenes::kLevels)
            QTest::newRow(QByteArray(name) + ' ' + kv::scenes::levelName(level).toUtf8())
                << QDir(kRealPhotos).filePath(QString::fromLatin1(name)) << level;
}

// The share of a depthOfField photo's height, from the top, that is blurred by `topBlur`.
constexpr double kBlurredShare = 0.4;

// `photo` as taken with a shallow depth of field: its top part (kBlurredShare of its height)
// blurred by a Gaussian of `topBlur` pixels, the rest by `bottomBlur` (0: left sharp), then
// a camera's grain over all of it.
QImage depthOfField(const QImage& photo, double topBlur, double bottomBlur) {
    cv::Mat bgr = bgrOf(photo);
    const int split = int(bgr.rows * kBlurredShare);
    for (const auto& [part, sigma] :
         {std::pair(cv::Rect(0, 0, bgr.cols, split), topBlur),
          std::pair(cv::Rect(0, split, bgr.cols, bgr.rows - split), bottomBlur)})
        if (sigma > 0) {
            cv::Mat blurred;
            cv::GaussianBlur(bgr(part), blurred, cv::Size(0, 0), sigma);
            blurred.copyTo(bgr(part));
        }
    // Converted, so a copy that owns its pixels.
    QImage out = QImage(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888)
                     .convertToFormat(QImage::Format_RGB32);
    kvtest::addGrain(out, 3, 11);
    return out;
}

// Where the base picture of a made 2560 x 1600 photo begins, in photo pixels: the base is
// the photo's middle at the canvas shape, its full height.
double madeBaseLeft() {
    const QSize canvas = kv::canvasSizePx();
    return (2560 - 1600.0 * canvas.width() / canvas.height()) / 2;
}

// A point of a made 2560 x 1600 photo on the canvas grid of its base picture.
QPointF onCanvas(const QPointF& at) {
    const double scale = kv::canvasSizePx().height() / 1600.0;
    return QPointF((at.x() - madeBaseLeft()) * scale, at.y() * scale);
}

// Up to `count` places of a made 2560 x 1600 `photo` (photo pixels, within its base picture)
// where the ground is bare for 60 pixels all round and that lie at least 240 pixels apart,
// drawn from `seed`: a thing laid there stands alone, not over another thing.
std::vector<QPointF> bareSpots(const QImage& photo, quint32 seed, size_t count) {
    const double left = madeBaseLeft();
    const auto bare = [&](const QPointF& at) {
        int lo = 255, hi = 0;
        for (int dy = -60; dy <= 60; dy += 4)
            for (int dx = -60; dx <= 60; dx += 4) {
                const int g = qGray(photo.pixel(int(at.x()) + dx, int(at.y()) + dy));
                lo = std::min(lo, g);
                hi = std::max(hi, g);
            }
        return hi - lo < 40;
    };
    QRandomGenerator rng(seed);
    std::vector<QPointF> spots;
    for (int tries = 0; tries < 2000 && spots.size() < count; ++tries) {
        const QPointF at(left + 120 + rng.bounded(1300.0), 120 + rng.bounded(1360.0));
        if (bare(at) && std::none_of(spots.begin(), spots.end(), [&](const QPointF& s) {
                return QLineF(s, at).length() < 240;
            }))
            spots.push_back(at);
    }
    return spots;
}

// The puzzles given at 普通 for `photo` from seeds 1 to `seeds`, with their seeds.
std::vector<std::pair<quint32, kv::PhotoPuzzle>> normalPuzzles(const QImage& photo,
                                                               quint32 seeds = 3) {
    std::vector<std::pair<quint32, kv::PhotoPuzzle>> given;
    for (quint32 seed = 1; seed <= seeds; ++seed) {
        kv::PhotoPuzzle puzzle = kv::photo::makePhotoPuzzle(photo, Level::Normal, seed);
        if (puzzle.problem == PhotoProblem::None)
            given.emplace_back(seed, std::move(puzzle));
    }
    return given;
}

std::pair<int, int> boxRange(Level level) {
    switch (level) {
    case Level::Easy:
        return {10, 12};
    case Level::Normal:
        break;
    case Level::Hard:
        return {14, 16};
    }
    return {12, 14};
}

} // namespace

class TestPhotoPuzzle : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(kvtest::richPhoto({2560, 1600}, 1).save(path("rich.jpg"), "JPEG", 90));
        QVERIFY(kvtest::richPhoto({1200, 1500}, 2).save(path("rich-tall.png"), "PNG"));
    }

    void everyLevelIsFair_data() {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<Level>("level");
        QTest::addColumn<QString>("package"); // the Debian package of a real photo
        const QStringList made{path("rich.jpg"), path("rich-tall.png")};
        const QStringList real{
            QStringLiteral("building.jpg"),     QStringLiteral("board.jpg"),
            QStringLiteral("box_in_scene.png"), QStringLiteral("baboon.jpg"),
            QStringLiteral("fruits.jpg"),       QStringLiteral("squirrel_cls.jpg")};
        for (Level level : kv::scenes::kLevels) {
            const QByteArray name = kv::scenes::levelName(level).toUtf8();
            for (const QString& photo : made)
                QTest::newRow(name + " made " + QFileInfo(photo).fileName().toUtf8())
                    << photo << level << QString();
            for (const QString& photo : real)
                QTest::newRow(name + " real " + photo.toUtf8())
                    << QDir(kRealPhotos).filePath(photo) << level << QStringLiteral("opencv-doc");
            for (const auto& [photo, package] : kRealWallpapers)
                QTest::newRow(name + " wallpaper " + photo)
                    << QDir(kWallpapers).filePath(QString::fromUtf8(photo)) << level
                    << QString::fromUtf8(package);
        }
    }
    void everyLevelIsFair() {
        QFETCH(QString, photo);
        QFETCH(Level, level);
        QFETCH(QString, package);
        if (!package.isEmpty() && !QFileInfo::exists(photo))
            QSKIP(qPrintable(QStringLiteral("the real photograph %1 (%2) is not installed")
                                 .arg(photo, package)));
        kv::photo::PuzzleJpegs jpegs;
        const kv::PhotoPuzzle puzzle = kv::photo::makeCheckedPhotoPuzzle(photo, level, 7, jpegs);
        if (refused(QFileInfo(photo).fileName())) {
            // Refused as a photo with too little in it, never made into a puzzle of blurred
            // blobs or of copies laid on.
            QCOMPARE(puzzle.problem, PhotoProblem::TooPlain);
            QVERIFY(jpegs.base.isEmpty() && jpegs.altered.isEmpty());
            return;
        }
        QCOMPARE(puzzle.problem, PhotoProblem::None);
        const auto [fewest, most] = boxRange(level);
        QVERIFY2(int(puzzle.boxes.size()) >= fewest && int(puzzle.boxes.size()) <= most,
                 qPrintable(QString::number(puzzle.boxes.size())));
        QCOMPARE(puzzle.changes.size(), puzzle.boxes.size());
        const std::set<kv::PhotoChange> kinds(puzzle.changes.begin(), puzzle.changes.end());
        QVERIFY2(kinds.size() >= 5, qPrintable(QString::number(kinds.size())));
        // The base picture is the photo's middle at the canvas shape.
        QCOMPARE(puzzle.base.size(), kv::photo::baseSizeFor(QImageReader(photo).size()));
        const QImage base = QImage::fromData(jpegs.base, "JPEG");
        const QImage altered = QImage::fromData(jpegs.altered, "JPEG");
        QCOMPARE(base.size(), puzzle.base.size());
        const QString why = unfairness(base, altered, puzzle.boxes);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // Nothing taken away leaves a smeared blob on grainy ground.
        for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
            if (puzzle.changes[i] != kv::PhotoChange::Removed)
                continue;
            const QString smear = smearIn(puzzle.base, puzzle.altered, puzzle.boxes[i]);
            QVERIFY2(smear.isEmpty(), qPrintable(smear));
        }
    }

    // Painted differences look photographed, not painted on: for photos that fooled the
    // painter before (a facade, fruit, a circuit board, fur) at every level and two seeds, no
    // box shows a smooth blob on grainy ground, a seam sharper than the photo's own edges, a
    // filled place of another light, a recolour on part of a thing, or a grey thing turned
    // lighter or darker on coloured ground or with a border that fades out (a grey stain).
    void differencesLookPhotographed_data() {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<Level>("level");
        QTest::addColumn<quint32>("seed");
        const QStringList photos{QDir(kRealPhotos).filePath(QStringLiteral("building.jpg")),
                                 QDir(kRealPhotos).filePath(QStringLiteral("fruits.jpg")),
                                 QDir(kRealPhotos).filePath(QStringLiteral("board.jpg")),
                                 QDir(kRealPhotos).filePath(QStringLiteral("baboon.jpg"))};
        for (const QString& photo : photos)
            for (Level level : kv::scenes::kLevels)
                for (const quint32 seed : {7u, 21u}) {
                    // (A photo refused there is checked to be refused.)
                    QTest::newRow(QFileInfo(photo).baseName().toUtf8() + ' ' +
                                  kv::scenes::levelName(level).toUtf8() + ' ' +
                                  QByteArray::number(seed))
                        << photo << level << seed;
                }
    }
    void differencesLookPhotographed() {
        QFETCH(QString, photo);
        QFETCH(Level, level);
        QFETCH(quint32, seed);
        if (!QFileInfo(photo).isFile())
            QSKIP("the photo is not installed");
        // The puzzle as the game offers it: checked, and judged on the JPEGs the player gets.
        kv::photo::PuzzleJpegs jpegs;
        const kv::PhotoPuzzle puzzle = kv::photo::makeCheckedPhotoPuzzle(photo, level, seed, jpegs);
        // Refused there rather than given with a copy laid on (refused).
        if (refused(QFileInfo(photo).fileName())) {
            QCOMPARE(puzzle.problem, PhotoProblem::TooPlain);
            return;
        }
        QCOMPARE(puzzle.problem, PhotoProblem::None);
        const auto [base, altered, whole, shrink] = judgedJpegs(jpegs);
        QStringList faults;
        for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
            const QRect box = boxPixels(puzzle.boxes[i]);
            const auto look = kv::photo::lookOf(
                base, altered,
                kv::photo::judgedBox(cv::Rect(box.x(), box.y(), box.width(), box.height()), whole,
                                     shrink),
                puzzle.changes[i]);
            const QString why = look ? kv::photo::paintedOn(*look, puzzle.changes[i])
                                     : QStringLiteral("too little changed to judge");
            if (!why.isEmpty())
                faults << QStringLiteral("box at %1,%2 (kind %3): %4")
                              .arg(box.x())
                              .arg(box.y())
                              .arg(int(puzzle.changes[i]))
                              .arg(why);
        }
        QVERIFY2(
            faults.isEmpty(),
            qPrintable(QStringLiteral("the puzzle of seeds %1 to %2: ").arg(seed).arg(seed + 3) +
                       faults.join(QStringLiteral("; "))));
    }

    // A copy (a duplicate, an added detail) seldom finds ground of its own kind, so a puzzle
    // holds at most one of each, also where the photo has little else to change (the made
    // photos), and a duplicate covers a thing of about its own colour: a circuit board, fur and
    // the made photos at every level the painter gives them (the fruit and the facade, at none
    // from seed 7, are checked refused by everyLevelIsFair).
    void copiesAreTheException_data() {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<Level>("level");
        QStringList photos{path("rich.jpg"), path("rich-tall.png")};
        for (const char* name : {"board.jpg", "baboon.jpg"})
            photos << QDir(kRealPhotos).filePath(QString::fromLatin1(name));
        for (const QString& photo : photos)
            for (Level level : kv::scenes::kLevels)
                if (!refused(QFileInfo(photo).fileName()))
                    QTest::newRow(QFileInfo(photo).fileName().toUtf8() + ' ' +
                                  kv::scenes::levelName(level).toUtf8())
                        << photo << level;
    }
    void copiesAreTheException() {
        QFETCH(QString, photo);
        QFETCH(Level, level);
        if (!QFileInfo(photo).isFile())
            QSKIP("the photo is not installed");
        kv::photo::PuzzleJpegs jpegs;
        const kv::PhotoPuzzle puzzle = kv::photo::makeCheckedPhotoPuzzle(photo, level, 7, jpegs);
        QCOMPARE(puzzle.problem, PhotoProblem::None);
        QVERIFY2(changesOf(puzzle, kv::PhotoChange::Duplicated) <= 1,
                 qPrintable(QString::number(changesOf(puzzle, kv::PhotoChange::Duplicated))));
        QVERIFY2(changesOf(puzzle, kv::PhotoChange::Added) <= 1,
                 qPrintable(QString::number(changesOf(puzzle, kv::PhotoChange::Added))));
        // And a copy only where the puzzle needs it: without it, fewer than five kinds or
        // fewer than the level's fewest changes.
        const int fewest = boxRange(level).first;
        for (size_t i = 0; i < puzzle.changes.size(); ++i) {
            if (puzzle.changes[i] != kv::PhotoChange::Duplicated &&
                puzzle.changes[i] != kv::PhotoChange::Added)
                continue;
            std::multiset<kv::PhotoChange> rest(puzzle.changes.begin(), puzzle.changes.end());
            rest.erase(rest.find(puzzle.changes[i]));
            const size_t kinds = std::set<kv::PhotoChange>(rest.begin(), rest.end()).size();
            QVERIFY2(kinds < 5 || int(rest.size()) < fewest,
                     qPrintable(QStringLiteral("copy %1 of %2 changes, %3 kinds without it")
                                    .arg(i)
                                    .arg(puzzle.changes.size())
                                    .arg(kinds)));
        }
        // A duplicate is laid only over a thing of about its own colour (a window of a facade
        // over another window, not a pale block over a dark pane), so its box keeps about the
        // colour it had: a shape of another outline over the thing moves it a little (under 15
        // on these photos), a thing of another colour by 27 and more.
        const cv::Mat base = bgrOf(puzzle.base), altered = bgrOf(puzzle.altered);
        const double panel = double(kv::canvasSizePx().width()) / base.cols;
        for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
            if (puzzle.changes[i] != kv::PhotoChange::Duplicated)
                continue;
            const QRectF b = QRectF(boxPixels(puzzle.boxes[i]));
            const QRect r = QRectF(b.topLeft() / panel, b.bottomRight() / panel).toRect();
            const cv::Rect box = cv::Rect(r.x(), r.y(), r.width(), r.height()) &
                                 cv::Rect(0, 0, base.cols, base.rows);
            cv::Mat before, after;
            cv::cvtColor(base(box), before, cv::COLOR_BGR2Lab);
            cv::cvtColor(altered(box), after, cv::COLOR_BGR2Lab);
            const cv::Scalar apart = cv::mean(before) - cv::mean(after);
            QVERIFY2(std::sqrt(apart.dot(apart)) < 20,
                     qPrintable(QStringLiteral("duplicate %1: its box's colour moved by %2")
                                    .arg(i)
                                    .arg(std::sqrt(apart.dot(apart)), 0, 'f', 1)));
        }
    }

    // A pale thing recoloured reads: in the aloe photos, on the wallpaper behind the plant (pale
    // orange prints on cream), a print turned from orange to red alone changed no channel by a
    // visible step, and these puzzles found their fifth kind only in a copy laid on. Deepened as
    // it turns, a print gives the recolour, and the puzzle needs no copy. (The right-hand photo
    // at 普通 has no resize and still takes a copy for its fifth kind.)
    void aPaleThingRecolouredReads_data() {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<Level>("level");
        const std::pair<const char*, Level> rows[] = {
            {"aloeL.jpg", Level::Normal}, {"aloeL.jpg", Level::Hard}, {"aloeR.jpg", Level::Hard}};
        for (const auto& [name, level] : rows)
            QTest::newRow(QByteArray(name) + ' ' + kv::scenes::levelName(level).toUtf8())
                << QDir(kRealPhotos).filePath(QString::fromLatin1(name)) << level;
    }
    void aPaleThingRecolouredReads() {
        QFETCH(QString, photo);
        QFETCH(Level, level);
        if (!QFileInfo(photo).isFile())
            QSKIP("the photo is not installed");
        kv::photo::PuzzleJpegs jpegs;
        const kv::PhotoPuzzle puzzle = kv::photo::makeCheckedPhotoPuzzle(photo, level, 7, jpegs);
        QCOMPARE(puzzle.problem, PhotoProblem::None);
        QVERIFY(changesOf(puzzle, kv::PhotoChange::Recoloured) >= 1);
        QCOMPARE(changesOf(puzzle, kv::PhotoChange::Duplicated) +
                     changesOf(puzzle, kv::PhotoChange::Added),
                 0);
    }

    // A grey thing turned lighter or darker reads as a thing painted over or switched off only
    // where it stood apart in light from the ground around it, and where the change ends on its
    // edge all round: a stretch of a grey wall, a patch of a face in a blurred print or the end of
    // a pale stripe, turned lighter or darker, is a stain. On photos of grey things on grey
    // ground (a newspaper, graffiti on concrete, a box among others, a facade), at every level
    // the painter gives them, each grey recolour's place stood apart from its ground in light by
    // more than its change, and its border lies on a light edge for most of it. (The painter's
    // puzzles before held a face's patch in the newspaper 23 apart changed by 59, the end of a
    // stripe in the graffiti, a panel of the facade fading out along a third of its border.)
    // Nor is a piece of a longer grey thing (a stretch of a stripe) turned alone: at most a
    // twentieth of the ring round its place is of its own light and colour. (The painter's
    // puzzles before greyed stretches of the graffiti's pale stripes, with a sixth of the ring
    // round them the stripe running on.)
    void aGreyThingChangesLightOnlyWhereItStandsApart_data() {
        realPhotoRows({"sudoku.png", "graf1.png", "graf3.png", "box_in_scene.png", "building.jpg"});
    }
    void aGreyThingChangesLightOnlyWhereItStandsApart() {
        QFETCH(QString, photo);
        QFETCH(Level, level);
        const char* skip = nullptr;
        const auto made = judgedRealPuzzle(photo, level, skip);
        if (!made)
            QSKIP(skip);
        const auto& [base, altered, whole, shrink] = made->pictures;
        const cv::Mat labBase = kv::photo::labOf(base), labAltered = kv::photo::labOf(altered);
        for (const RecolouredPlace& place : recolouredPlaces(*made)) {
            const cv::Scalar inside = cv::mean(labBase, place.changed);
            if (std::hypot(inside[1] - 128, inside[2] - 128) > kv::photo::kGreyChroma)
                continue;
            const double apart = std::abs(inside[0] - cv::mean(labBase, place.ring)[0]);
            const double change = std::abs(cv::mean(labAltered, place.changed)[0] - inside[0]);
            // How much of the ring round it is of the thing's own light and colour (within 10
            // in Lab): the rest of a stripe of which the place is a piece.
            cv::Mat away, distance;
            cv::absdiff(labBase, inside, away);
            cv::transform(away.mul(away), distance, cv::Matx13f(1, 1, 1));
            const double runsOn = cv::countNonZero((distance <= 100.0f) & place.ring) /
                                  std::max(1.0, double(cv::countNonZero(place.ring)));
            QVERIFY2(runsOn <= 0.05,
                     qPrintable(QStringLiteral("box at %1,%2: %3 of the ring round it of its light")
                                    .arg(place.box.x())
                                    .arg(place.box.y())
                                    .arg(runsOn, 0, 'f', 3)));
            const auto look =
                kv::photo::lookOf(base, altered, place.judged, kv::PhotoChange::Recoloured);
            QVERIFY(look);
            QVERIFY2(apart > change && look->onColourEdge >= 0.8,
                     qPrintable(QStringLiteral("box at %1,%2: %3 apart from its ground in light, "
                                               "changed by %4, on a light edge for %5")
                                    .arg(place.box.x())
                                    .arg(place.box.y())
                                    .arg(apart, 0, 'f', 1)
                                    .arg(change, 0, 'f', 1)
                                    .arg(look->onColourEdge, 0, 'f', 2)));
        }
    }

    // A coloured thing is given another colour only where its colour is its own, not its
    // ground's in another light: a trace of a circuit board is the board's green, only lighter,
    // and a stalk of a field of dry grass is the field's gold; turned yellow or pink, such a
    // piece of the stuff around it reads as paint on it. On photos of things of one colour on
    // ground of another (a board, flowered wallpaper, a butterfly), at every level the painter
    // gives them, the colour of each coloured recolour's place (a and b) lies farther from its
    // ground's than a sixth of its depth. (The painter's puzzles before turned the board's
    // traces yellow, a trace 1.5 from its ground at a depth of 30.)
    void aColouredThingIsRecolouredOnlyInAColourOfItsOwn_data() {
        realPhotoRows({"board.jpg", "aloeL.jpg", "aloeR.jpg", "butterfly.jpg"});
    }
    void aColouredThingIsRecolouredOnlyInAColourOfItsOwn() {
        QFETCH(QString, photo);
        QFETCH(Level, level);
        const char* skip = nullptr;
        const auto made = judgedRealPuzzle(photo, level, skip);
        if (!made)
            QSKIP(skip);
        const cv::Mat labBase = kv::photo::labOf(made->pictures.base);
        for (const RecolouredPlace& place : recolouredPlaces(*made)) {
            const cv::Scalar inside = cv::mean(labBase, place.changed);
            const double depth = std::hypot(inside[1] - 128, inside[2] - 128);
            if (depth <= kv::photo::kGreyChroma)
                continue;
            const cv::Scalar ground = cv::mean(labBase, place.ring);
            const double apart = std::hypot(inside[1] - ground[1], inside[2] - ground[2]);
            QVERIFY2(apart > depth / 6,
                     qPrintable(QStringLiteral("box at %1,%2: colour %3 from its ground's, at a "
                                               "depth of %4")
                                    .arg(place.box.x())
                                    .arg(place.box.y())
                                    .arg(apart, 0, 'f', 1)
                                    .arg(depth, 0, 'f', 1)));
        }
    }

    // A thing on plain ground that the painter found only in part (the loop of a 9 whose tail
    // runs on below it, the bowl of a 6) is taken away whole, and the fill brings nothing in:
    // what stands out from the paper in a removal's box of the JPEG file a player gets is a
    // line running across the box (it meets the box's border at two places at least) or the
    // tip of a neighbour clipped by the box, never a piece standing alone or a stroke ending
    // in the box. (The painter before left a 9 as a
    // hook and a 6 as its stroke in the newspaper, and filled a place with a grid line of the
    // piece it took.) Boxes whose border is not of one colour (a removal on print or grain)
    // are left to the other tests.
    void aRemovalOnPlainGroundLeavesNothingStanding_data() {
        realPhotoRows({"sudoku.png", "cards.png"});
    }
    void aRemovalOnPlainGroundLeavesNothingStanding() {
        QFETCH(QString, photo);
        QFETCH(Level, level);
        const char* skip = nullptr;
        const auto made = judgedRealPuzzle(photo, level, skip);
        if (!made)
            QSKIP(skip);
        const kv::PhotoPuzzle& puzzle = made->puzzle;
        const auto& [base, altered, whole, shrink] = made->pictures;
        const cv::Mat lab = kv::photo::labOf(altered);
        int judged = 0;
        for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
            if (puzzle.changes[i] != kv::PhotoChange::Removed)
                continue;
            const QRect b = boxPixels(puzzle.boxes[i]);
            const cv::Rect box =
                kv::photo::judgedBox(cv::Rect(b.x(), b.y(), b.width(), b.height()), whole, shrink);
            const cv::Mat in = lab(box);
            // The ground: the median colour of the box's border, plain where nearly all of the
            // border lies near it.
            cv::Mat border(in.size(), CV_8U, cv::Scalar(255));
            border(cv::Rect(1, 1, in.cols - 2, in.rows - 2)).setTo(0);
            std::vector<cv::Vec3f> rim;
            for (int y = 0; y < in.rows; ++y)
                for (int x = 0; x < in.cols; ++x)
                    if (border.at<uchar>(y, x))
                        rim.push_back(in.at<cv::Vec3f>(y, x));
            cv::Vec3f ground;
            for (int c = 0; c < 3; ++c) {
                std::vector<float> values;
                for (const cv::Vec3f& p : rim)
                    values.push_back(p[c]);
                std::nth_element(values.begin(), values.begin() + long(values.size() / 2),
                                 values.end());
                ground[c] = values[values.size() / 2];
            }
            const auto apart = [&](const cv::Vec3f& p) { return cv::norm(p - ground); };
            const long near = std::count_if(rim.begin(), rim.end(),
                                            [&](const cv::Vec3f& p) { return apart(p) <= 12; });
            if (near < 0.7 * double(rim.size()))
                continue;
            ++judged;
            cv::Mat standing(in.size(), CV_8U);
            for (int y = 0; y < in.rows; ++y)
                for (int x = 0; x < in.cols; ++x)
                    standing.at<uchar>(y, x) = apart(in.at<cv::Vec3f>(y, x)) > 24 ? 255 : 0;
            cv::Mat labels, stats, centroids;
            const int count =
                cv::connectedComponentsWithStats(standing, labels, stats, centroids, 8, CV_32S);
            for (int label = 1; label < count; ++label) {
                if (stats.at<int>(label, cv::CC_STAT_AREA) < 4)
                    continue;
                // The places it meets the border at, and how far into the box it reaches (a
                // neighbour's tip clipped by a corner of the box reaches in a pixel or two).
                const cv::Mat piece = labels == label;
                cv::Mat parts;
                const int touches = cv::connectedComponents(piece & border, parts, 8, CV_32S) - 1;
                int deepest = 0;
                for (int y = 0; y < in.rows; ++y)
                    for (int x = 0; x < in.cols; ++x)
                        if (piece.at<uchar>(y, x))
                            deepest = std::max(deepest,
                                               std::min({x, y, in.cols - 1 - x, in.rows - 1 - y}));
                QVERIFY2(touches >= 2 || (touches == 1 && deepest <= 3),
                         qPrintable(QStringLiteral("box at %1,%2: %3 pixels standing out from the "
                                                   "ground, meeting the border %4 times, %5 "
                                                   "pixels in")
                                        .arg(b.x())
                                        .arg(b.y())
                                        .arg(stats.at<int>(label, cv::CC_STAT_AREA))
                                        .arg(touches)
                                        .arg(deepest)));
            }
        }
        if (judged == 0)
            QSKIP("no removal on plain ground at this level");
    }

    // A coloured thing taken away from plain ground leaves no trace of its colour: over the
    // place it took and a ring round it, the JPEG file a player gets keeps less than a fiftieth
    // of the thing's colour against the ground, on average. (The fill brought the colour of the
    // thing, and of a glyph its rim crossed, into the correction that fits it to its place: a
    // pink haze where a diamond of a card was.)
    void aRemovalOnPlainGroundLeavesNoTrace_data() { realPhotoRows({"cards.png"}); }
    void aRemovalOnPlainGroundLeavesNoTrace() {
        QFETCH(QString, photo);
        QFETCH(Level, level);
        const char* skip = nullptr;
        const auto made = judgedRealPuzzle(photo, level, skip);
        if (!made)
            QSKIP(skip);
        const kv::PhotoPuzzle& puzzle = made->puzzle;
        const auto& [base, altered, whole, shrink] = made->pictures;
        const cv::Mat labBase = kv::photo::labOf(base), labAltered = kv::photo::labOf(altered);
        int judged = 0;
        for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
            if (puzzle.changes[i] != kv::PhotoChange::Removed)
                continue;
            const QRect b = boxPixels(puzzle.boxes[i]);
            const cv::Rect box =
                kv::photo::judgedBox(cv::Rect(b.x(), b.y(), b.width(), b.height()), whole, shrink);
            const cv::Mat before = labBase(box), after = labAltered(box);
            // The ground: the median colour of the box's border in the base picture, plain
            // where nearly all of the border lies near it.
            cv::Mat border(before.size(), CV_8U, cv::Scalar(255));
            border(cv::Rect(1, 1, before.cols - 2, before.rows - 2)).setTo(0);
            const cv::Vec3f ground = kv::photo::medianColour(before, border);
            const auto apart = [&](const cv::Mat& lab) {
                cv::Mat d;
                cv::absdiff(lab, cv::Scalar(ground[0], ground[1], ground[2]), d);
                cv::Mat squares;
                cv::transform(d.mul(d), squares, cv::Matx13f(1, 1, 1));
                cv::sqrt(squares, squares);
                return squares;
            };
            if (cv::countNonZero((apart(before) <= 12) & border) < 0.7 * cv::countNonZero(border))
                continue;
            // The thing taken: what stood out from the ground and is gone, and a ring round it.
            const cv::Mat gone = (apart(before) > 24) & (apart(after) <= 24);
            if (cv::countNonZero(gone) < 20)
                continue;
            // Judged on colour alone (a and b): the light of the fill may differ a little
            // and a line crossing the place is no trace.
            const cv::Scalar thing = cv::mean(before, gone);
            const cv::Vec3f towards(0, float(thing[1] - ground[1]), float(thing[2] - ground[2]));
            const double reach = cv::norm(towards);
            if (reach < 20)
                continue;
            ++judged;
            cv::Mat place;
            cv::dilate(gone, place, cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7}));
            // How far, on average, the place lies from the ground towards the thing's colour.
            cv::Mat along;
            cv::transform(after - cv::Scalar(ground[0], ground[1], ground[2]), along,
                          cv::Matx13f(towards[0], towards[1], towards[2]) * float(1 / reach));
            const double left = cv::mean(along, place)[0] / reach;
            QVERIFY2(left < 0.02,
                     qPrintable(QStringLiteral("box at %1,%2: %3 of the thing's colour left")
                                    .arg(b.x())
                                    .arg(b.y())
                                    .arg(left, 0, 'f', 3)));
        }
        if (judged == 0)
            QSKIP("no removal of a coloured thing on plain ground at this level");
    }

    void sameSeedSameBytes() {
        const auto make = [&](quint32 seed) {
            kv::photo::PuzzleJpegs jpegs;
            const kv::PhotoPuzzle puzzle =
                kv::photo::makeCheckedPhotoPuzzle(path("rich.jpg"), Level::Normal, seed, jpegs);
            return std::pair(puzzle, jpegs);
        };
        const auto [first, firstJpegs] = make(3);
        const auto [again, againJpegs] = make(3);
        const auto [other, otherJpegs] = make(4);
        QCOMPARE(first.problem, PhotoProblem::None);
        QCOMPARE(againJpegs.base, firstJpegs.base);
        QCOMPARE(againJpegs.altered, firstJpegs.altered);
        QCOMPARE(again.boxes, first.boxes);
        QCOMPARE(otherJpegs.base, firstJpegs.base);
        QVERIFY(otherJpegs.altered != firstJpegs.altered);
        // Nothing of an earlier puzzle carries over into the next one.
        const auto [afterOther, afterOtherJpegs] = make(3);
        QCOMPARE(afterOtherJpegs.altered, firstJpegs.altered);
        QCOMPARE(afterOther.boxes, first.boxes);
    }

    // The files are judged again after recompression: a change that looks laid on there (a
    // flat patch with a hard edge on grainy ground) is not offered, although its box holds
    // a change the finder sees. The patch goes into the box whose ground is grainiest.
    void aChangeThatLooksPaintedOnIsNotOffered() {
        kv::PhotoPuzzle puzzle =
            kv::photo::makePhotoPuzzleFromFile(path("rich.jpg"), Level::Normal, 3);
        QCOMPARE(puzzle.problem, PhotoProblem::None);
        QString why;
        const auto encoded = kv::photo::encodeChecked(puzzle, &why);
        QVERIFY2(encoded, qPrintable(why));
        const auto [judgedBase, judgedAltered, whole, shrink] = judgedJpegs(*encoded);
        size_t grainiest = 0;
        double mostGrain = -1;
        for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
            const QRect b = boxPixels(puzzle.boxes[i]);
            const auto look = kv::photo::lookOf(
                judgedBase, judgedAltered,
                kv::photo::judgedBox(cv::Rect(b.x(), b.y(), b.width(), b.height()), whole, shrink),
                puzzle.changes[i]);
            if (look && look->grainAround > mostGrain) {
                mostGrain = look->grainAround;
                grainiest = i;
            }
        }
        const double scale = double(puzzle.base.width()) / kv::canvasSizePx().width();
        const QRect box = boxPixels(puzzle.boxes[grainiest]);
        const QRect inside(int(box.x() * scale), int(box.y() * scale), int(box.width() * scale),
                           int(box.height() * scale));
        QPainter painter(&puzzle.altered);
        painter.fillRect(inside.adjusted(inside.width() / 4, inside.height() / 4,
                                         -inside.width() / 4, -inside.height() / 4),
                         QColor(250, 20, 220));
        painter.end();
        QVERIFY(!kv::photo::encodeChecked(puzzle, &why));
        QVERIFY2(why.contains(QStringLiteral("painted-on")), qPrintable(why));
    }

    void plainPicturesAreRefused_data() {
        QTest::addColumn<QImage>("photo");
        QTest::addColumn<Level>("level");
        QTest::newRow("wall") << kvtest::plainWall({2560, 1600}, 1) << Level::Easy;
        QTest::newRow("sky") << kvtest::blankSky({1600, 1200}, 2) << Level::Normal;
        QTest::newRow("wall, hard") << kvtest::plainWall({800, 800}, 3) << Level::Hard;
        // A few things are not enough: three balls on a wall.
        QImage few = kvtest::plainWall({1600, 1600}, 4);
        QPainter p(&few);
        p.setBrush(Qt::red);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPoint(400 + 400 * i, 800), 90, 90);
        p.end();
        QTest::newRow("three balls") << few << Level::Easy;
        // A smooth gradient from one colour to another, as a sunset sky.
        QImage gradient(1600, 1000, QImage::Format_RGB32);
        QPainter g(&gradient);
        QLinearGradient fade(0, 0, 0, 1000);
        fade.setColorAt(0, QColor(40, 70, 160));
        fade.setColorAt(1, QColor(250, 170, 90));
        g.fillRect(gradient.rect(), fade);
        g.end();
        QTest::newRow("gradient") << gradient << Level::Easy;
    }
    void plainPicturesAreRefused() {
        QFETCH(QImage, photo);
        QFETCH(Level, level);
        const kv::PhotoPuzzle puzzle = kv::photo::makePhotoPuzzle(photo, level, 1);
        QCOMPARE(puzzle.problem, PhotoProblem::TooPlain);
        QVERIFY(puzzle.altered.isNull());
        QVERIFY(puzzle.boxes.empty());
    }

    void filesThatAreNoPhoto() {
        QVERIFY(kvtest::writeAll(path("damaged.jpg"), "not a picture at all"));
        QByteArray cut;
        {
            QBuffer buffer(&cut);
            buffer.open(QIODevice::WriteOnly);
            kvtest::richPhoto({800, 800}, 5).save(&buffer, "JPEG", 90);
        }
        QVERIFY(kvtest::writeAll(path("cut.jpg"), cut.left(cut.size() / 2)));
        QCOMPARE(kv::photo::makePhotoPuzzleFromFile(QString(), Level::Normal, 1).problem,
                 PhotoProblem::NotChosen);
        QCOMPARE(kv::photo::makePhotoPuzzleFromFile(path("none.jpg"), Level::Normal, 1).problem,
                 PhotoProblem::Missing);
        QCOMPARE(kv::photo::makePhotoPuzzleFromFile(path("damaged.jpg"), Level::Normal, 1).problem,
                 PhotoProblem::Unreadable);
        const kv::PhotoPuzzle cutPuzzle =
            kv::photo::makePhotoPuzzleFromFile(path("cut.jpg"), Level::Normal, 1);
        QCOMPARE(cutPuzzle.problem, PhotoProblem::Unreadable);
        QCOMPARE(cutPuzzle.fault, kv::PictureFault::Truncated);
        // The words say why, from the fault and its facts.
        QVERIFY(kv::photoProblemText(cutPuzzle, path("cut.jpg")).contains("它不完整"));
    }

    void baseSize_data() {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("base");
        QTest::newRow("wide screen") << QSize(2560, 1600) << QSize(1572, 1600);
        QTest::newRow("12 megapixels") << QSize(4000, 3000) << QSize(1796, 1828);
        QTest::newRow("tall") << QSize(1000, 3000) << QSize(1000, 1018);
        QTest::newRow("canvas shape") << QSize(898, 914) << QSize(898, 914);
        QTest::newRow("small, enlarged") << QSize(300, 200) << QSize(449, 457);
    }
    void baseSize() {
        QFETCH(QSize, photo);
        QFETCH(QSize, base);
        QCOMPARE(kv::photo::baseSizeFor(photo), base);
    }

    // The painter judges a change on a part of the picture; the look test judges the whole
    // finished picture. Both must see the same pixels and the same box, whatever the base
    // picture's size.
    void judgingAPartMatchesTheWhole_data() {
        QTest::addColumn<QSize>("base");
        QTest::addColumn<int>("shrink");
        QTest::newRow("canvas") << QSize(449, 457) << 1;
        QTest::newRow("small photo") << QSize(503, 512) << 1;
        QTest::newRow("odd sides") << QSize(1573, 1601) << 2;
        QTest::newRow("largest") << QSize(1796, 1828) << 2;
        QTest::newRow("three times, odd") << QSize(2696, 2744) << 3;
    }
    void judgingAPartMatchesTheWhole() {
        QFETCH(QSize, base);
        QFETCH(int, shrink);
        const cv::Mat picture = bgrOf(kvtest::richPhoto(base, 3));
        QCOMPARE(kv::photo::judgingShrink(picture.size()), shrink);
        const cv::Mat whole = kv::photo::judged(picture, shrink);
        QCOMPARE(whole.cols, base.width() / shrink);
        // A canvas box near the middle and one at the far corner, where the sides were cut.
        const cv::Size canvas(kv::canvasSizePx().width(), kv::canvasSizePx().height());
        for (const cv::Rect& box : {cv::Rect(200, 150, 37, 41),
                                    cv::Rect(canvas.width - 30, canvas.height - 25, 30, 25)}) {
            const cv::Rect judgedBox = kv::photo::judgedBox(box, picture.size(), shrink);
            QVERIFY(!judgedBox.empty());
            QCOMPARE(judgedBox & cv::Rect(0, 0, whole.cols, whole.rows), judgedBox);
            // Every picture pixel under the canvas box lies in a judged pixel of the box.
            const double kx = double(base.width()) / canvas.width;
            QVERIFY(judgedBox.x * shrink <= int(box.x * kx));
            QVERIFY((judgedBox.x + judgedBox.width) * shrink >=
                    std::min(whole.cols * shrink, int((box.x + box.width) * kx)));
            const cv::Rect near =
                kv::photo::lookedAround(judgedBox) & cv::Rect(0, 0, whole.cols, whole.rows);
            const cv::Mat part =
                kv::photo::judged(picture(cv::Rect(near.x * shrink, near.y * shrink,
                                                   near.width * shrink, near.height * shrink)),
                                  shrink);
            QCOMPARE(cv::norm(part, whole(near), cv::NORM_INF), 0.0);
        }
        // A box outside the pictures is not measured.
        QVERIFY(!kv::photo::lookOf(whole, whole, cv::Rect(whole.cols + 5, 0, 10, 10),
                                   kv::PhotoChange::Removed));
    }

    // The judges' own Lab conversion agrees with OpenCV's over the whole colour cube, within
    // what OpenCV's 8-bit conversion loses to its tables and rounding (a little over 2).
    void labMatchesOpenCv() {
        cv::Mat colours(52 * 52, 52, CV_8UC3);
        for (int r = 0; r < 52; ++r)
            for (int g = 0; g < 52; ++g)
                for (int b = 0; b < 52; ++b)
                    colours.at<cv::Vec3b>(r * 52 + g, b) =
                        cv::Vec3b(uchar(b * 5), uchar(g * 5), uchar(r * 5));
        cv::Mat expected, mine;
        cv::cvtColor(colours, expected, cv::COLOR_BGR2Lab);
        expected.convertTo(expected, CV_32FC3);
        cv::absdiff(kv::photo::labOf(colours), expected, mine);
        double worst = 0;
        cv::Point where;
        cv::minMaxLoc(mine.reshape(1), nullptr, &worst, nullptr, &where);
        QVERIFY2(
            worst <= 2.5,
            qPrintable(
                QStringLiteral("off by %1 at %2,%3").arg(worst).arg(where.x / 3).arg(where.y)));
    }

    // How much of a thing's outline stands apart from its ground: the measure that keeps
    // pieces of longer things (a stretch of a trace, a strand) from being copied.
    void outlineStandsApart_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<float>("lightWeight");
        QTest::addColumn<double>("least");
        QTest::addColumn<double>("most");
        QTest::newRow("a red disc on grey") << QStringLiteral("disc") << 1.0f << 0.95 << 1.0;
        QTest::newRow("a piece cut from a bar") << QStringLiteral("bar") << 1.0f << 0.3 << 0.75;
        QTest::newRow("a disc half on its own colour")
            << QStringLiteral("half") << 1.0f << 0.3 << 0.7;
        QTest::newRow("a lighter disc, light counted")
            << QStringLiteral("light") << 1.0f << 0.95 << 1.0;
        QTest::newRow("a lighter disc, light half counted")
            << QStringLiteral("light") << 0.5f << 0.0 << 0.05;
        QTest::newRow("no thing") << QStringLiteral("none") << 1.0f << 0.0 << 0.0;
    }
    void outlineStandsApart() {
        QFETCH(QString, shape);
        QFETCH(float, lightWeight);
        QFETCH(double, least);
        QFETCH(double, most);
        const cv::Scalar grey(128, 128, 128), red(40, 40, 200);
        cv::Mat picture(80, 80, CV_8UC3, grey);
        cv::Mat mask(picture.size(), CV_8U, cv::Scalar(0));
        if (shape == QLatin1String("disc") || shape == QLatin1String("half")) {
            if (shape == QLatin1String("half"))
                picture(cv::Rect(0, 0, 40, 80)).setTo(red);
            cv::circle(picture, {40, 40}, 18, red, cv::FILLED);
            cv::circle(mask, {40, 40}, 18, cv::Scalar(255), cv::FILLED);
        } else if (shape == QLatin1String("bar")) {
            // The bar runs from side to side; the mask takes a stretch of it.
            picture(cv::Rect(0, 28, 80, 24)).setTo(red);
            mask(cv::Rect(30, 28, 20, 24)).setTo(255);
        } else if (shape == QLatin1String("light")) {
            cv::circle(picture, {40, 40}, 18, cv::Scalar(150, 150, 150), cv::FILLED);
            cv::circle(mask, {40, 40}, 18, cv::Scalar(255), cv::FILLED);
        }
        const double share =
            kv::photo::outlineContrast(kv::photo::labOf(picture), mask, lightWeight, 2, 14, 9);
        QVERIFY2(share >= least && share <= most, qPrintable(QString::number(share)));
    }

    // The painter's own round growing and shrinking gives OpenCV's pixels exactly, or every
    // ring and fill judged around a place would move: masks of blobs and strokes meeting the
    // picture's sides, a lone blob in a wide mask, a view into a larger mask (rows with gaps
    // between them), kernels of even and odd sides, wider than the mask, and a soft mask
    // (handed to OpenCV).
    void roundGrowingAndShrinkingMatchOpenCv_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("view");
        QTest::addColumn<bool>("soft");
        QTest::addColumn<int>("things");
        for (const int side : {2, 3, 4, 7, 16, 19, 31, 61, 151, 249})
            for (const bool view : {false, true})
                for (const int things : {1, 14})
                    QTest::newRow(QByteArray::number(side) + (view ? " view " : " whole ") +
                                  QByteArray::number(things))
                        << side << view << false << things;
        QTest::newRow("soft") << 9 << false << true << 14;
    }
    void roundGrowingAndShrinkingMatchOpenCv() {
        QFETCH(int, side);
        QFETCH(bool, view);
        QFETCH(bool, soft);
        QFETCH(int, things);
        cv::Mat whole(140, 170, CV_8U, cv::Scalar(0));
        QRandomGenerator random(side);
        for (int i = 0; i < things; ++i) {
            const cv::Point at(random.bounded(-10, 180), random.bounded(-10, 150));
            if (i % 3 == 0)
                cv::line(whole, at, {random.bounded(170), random.bounded(140)}, cv::Scalar(255),
                         1 + random.bounded(4));
            else
                cv::ellipse(whole, at, {1 + random.bounded(30), 1 + random.bounded(20)},
                            random.bounded(180), 0, 360, cv::Scalar(255), cv::FILLED);
        }
        // Holes in it, so that shrinking has edges inside as well as out.
        for (int i = 0; i < 20; ++i)
            cv::circle(whole, {random.bounded(170), random.bounded(140)}, random.bounded(6),
                       cv::Scalar(0), cv::FILLED);
        if (soft)
            cv::GaussianBlur(whole, whole, {5, 5}, 0);
        const cv::Mat mask = view ? whole(cv::Rect(13, 7, 120, 110)) : whole;
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side));
        cv::Mat grown, shrunk;
        cv::dilate(mask, grown, kernel);
        cv::erode(mask, shrunk, kernel);
        QCOMPARE(cv::countNonZero(kv::photo::grownRound(mask, side) != grown), 0);
        QCOMPARE(cv::countNonZero(kv::photo::shrunkRound(mask, side) != shrunk), 0);
    }

    // The rim's mismatch at each place is the sum, over the rim's pixels and the three
    // channels, of the squared differences, worked out here the slow way in doubles: for a
    // ring in a template smaller than the search, a template as large as the search (one
    // place), a view into a larger picture, and an empty rim.
    void rimMismatchSumsTheRimsSquaredDifferences_data() {
        QTest::addColumn<QSize>("search");
        QTest::addColumn<QSize>("templ");
        QTest::addColumn<bool>("view");
        QTest::addColumn<int>("ring");
        QTest::newRow("ring") << QSize(118, 97) << QSize(39, 41) << false << 3;
        QTest::newRow("one place") << QSize(30, 30) << QSize(30, 30) << false << 2;
        QTest::newRow("view") << QSize(90, 75) << QSize(33, 21) << true << 4;
        QTest::newRow("empty rim") << QSize(50, 40) << QSize(20, 20) << false << 0;
    }
    void rimMismatchSumsTheRimsSquaredDifferences() {
        QFETCH(QSize, search);
        QFETCH(QSize, templ);
        QFETCH(bool, view);
        QFETCH(int, ring);
        QRandomGenerator random(quint32(search.width() * 7 + templ.height()));
        const auto noise = [&](QSize size) {
            cv::Mat m(size.height(), size.width(), CV_8UC3);
            for (int y = 0; y < m.rows; ++y)
                for (int x = 0; x < m.cols; ++x)
                    m.at<cv::Vec3b>(y, x) =
                        cv::Vec3b(uchar(random.bounded(256)), uchar(random.bounded(256)),
                                  uchar(random.bounded(256)));
            return m;
        };
        const cv::Mat larger = noise(search + QSize(9, 6));
        const cv::Mat s = view ? larger(cv::Rect(5, 4, search.width(), search.height()))
                               : larger(cv::Rect(0, 0, search.width(), search.height())).clone();
        const cv::Mat t = noise(templ);
        cv::Mat rim = cv::Mat::zeros(t.size(), CV_8U);
        if (ring > 0) {
            const cv::Point middle(t.cols / 2, t.rows / 2);
            const cv::Size half(t.cols / 3, t.rows / 3);
            cv::ellipse(rim, middle, half + cv::Size(ring, ring), 0, 0, 360, cv::Scalar(255),
                        cv::FILLED);
            cv::ellipse(rim, middle, half, 0, 0, 360, cv::Scalar(0), cv::FILLED);
        }
        const cv::Mat cost = kv::photo::rimMismatch(s, t, rim);
        QCOMPARE(cost.type(), CV_32F);
        QCOMPARE(cost.cols, s.cols - t.cols + 1);
        QCOMPARE(cost.rows, s.rows - t.rows + 1);
        for (int y = 0; y < cost.rows; ++y)
            for (int x = 0; x < cost.cols; ++x) {
                double sum = 0;
                for (int ry = 0; ry < t.rows; ++ry)
                    for (int rx = 0; rx < t.cols; ++rx)
                        if (rim.at<uchar>(ry, rx))
                            for (int c = 0; c < 3; ++c) {
                                const double d = double(s.at<cv::Vec3b>(y + ry, x + rx)[c]) -
                                                 t.at<cv::Vec3b>(ry, rx)[c];
                                sum += d * d;
                            }
                if (std::abs(cost.at<float>(y, x) - sum) > 1e-5 * sum + 1e-3)
                    QFAIL(qPrintable(QStringLiteral("at %1, %2: %3 against %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(double(cost.at<float>(y, x)))
                                         .arg(sum)));
            }
    }

    // A mask's middle is cv::moments' centre of mass to the last bit: on blobs, a lone pixel,
    // a view into a larger mask (whose pixels outside it do not count) and a soft mask, whose
    // every nonzero pixel counts as set.
    void middleOfMatchesMoments() {
        cv::Mat whole(300, 410, CV_8U, cv::Scalar(0));
        cv::ellipse(whole, {140, 120}, {90, 40}, 30, 0, 360, cv::Scalar(255), cv::FILLED);
        cv::circle(whole, {330, 230}, 50, cv::Scalar(255), cv::FILLED);
        cv::Mat soft;
        cv::GaussianBlur(whole, soft, {9, 9}, 0);
        cv::Mat lone(37, 53, CV_8U, cv::Scalar(0));
        lone.at<uchar>(36, 52) = 1;
        for (const cv::Mat& mask :
             {whole, cv::Mat(whole(cv::Rect(101, 33, 250, 211))), soft, lone}) {
            const cv::Moments m = cv::moments(mask, true);
            const std::optional<cv::Point2d> middle = kv::photo::middleOf(mask);
            QVERIFY(middle);
            // (Exactly: QCOMPARE would let doubles differ in their last digits.)
            QVERIFY(middle->x == m.m10 / m.m00);
            QVERIFY(middle->y == m.m01 / m.m00);
        }
        QVERIFY(!kv::photo::middleOf(cv::Mat(20, 30, CV_8U, cv::Scalar(0))));
    }

    // A shrunk copy kept up to date by parts: shrunk whole, then after patches of the picture
    // change, shrunk again only where they reach, it has OpenCV's pixels for the whole changed
    // picture, at whole and broken factors, with patches on the picture's sides.
    void shrinkingByPartsMatchesOpenCv_data() {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::newRow("broken factor") << QSize(1572, 1600) << QSize(898, 914);
        QTest::newRow("twice") << QSize(1796, 1828) << QSize(898, 914);
        QTest::newRow("three times") << QSize(303, 201) << QSize(101, 67);
        QTest::newRow("barely shrunk") << QSize(211, 190) << QSize(200, 189);
        QTest::newRow("one side kept") << QSize(333, 190) << QSize(100, 190);
    }
    void shrinkingByPartsMatchesOpenCv() {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        cv::Mat picture(from.height(), from.width(), CV_8UC3);
        cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(256));
        const cv::Size shrunkSize(to.width(), to.height());
        // The whole picture shrunk by parts first (in bands, on OpenCV's threads), then patches.
        cv::Mat kept(shrunkSize, CV_8UC3, cv::Scalar::all(0));
        kv::photo::shrinkByAreaWithin(picture, kept, cv::Rect(0, 0, to.width(), to.height()));
        QRandomGenerator random(uint(from.width()));
        for (int i = 0; i < 12; ++i) {
            const int w = 1 + random.bounded(from.width() / 3),
                      h = 1 + random.bounded(from.height() / 3);
            // Every fourth patch on a side or a corner of the picture.
            const int x = i % 4 == 0 ? from.width() - w : random.bounded(from.width() - w + 1);
            const int y = i % 8 == 0 ? 0 : random.bounded(from.height() - h + 1);
            const cv::Rect patch(x, y, w, h);
            cv::randu(picture(patch), cv::Scalar::all(0), cv::Scalar::all(256));
            kv::photo::shrinkByAreaWithin(picture, kept,
                                          kv::photo::areaReach(picture.size(), shrunkSize, patch));
        }
        cv::Mat expected;
        cv::resize(picture, expected, shrunkSize, 0, 0, cv::INTER_AREA);
        cv::Mat apart;
        cv::absdiff(kept, expected, apart);
        QCOMPARE(cv::countNonZero(apart.reshape(1)), 0);
    }

    // A fill is smeared where it is smooth against the grain of the rest of its box; a fill
    // with grain like its ground's, or on smooth ground, is not.
    void aSmearedFillIsTold_data() {
        QTest::addColumn<bool>("grainyGround");
        QTest::addColumn<bool>("grainyFill");
        QTest::addColumn<bool>("smeared");
        QTest::newRow("smooth fill on grain") << true << false << true;
        QTest::newRow("grainy fill on grain") << true << true << false;
        QTest::newRow("smooth fill on smooth ground") << false << false << false;
    }
    void aSmearedFillIsTold() {
        QFETCH(bool, grainyGround);
        QFETCH(bool, grainyFill);
        QFETCH(bool, smeared);
        cv::RNG rng(5);
        const auto ground = [&](bool grainy, cv::Scalar colour) {
            cv::Mat picture(60, 60, CV_8UC3, colour);
            if (grainy) {
                cv::Mat grain(picture.size(), CV_8UC3);
                rng.fill(grain, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(12));
                cv::Mat noisy;
                picture.convertTo(noisy, CV_16SC3);
                cv::Mat grain16;
                grain.convertTo(grain16, CV_16SC3);
                cv::add(noisy, grain16, noisy);
                noisy.convertTo(picture, CV_8UC3);
            }
            return picture;
        };
        // A thing in the middle of the box taken away: its place filled, lighter than it was.
        const cv::Mat before = ground(grainyGround, cv::Scalar(90, 110, 130));
        cv::Mat after = before.clone();
        const cv::Rect place(16, 16, 28, 28);
        ground(grainyFill, cv::Scalar(150, 160, 170))(place).copyTo(after(place));
        QCOMPARE(kv::photo::smearedFill(before, after), smeared);
    }

    // A thing grown covers its ground, not the things beside it: more than a share of a
    // neighbour under it counts, a sliver of one does not, and neither does the card it lies on
    // nor a part of itself.
    void aGrownThingOverANeighbourIsTold_data() {
        QTest::addColumn<QRect>("other");
        QTest::addColumn<bool>("covered");
        // The thing is the square 20..39 grown to 14..45.
        QTest::newRow("the square beside it") << QRect(40, 20, 20, 20) << true;
        QTest::newRow("a sliver of one beyond it") << QRect(44, 20, 16, 20) << false;
        QTest::newRow("its card") << QRect(4, 4, 52, 52) << false;
        QTest::newRow("a part of it") << QRect(24, 24, 10, 10) << false;
    }
    void aGrownThingOverANeighbourIsTold() {
        QFETCH(QRect, other);
        QFETCH(bool, covered);
        cv::Mat own = cv::Mat::zeros(60, 60, CV_8U), grown = own.clone();
        own(cv::Rect(20, 20, 20, 20)).setTo(255);
        grown(cv::Rect(14, 14, 32, 32)).setTo(255);
        kv::photo::Neighbour near{cv::Mat::zeros(60, 60, CV_8U), other.width() * other.height()};
        near.thing(cv::Rect(other.x(), other.y(), other.width(), other.height())).setTo(255);
        QCOMPARE(kv::photo::coversNeighbour(grown, own, {near}, 0.15), covered);
    }

    // The grounds on each side of a thing, before and after it moves: a thing on the border
    // of two grounds moved across it carries its side along; moved along the border, or on
    // even ground, each side keeps its ground.
    void sidesApartTellsAMoveAcrossABorder_data() {
        QTest::addColumn<bool>("border");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("apart");
        QTest::newRow("across the border") << true << 16 << 0 << true;
        QTest::newRow("along the border") << true << 0 << 16 << false;
        QTest::newRow("on even ground") << false << 16 << 0 << false;
    }
    void sidesApartTellsAMoveAcrossABorder() {
        QFETCH(bool, border);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(bool, apart);
        // Orange on the left, and on the right orange again or a dark purple cloth, with a
        // little grain; the thing (taken away already) sat on the middle line.
        cv::Mat ground(96, 96, CV_8UC3, cv::Scalar(40, 140, 230));
        if (border)
            ground(cv::Rect(48, 0, 48, 96)).setTo(cv::Scalar(90, 30, 80));
        cv::Mat grain(ground.size(), CV_8UC3);
        cv::randn(grain, cv::Scalar::all(0), cv::Scalar::all(6));
        ground += grain;
        const auto rim = [](cv::Point middle) {
            cv::Mat ring = cv::Mat::zeros(96, 96, CV_8U);
            cv::circle(ring, middle, 14, cv::Scalar(255), cv::FILLED);
            cv::circle(ring, middle, 10, cv::Scalar(0), cv::FILLED);
            return ring;
        };
        const double distance =
            kv::photo::sidesApart(ground, rim({48, 40}), ground, rim({48 + dx, 40 + dy}));
        if (apart)
            QVERIFY2(distance > 50, qPrintable(QString::number(distance)));
        else
            QVERIFY2(distance < 20, qPrintable(QString::number(distance)));
    }

    // How sharply a photo is focused, place by place: a photo of things in focus before a
    // blurred background has out-of-focus places, also when a camera's lens leaves its
    // things a little soft; one sharp all over or soft all over has none (its softest edges
    // are its things' own).
    void focusTellsTheBlurredBackground_data() {
        QTest::addColumn<double>("topBlur"); // the Gaussian blur of the top part, photo pixels
        QTest::addColumn<double>("bottomBlur");
        QTest::addColumn<bool>("outOfFocus");
        QTest::newRow("sharp all over") << 0.0 << 0.0 << false;
        QTest::newRow("sharp before a blurred background") << 10.0 << 0.0 << true;
        QTest::newRow("a little soft before a blurred background") << 10.0 << 1.5 << true;
        QTest::newRow("soft all over") << 6.0 << 6.0 << false;
        QTest::newRow("a little soft all over") << 3.0 << 3.0 << false;
    }
    void focusTellsTheBlurredBackground() {
        QFETCH(double, topBlur);
        QFETCH(double, bottomBlur);
        QFETCH(bool, outOfFocus);
        const QSize size(1796, 1828);
        const cv::Mat base = bgrOf(depthOfField(kvtest::richPhoto(size, 5), topBlur, bottomBlur));
        const kv::photo::FocusMap focus(base);
        // The canvas grid's edges, as the painter finds them.
        const cv::Size canvas(kv::canvasSizePx().width(), kv::canvasSizePx().height());
        cv::Mat small, grey, gx, gy, gradient;
        cv::resize(base, small, canvas, 0, 0, cv::INTER_AREA);
        cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
        cv::Sobel(grey, gx, CV_32F, 1, 0);
        cv::Sobel(grey, gy, CV_32F, 0, 1);
        cv::magnitude(gx, gy, gradient);
        const cv::Mat edges = gradient > 48;
        const double below = focus.blurredBelow(edges);
        QCOMPARE(below > 0, outOfFocus);
        // The edges of the top part and of the bottom part, away from where they meet.
        const cv::Rect top(0, 0, canvas.width, canvas.height * 2 / 5);
        const cv::Rect bottom(0, canvas.height * 3 / 5, canvas.width, canvas.height * 2 / 5);
        const double topSharpness = focus.sharpness(top, edges(top));
        const double bottomSharpness = focus.sharpness(bottom, edges(bottom));
        if (outOfFocus) {
            QVERIFY2(topSharpness < below, qPrintable(QString::number(topSharpness)));
            QVERIFY2(bottomSharpness > 1.4 * below, qPrintable(QString::number(bottomSharpness)));
        } else {
            QVERIFY2(std::abs(topSharpness - bottomSharpness) < 0.5 * bottomSharpness,
                     qPrintable(QStringLiteral("%1 %2").arg(topSharpness).arg(bottomSharpness)));
        }
        QCOMPARE(focus.sharpness(top, cv::Mat::zeros(top.size(), CV_8U)), 0.0);
    }

    // In a photo of things in focus before a blurred background, every difference goes on
    // the things in focus, sharp or a little soft: a changed blob in the blur reads as a
    // smudge.
    void nothingChangesInTheBlur_data() {
        QTest::addColumn<double>("sharpBlur"); // the blur of the things in focus, photo pixels
        QTest::newRow("sharp things") << 0.0;
        QTest::newRow("things a little soft") << 1.5;
    }
    void nothingChangesInTheBlur() {
        QFETCH(double, sharpBlur);
        const QSize size(2560, 1600);
        const QImage photo = depthOfField(kvtest::richPhoto(size, 6), 10.0, sharpBlur);
        const kv::PhotoPuzzle puzzle = kv::photo::makePhotoPuzzle(photo, Level::Normal, 7);
        QCOMPARE(puzzle.problem, PhotoProblem::None);
        // The blurred top part, on the canvas: the base is the photo's middle at the canvas
        // shape, so the same share of its height. A thing on the blur's edge is half sharp
        // and may be changed; none wholly in the blur.
        const int blurredBottom = int(kv::canvasSizePx().height() * kBlurredShare);
        for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
            const QRect r = boxPixels(puzzle.boxes[i]);
            QVERIFY2(r.bottom() > blurredBottom,
                     qPrintable(QStringLiteral("box %1 (%2) at %3,%4 %5x%6 lies in the blur")
                                    .arg(i)
                                    .arg(int(puzzle.changes[i]))
                                    .arg(r.x())
                                    .arg(r.y())
                                    .arg(r.width())
                                    .arg(r.height())));
        }
    }

    // A long thing is turned only end over end: turned across its line (a streak of snow
    // across the slope, a bristle across the brush) it breaks the lie of all around it.
    // Made photos with sticks lying about on bare ground, each half red and half yellow, so
    // that a stick turned end over end changes along its own line, where one turned by a
    // quarter would change a cross.
    void aLongThingIsTurnedEndOverEnd() {
        const QSize canvas = kv::canvasSizePx();
        int turned = 0;
        for (const quint32 n : {1u, 2u, 3u, 4u, 5u, 6u}) {
            QImage photo = kvtest::richPhoto({2560, 1600}, n);
            std::vector<std::pair<QPointF, double>> sticks; // middles (canvas), angles
            {
                QRandomGenerator rng(n + 100);
                const std::vector<QPointF> spots = bareSpots(photo, n + 100, 24);
                QPainter p(&photo);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                for (const QPointF& at : spots) {
                    const double angle = rng.bounded(180.0);
                    p.save();
                    p.translate(at);
                    p.rotate(angle);
                    p.setBrush(QColor(200, 40, 30));
                    p.drawRect(QRectF(-70, -11, 70, 22));
                    p.setBrush(QColor(240, 220, 60));
                    p.drawRect(QRectF(0, -11, 70, 22));
                    p.restore();
                    sticks.push_back({onCanvas(at), angle});
                }
            }
            kvtest::addGrain(photo, 3, n + 7);
            for (const auto& [seed, puzzle] : normalPuzzles(photo)) {
                cv::Mat base, altered;
                cv::resize(bgrOf(puzzle.base), base, cv::Size(canvas.width(), canvas.height()), 0,
                           0, cv::INTER_AREA);
                cv::resize(bgrOf(puzzle.altered), altered, base.size(), 0, 0, cv::INTER_AREA);
                for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
                    if (puzzle.changes[i] != kv::PhotoChange::Turned)
                        continue;
                    const QRect r = boxPixels(puzzle.boxes[i]);
                    const auto in = [&](const auto& s) { return r.contains(s.first.toPoint()); };
                    if (std::count_if(sticks.begin(), sticks.end(), in) != 1)
                        continue;
                    const double line = std::find_if(sticks.begin(), sticks.end(), in)->second;
                    // The line of the change: the long axis of what plainly changed.
                    const cv::Rect box(r.x(), r.y(), r.width(), r.height());
                    cv::Mat diff;
                    cv::absdiff(base(box), altered(box), diff);
                    std::vector<cv::Mat> channels;
                    cv::split(diff, channels);
                    const cv::Mat changed =
                        cv::max(cv::max(channels[0], channels[1]), channels[2]) > 40;
                    const cv::Moments m = cv::moments(changed, true);
                    const double a = m.mu20 / m.m00, b = m.mu11 / m.m00, c = m.mu02 / m.m00;
                    const double spread = std::sqrt((a - c) * (a - c) + 4 * b * b);
                    const double along = (a + c + spread) / 2, across = (a + c - spread) / 2;
                    const double axis = 0.5 * std::atan2(2 * b, a - c) * 180 / M_PI;
                    const double off = std::abs(std::remainder(axis - line, 180.0));
                    const QString where = QStringLiteral("photo %1 seed %2 box %3: %4 times as "
                                                         "long as wide, %5 degrees off its line")
                                              .arg(n)
                                              .arg(seed)
                                              .arg(i)
                                              .arg(along / std::max(across, 1e-6))
                                              .arg(off);
                    QVERIFY2(along > 4 * across && off < 20, qPrintable(where));
                    ++turned;
                }
            }
        }
        QVERIFY2(turned >= 2, qPrintable(QString::number(turned)));
    }

    // A thing lit from above is not turned: turned, its light falls from below (a sill over
    // its shadow, a cornice's lit top, a tuft of grass over its shade). Made photos with
    // ledges lying about on bare ground, each a lit top over a shaded face of the same stuff;
    // wherever a turn is painted over a ledge, the ledge's upper half stays the lighter. A
    // ledge of two colours (yellow over red) is no lit thing, and is turned like any other.
    void aThingLitFromAboveIsNotTurned_data() {
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("face");
        QTest::addColumn<bool>("lit");
        QTest::newRow("stone sill") << QColor(235, 230, 215) << QColor(105, 100, 90) << true;
        QTest::newRow("stone, softly lit")
            << QColor(205, 200, 188) << QColor(160, 155, 145) << true;
        QTest::newRow("moss over its shade") << QColor(120, 170, 60) << QColor(50, 75, 25) << true;
        QTest::newRow("ochre over its shade")
            << QColor(225, 180, 90) << QColor(120, 85, 40) << true;
        QTest::newRow("yellow over red") << QColor(240, 210, 40) << QColor(190, 40, 40) << false;
    }

    void aThingLitFromAboveIsNotTurned() {
        QFETCH(QColor, top);
        QFETCH(QColor, face);
        QFETCH(bool, lit);
        const QSize canvas = kv::canvasSizePx();
        int changed = 0, turned = 0;
        QStringList faults;
        for (const quint32 n : {1u, 2u, 3u, 4u, 5u, 6u}) {
            QImage photo = kvtest::richPhoto({2560, 1600}, n);
            const std::vector<QPointF> ledges = bareSpots(photo, n + 200, 24);
            {
                QPainter p(&photo);
                p.setPen(Qt::NoPen);
                for (const QPointF& at : ledges) {
                    p.fillRect(QRectF(at.x() - 60, at.y() - 20, 120, 20), top);
                    p.fillRect(QRectF(at.x() - 60, at.y(), 120, 20), face);
                }
            }
            kvtest::addGrain(photo, 3, n + 7);
            for (const auto& [seed, puzzle] : normalPuzzles(photo)) {
                const QImage altered =
                    puzzle.altered.scaled(canvas, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                const auto light = [&](const QRect& r) {
                    double sum = 0;
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        for (int x = r.left(); x <= r.right(); ++x)
                            sum += qGray(altered.pixel(x, y));
                    return sum / (r.width() * r.height());
                };
                for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
                    const QRect box = boxPixels(puzzle.boxes[i]);
                    for (const QPointF& at : ledges) {
                        const QPoint middle = onCanvas(at).toPoint();
                        if (!box.contains(middle))
                            continue;
                        ++changed;
                        if (puzzle.changes[i] != kv::PhotoChange::Turned)
                            continue;
                        ++turned;
                        // The ledge is 8 x 3 canvas pixels a half; its halves a little inside.
                        const double upper = light(QRect(middle.x() - 3, middle.y() - 2, 7, 2));
                        const double lower = light(QRect(middle.x() - 3, middle.y() + 1, 7, 2));
                        if (lit && upper < lower - 20)
                            faults << QStringLiteral("photo %1 seed %2 box %3: %4 above, %5 below")
                                          .arg(n)
                                          .arg(seed)
                                          .arg(i)
                                          .arg(upper, 0, 'f', 0)
                                          .arg(lower, 0, 'f', 0);
                    }
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // The ledges are things the painter changes.
        QVERIFY2(changed >= 10, qPrintable(QString::number(changed)));
        if (!lit)
            QVERIFY2(turned > 0, "no ledge of two colours was turned");
    }

    // A grained thing keeps the lie of its grain: turned a quarter or mirrored, the strands of
    // a tuft laid along the strands of its ground run across them and read as a smudge. A
    // made photo of ground in diagonal strands with tufts of lighter strands lying the same
    // way; wherever a mirror or a turn is painted over a tuft, its strands run as before.
    void aGrainedThingKeepsTheLieOfItsGrain() {
        const QSize size(kv::photo::kLargestBaseWidth, kv::photo::kLargestBaseHeight);
        QImage photo(size, QImage::Format_RGB32);
        photo.fill(QColor(85, 65, 45));
        QRandomGenerator rng(5);
        std::vector<QPointF> tufts;
        {
            QPainter p(&photo);
            p.setRenderHint(QPainter::Antialiasing);
            // Strands at 45 degrees, every 7 pixels, of a jittered brown.
            const auto strands = [&](const QColor& colour, int spread) {
                for (int k = -size.height(); k < size.width(); k += 7) {
                    const int d = int(rng.bounded(2 * spread + 1)) - spread;
                    p.setPen(
                        QPen(QColor(colour.red() + d, colour.green() + d, colour.blue() + d), 2.5));
                    p.drawLine(QPointF(k, size.height()), QPointF(k + size.height(), 0));
                }
            };
            strands(QColor(130, 100, 70), 20);
            // Tufts of several colours, each lopsided (a turn or a mirror shows), and plain
            // pebbles between them.
            const QColor tuftColours[] = {
                {215, 190, 120}, {190, 210, 140}, {225, 170, 110}, {200, 200, 180}};
            const QColor pebbleColours[] = {{70, 90, 150}, {160, 60, 50}, {220, 220, 210}};
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 5; ++col) {
                    const QPointF at(200 + col * 340 + rng.bounded(60.0),
                                     220 + row * 340 + rng.bounded(60.0));
                    const QColor light = tuftColours[(row + 2 * col) % 4];
                    tufts.push_back(at);
                    QPainterPath tuft;
                    tuft.addEllipse(at, 70, 42);
                    tuft.addEllipse(at + QPointF(45, -32), 34, 26);
                    p.save();
                    p.setClipPath(tuft.simplified());
                    p.fillRect(photo.rect(), light);
                    strands(light.darker(140), 10);
                    p.restore();
                    if (row < 4 && col < 4) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(pebbleColours[(row + col) % 3]);
                        const QPointF between = at + QPointF(170, 170);
                        p.drawEllipse(QRectF(between.x() - 30, between.y() - 22,
                                             40 + rng.bounded(30.0), 30 + rng.bounded(20.0)));
                    }
                }
        }
        kvtest::addGrain(photo, 3, 9);
        // The main direction of the gradients of `picture` in a square of 41 pixels about
        // `at` (degrees, modulo 180), and how plainly they share it.
        const auto grain = [](const QImage& picture, const QPointF& at) {
            const QImage part = picture.copy(QRect(int(at.x()) - 20, int(at.y()) - 20, 41, 41))
                                    .convertToFormat(QImage::Format_Grayscale8);
            const cv::Mat grey(part.height(), part.width(), CV_8U,
                               const_cast<uchar*>(part.constBits()), size_t(part.bytesPerLine()));
            cv::Mat gx, gy;
            cv::Sobel(grey, gx, CV_32F, 1, 0);
            cv::Sobel(grey, gy, CV_32F, 0, 1);
            const double a = cv::sum(gx.mul(gx))[0], b = cv::sum(gy.mul(gy))[0];
            const double c = cv::sum(gx.mul(gy))[0];
            return std::pair(0.5 * std::atan2(2 * c, a - b) * 180 / CV_PI,
                             std::hypot(a - b, 2 * c) / (a + b));
        };
        const double panel = double(kv::canvasSizePx().width()) / size.width();
        int lifted = 0;
        QStringList faults;
        for (const auto& [seed, puzzle] : normalPuzzles(photo)) {
            QCOMPARE(puzzle.base.size(), size);
            for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
                const kv::PhotoChange kind = puzzle.changes[i];
                if (kind != kv::PhotoChange::Mirrored && kind != kv::PhotoChange::Turned)
                    continue;
                const QRect box = boxPixels(puzzle.boxes[i]);
                for (const QPointF& at : tufts) {
                    if (!box.contains((at * panel).toPoint()))
                        continue;
                    ++lifted;
                    const auto [before, plain] = grain(puzzle.base, at);
                    const double after = grain(puzzle.altered, at).first;
                    const double turned = std::fmod(std::abs(after - before), 180.0);
                    if (plain > 0.5 && std::min(turned, 180 - turned) > 30)
                        faults << QStringLiteral("seed %1 box %2 (%3): the strands at %4 lie at "
                                                 "%5 degrees, were %6")
                                      .arg(seed)
                                      .arg(i)
                                      .arg(kind == kv::PhotoChange::Mirrored ? "mirrored"
                                                                             : "turned")
                                      .arg(QStringLiteral("%1,%2").arg(at.x()).arg(at.y()))
                                      .arg(after, 0, 'f', 0)
                                      .arg(before, 0, 'f', 0);
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // Tufts are things the painter turns and mirrors.
        QVERIFY2(lifted >= 3, qPrintable(QString::number(lifted)));
    }

    // A piece of something larger (a corbel of a cornice, a length of a sill, a stretch of a
    // roof) is neither mirrored, turned, resized nor moved, nor copied elsewhere: it comes
    // loose from the rest and floats as a blob. A made photo of sand with boulders of mossy
    // stone, too large to change, each with wedges of the same stone jutting out of it, and
    // pebbles between them; the painter finds the wedges' ends as things, no such change is
    // painted over the stone (taking a wedge's end away or recolouring it may be), and no copy
    // lays stone where there was none.
    void aPieceOfSomethingLargerStaysInPlace() {
        const QSize size(kv::photo::kLargestBaseWidth, kv::photo::kLargestBaseHeight);
        QImage photo(size, QImage::Format_RGB32);
        const QColor sand(215, 200, 165), stone(120, 150, 110);
        photo.fill(sand);
        QImage stoneMask(size, QImage::Format_Grayscale8);
        stoneMask.fill(0);
        QRandomGenerator rng(5);
        {
            QPainter p(&photo), m(&stoneMask);
            for (QPainter* q : {&p, &m}) {
                q->setRenderHint(QPainter::Antialiasing);
                q->setPen(Qt::NoPen);
            }
            const QColor pebbleColours[] = {
                {70, 90, 150}, {160, 60, 50}, {245, 245, 240}, {40, 40, 40}};
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column) {
                    const QPointF middle(300 + column * 600 + rng.bounded(60.0),
                                         300 + row * 610 + rng.bounded(60.0));
                    QPainterPath boulder;
                    boulder.setFillRule(Qt::WindingFill);
                    boulder.addEllipse(middle, 170, 150);
                    // Wedges, wide at the boulder and narrow at their ends.
                    const double first = rng.bounded(90.0);
                    for (double angle = first; angle < first + 360; angle += 90) {
                        const QTransform t = QTransform()
                                                 .translate(middle.x(), middle.y())
                                                 .rotate(angle + rng.bounded(30.0));
                        boulder.addPolygon(t.map(QPolygonF({QPointF(120, -45), QPointF(245, -15),
                                                            QPointF(245, 15), QPointF(120, 45)})));
                    }
                    p.setBrush(stone);
                    p.drawPath(boulder.simplified());
                    m.setBrush(Qt::white);
                    m.drawPath(boulder.simplified());
                }
            m.end();
            // A few pebbles where the sand is bare for 90 pixels around, 150 pixels apart.
            std::vector<QPointF> pebbles;
            const auto bare = [&](const QPointF& at) {
                for (int dy = -90; dy <= 90; dy += 15)
                    for (int dx = -90; dx <= 90; dx += 15) {
                        const QPoint q = (at + QPointF(dx, dy)).toPoint();
                        if (!stoneMask.rect().contains(q) || qGray(stoneMask.pixel(q)) > 0)
                            return false;
                    }
                return std::none_of(pebbles.begin(), pebbles.end(),
                                    [&](const QPointF& o) { return QLineF(o, at).length() < 150; });
            };
            for (int tries = 0; tries < 3000 && pebbles.size() < 8; ++tries) {
                const QPointF at(rng.bounded(double(size.width())),
                                 rng.bounded(double(size.height())));
                if (!bare(at))
                    continue;
                pebbles.push_back(at);
                QPainterPath pebble;
                pebble.setFillRule(Qt::WindingFill);
                pebble.addEllipse(at, 34 + rng.bounded(12.0), 24 + rng.bounded(10.0));
                pebble.addEllipse(at + QPointF(24, 18), 16, 12);
                p.setBrush(pebbleColours[pebbles.size() % 4]);
                p.drawPath(pebble.simplified());
            }
        }
        // Softened a little, as a lens would, then its grain.
        photo = depthOfField(photo, 1.5, 1.5);
        const double panel = double(kv::canvasSizePx().width()) / size.width();
        QStringList faults;
        const auto isStone = [&](QRgb c) {
            return std::abs(qRed(c) - stone.red()) + std::abs(qGreen(c) - stone.green()) +
                       std::abs(qBlue(c) - stone.blue()) <
                   45;
        };
        const auto puzzles = normalPuzzles(photo);
        for (const auto& [seed, puzzle] : puzzles) {
            for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
                const kv::PhotoChange kind = puzzle.changes[i];
                const QRectF b = QRectF(boxPixels(puzzle.boxes[i]));
                const QPointF middle = b.center() / panel;
                if (kind == kv::PhotoChange::Duplicated || kind == kv::PhotoChange::Added) {
                    // Stone where the base has none: a wedge's end copied onto the sand.
                    const QRect r = QRectF(b.topLeft() / panel, b.bottomRight() / panel).toRect();
                    int laid = 0;
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        for (int x = r.left(); x <= r.right(); ++x)
                            laid += isStone(puzzle.altered.pixel(x, y)) &&
                                    !isStone(puzzle.base.pixel(x, y));
                    if (laid > 100)
                        faults << QStringLiteral("seed %1 box %2: %3 pixels of stone copied")
                                      .arg(seed)
                                      .arg(i)
                                      .arg(laid);
                }
                if (qGray(stoneMask.pixel(middle.toPoint())) < 128)
                    continue;
                static const std::map<kv::PhotoChange, QString> lifted{
                    {kv::PhotoChange::Mirrored, QStringLiteral("mirrored")},
                    {kv::PhotoChange::Turned, QStringLiteral("turned")},
                    {kv::PhotoChange::Resized, QStringLiteral("resized")},
                    {kv::PhotoChange::Moved, QStringLiteral("moved")}};
                if (const auto it = lifted.find(kind); it != lifted.end())
                    faults << QStringLiteral("seed %1 box %2: %3 over the stone")
                                  .arg(seed)
                                  .arg(i)
                                  .arg(it->second);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // Without those changes the photo still gives its puzzles.
        QCOMPARE(puzzles.size(), size_t(3));
    }

    // A thing on the border of two grounds is neither mirrored nor turned: the side of it that
    // lay against one ground would come to lie against the other (a cornice's lit face against
    // the sky, the edge of a cheek in the fur). A made photo of stripes of sand and soil with
    // clumps lying across the soft borders between them, each lit by the ground beside it
    // (its side by the sand the lighter); wherever a mirror or a turn is painted over a clump,
    // its lighter side still lies by the sand.
    void aThingOnABorderKeepsItsSides() {
        const QSize size(kv::photo::kLargestBaseWidth, kv::photo::kLargestBaseHeight);
        QImage photo(size, QImage::Format_RGB32);
        QRandomGenerator rng(8);
        // The clumps' middles, each with whether the sand lies to its left.
        std::vector<std::pair<QPointF, bool>> clumps;
        {
            QPainter p(&photo);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // Each border a soft one, over 200 pixels, as a cliff meets the sky in a photo: a
            // thing lying on it stands out from both grounds.
            constexpr int stripe = 360;
            const QColor sand(235, 225, 200), soil(60, 45, 35);
            for (int x = 0; x < size.width(); x += stripe)
                p.fillRect(QRect(x, 0, stripe, size.height()), (x / stripe) % 2 ? soil : sand);
            for (int border = stripe; border < size.width(); border += stripe) {
                const bool sandLeft = (border / stripe) % 2;
                QLinearGradient soft(border - 100, 0, border + 100, 0);
                soft.setColorAt(0, sandLeft ? sand : soil);
                soft.setColorAt(1, sandLeft ? soil : sand);
                p.fillRect(QRect(border - 100, 0, 200, size.height()), soft);
            }
            const QColor clumpColours[] = {{60, 150, 60}, {60, 110, 200}, {200, 60, 60}};
            const QColor pebbleColours[] = {
                {70, 90, 150}, {160, 60, 50}, {235, 235, 225}, {40, 40, 40}};
            // Two fifths of the ground's colour in the clump's side by it.
            const auto mixed = [](const QColor& a, const QColor& b) {
                return QColor((3 * a.red() + 2 * b.red()) / 5, (3 * a.green() + 2 * b.green()) / 5,
                              (3 * a.blue() + 2 * b.blue()) / 5);
            };
            for (int border = stripe; border < size.width(); border += stripe) {
                const bool sandLeft = (border / stripe) % 2;
                for (int y = 180; y < size.height() - 150; y += 330) {
                    const QPointF at(border, y + rng.bounded(60.0));
                    const QColor colour = clumpColours[clumps.size() % 3];
                    clumps.emplace_back(at, sandLeft);
                    QLinearGradient lit(at.x() - 40, 0, at.x() + 40, 0);
                    lit.setColorAt(0, mixed(colour, sandLeft ? sand : soil));
                    lit.setColorAt(1, mixed(colour, sandLeft ? soil : sand));
                    p.setBrush(lit);
                    p.drawEllipse(at, 44, 30);
                    const QPointF pebble(border - stripe / 2.0 + rng.bounded(40.0),
                                         y + 165 + rng.bounded(40.0));
                    QPainterPath stone;
                    stone.setFillRule(Qt::WindingFill);
                    stone.addEllipse(pebble, 34 + rng.bounded(12.0), 24 + rng.bounded(10.0));
                    stone.addEllipse(pebble + QPointF(24, 18), 16, 12);
                    p.setBrush(pebbleColours[(clumps.size() + size_t(y)) % 4]);
                    p.drawPath(stone.simplified());
                }
            }
        }
        kvtest::addGrain(photo, 4, 12);
        const auto light = [](const QImage& picture, const QRect& r) {
            double sum = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    sum += qGray(picture.pixel(x, y));
            return sum / (r.width() * r.height());
        };
        const double panel = double(kv::canvasSizePx().width()) / size.width();
        int changed = 0;
        QStringList faults;
        // Six seeds: a clump is a thing the painter changes only now and then.
        for (const auto& [seed, puzzle] : normalPuzzles(photo, 6)) {
            for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
                const kv::PhotoChange kind = puzzle.changes[i];
                const QRect box = boxPixels(puzzle.boxes[i]);
                for (const auto& [at, sandLeft] : clumps) {
                    if (!box.contains((at * panel).toPoint()))
                        continue;
                    ++changed;
                    if (kind != kv::PhotoChange::Mirrored && kind != kv::PhotoChange::Turned)
                        continue;
                    // The clump's sides a little inside it, the side by the sand first: in the
                    // base that side is the lighter by some 25 grey levels.
                    const QPoint middle = at.toPoint();
                    const QRect leftSide(middle.x() - 30, middle.y() - 8, 14, 16);
                    const QRect rightSide(middle.x() + 16, middle.y() - 8, 14, 16);
                    const QRect bySand = sandLeft ? leftSide : rightSide;
                    const QRect bySoil = sandLeft ? rightSide : leftSide;
                    const double before = light(puzzle.base, bySand) - light(puzzle.base, bySoil);
                    const double after =
                        light(puzzle.altered, bySand) - light(puzzle.altered, bySoil);
                    if (after < before / 2)
                        faults << QStringLiteral("seed %1 box %2 (%3): the side by the sand %4 "
                                                 "lighter, was %5")
                                      .arg(seed)
                                      .arg(i)
                                      .arg(kind == kv::PhotoChange::Mirrored ? "mirrored"
                                                                             : "turned")
                                      .arg(after, 0, 'f', 0)
                                      .arg(before, 0, 'f', 0);
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // The clumps are things the painter changes.
        QVERIFY2(changed >= 3, qPrintable(QString::number(changed)));
    }

    // A thing doubled is a second one of a thing of the photo, standing on bare ground: where
    // its box lies the base shows only ground, and what the altered picture shows there is
    // found elsewhere in the base as it is. Made photos of things on grass, at 普通.
    void aThingDoubledStandsOnBareGround() {
        const QSize canvas = kv::canvasSizePx();
        int doubled = 0;
        for (const quint32 n : {1u, 2u, 3u}) {
            const kv::PhotoPuzzle puzzle =
                kv::photo::makePhotoPuzzle(kvtest::richPhoto({2560, 1600}, n), Level::Normal, 7);
            QCOMPARE(puzzle.problem, PhotoProblem::None);
            cv::Mat base, altered, baseGrey;
            cv::resize(bgrOf(puzzle.base), base, cv::Size(canvas.width(), canvas.height()), 0, 0,
                       cv::INTER_AREA);
            cv::resize(bgrOf(puzzle.altered), altered, base.size(), 0, 0, cv::INTER_AREA);
            cv::cvtColor(base, baseGrey, cv::COLOR_BGR2GRAY);
            for (size_t i = 0; i < puzzle.boxes.size(); ++i) {
                if (puzzle.changes[i] != kv::PhotoChange::Doubled)
                    continue;
                ++doubled;
                const QRect r = boxPixels(puzzle.boxes[i]);
                const cv::Rect box(r.x(), r.y(), r.width(), r.height());
                const QString where =
                    QStringLiteral("photo %1, box %2 at %3,%4").arg(n).arg(i).arg(r.x()).arg(r.y());
                cv::Scalar mean, spread;
                cv::meanStdDev(baseGrey(box), mean, spread);
                QVERIFY2(spread[0] < 8, qPrintable(where + QStringLiteral(": the base is no bare "
                                                                          "ground there (%1)")
                                                               .arg(spread[0])));
                cv::Mat match;
                cv::matchTemplate(base, altered(box), match, cv::TM_CCOEFF_NORMED);
                double best = 0;
                cv::Point at;
                cv::minMaxLoc(match, nullptr, &best, nullptr, &at);
                QVERIFY2(best > 0.8, qPrintable(where + QStringLiteral(": no thing of the base "
                                                                       "like it (%1)")
                                                            .arg(best)));
                QVERIFY2((cv::Rect(at, box.size()) & box).area() == 0, qPrintable(where));
            }
        }
        QVERIFY2(doubled > 0, "no thing doubled in three photos of things on grass");
    }

    void cropKeepsTheMiddle() {
        // Left third red, middle green, right third blue: a wide photo keeps the green.
        QImage photo(3000, 1000, QImage::Format_RGB32);
        QPainter p(&photo);
        p.fillRect(0, 0, 1000, 1000, Qt::red);
        p.fillRect(1000, 0, 1000, 1000, Qt::green);
        p.fillRect(2000, 0, 1000, 1000, Qt::blue);
        p.end();
        const QImage base = kv::photo::cropToCanvas(photo);
        QCOMPARE(base.size(), kv::photo::baseSizeFor(photo.size()));
        QCOMPARE(base.pixelColor(5, 500), QColor(Qt::green));
        QCOMPARE(base.pixelColor(base.width() - 5, 500), QColor(Qt::green));
    }

  private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

KV_TEST_MAIN(TestPhotoPuzzle)
#include "tst_photopuzzle.moc"
