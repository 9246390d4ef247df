/*
 * Finds photos in folders, reads their sizes from the file headers, and hands them in shuffled
 * order to a painter until one yields enough differences, then converts that puzzle to a set held
 * in memory. The free functions keep no state; PhotoSupply chains them in one background job at a
 * time. The job gets copies of everything it uses, so the cancel flag is all it shares with the
 * object. Its result comes back through finish, which stores it until take moves it out. A job and
 * a ready result never exist together: start clears the one, finish fills it.
 */
#include "game/photosource.h"

#include "base/log.h"
#include "game/gamerules.h"
#include "pictures/pictureheader.h"
#include "store/canvas.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <deque>

namespace kv {

namespace {

bool photoSuffix(const QString& suffix) {
    return suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
}

// With an empty path this gives the bare prefix, such as "1|", which start uses both to pick a
// level's entries and to cut the path out again. The separator keeps level 1 from matching a level
// 10.
QString refusedKey(scenes::Level level, const QString& path) {
    return QString::number(int(level)) + u'|' + path;
}

} // namespace

QString picturesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QStringList photoFolders() {
    QStringList folders;
    const QString pictures = picturesFolder();
    if (!pictures.isEmpty())
        folders << pictures;
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        for (const QLatin1String name : {QLatin1String("backgrounds"), QLatin1String("wallpapers")})
            folders << QDir(data).filePath(name);
    folders.removeDuplicates();
    return folders;
}

// A 600 x 800 photo passes and a 1200 x 500 one fails on its short side. The invalid size returned
// for an unreadable header is negative, so it fails here too and needs no check of its own.
bool largeEnoughPhoto(QSize pixels) {
    return std::max(pixels.width(), pixels.height()) >= kSmallestPhotoLongSide &&
           std::min(pixels.width(), pixels.height()) >= kSmallestPhotoShortSide;
}

QSize photoSizeFromHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A JPEG's frame header follows its metadata (camera data with a thumbnail, a colour
    // profile): mostly within the first 64 KB, and never read past the first megabyte.
    constexpr qint64 kFirstRead = 64 * 1024;
    constexpr qint64 kMostRead = 1024 * 1024;
    QByteArray head = file.read(kFirstRead);
    // A function rather than a stored pointer, because appending to `head` below can move its
    // buffer.
    const auto bytes = [&] { return reinterpret_cast<const unsigned char*>(head.constData()); };
    const PngSize png = inspectPngSize(bytes(), std::size_t(head.size()));
    // The bound keeps the unsigned PNG sizes within int before the conversion.
    if (png.ok)
        return png.width > 1u << 30 || png.height > 1u << 30
                   ? QSize()
                   : QSize(int(png.width), int(png.height));
    for (;;) {
        // The header is inspected from the start each time. A truncated verdict is expected, since
        // just part of the file is in memory; it does no harm once both sizes are known.
        const JpegHeader jpeg = inspectJpeg(bytes(), std::size_t(head.size()));
        const bool sized = jpeg.width > 0 && jpeg.height > 0;
        if (sized &&
            (jpeg.verdict == PictureVerdict::Ok || jpeg.verdict == PictureVerdict::Truncated))
            return QSize(jpeg.width, jpeg.height);
        // Only a JPEG cut short before its frame header is worth reading further.
        if (sized || jpeg.verdict != PictureVerdict::Truncated || head.size() >= kMostRead ||
            file.atEnd())
            return {};
        // Doubles what is held: 64 KB, 128 KB and so on to 1024 KB, with the second bound stopping
        // the last step from passing the limit.
        const QByteArray more = file.read(std::min(head.size(), kMostRead - head.size()));
        if (more.isEmpty())
            return {};
        head += more;
    }
}

// Breadth first: new folders join the back of the queue, so depths never decrease and a folder
// reachable by several ways is entered at its smallest depth, leaving the most levels to search
// below it.
PhotoSearch findPhotos(const QStringList& folders, const PhotoSearchLimits& limits,
                       const std::atomic_bool* cancelled) {
    PhotoSearch search;
    // QDeadlineTimer takes a negative time as "never expires", so a negative limit is raised to
    // zero, which expires at once.
    const QDeadlineTimer deadline(std::max(0, limits.milliseconds));
    QSet<QString> entered; // canonical folders: a link back up is entered only once
    QSet<QString> found;   // canonical photo paths: two links to one photo count once
    struct Folder {
        QString path;
        int depth;
    };
    std::deque<Folder> waiting;
    for (const QString& folder : folders)
        waiting.push_back({folder, 0});
    int entries = 0;
    const auto stop = [&] {
        return entries >= limits.entries || deadline.hasExpired() ||
               (cancelled && cancelled->load(std::memory_order_relaxed));
    };
    while (!waiting.empty()) {
        const Folder folder = waiting.front();
        waiting.pop_front();
        // The canonical path is empty for a folder that doesn't exist, which is how missing
        // folders are passed over.
        const QString canonical = QFileInfo(folder.path).canonicalFilePath();
        if (canonical.isEmpty() || entered.contains(canonical) || !QFileInfo(canonical).isDir())
            continue;
        entered.insert(canonical);
        // Entries are read one at a time, so a folder of a hundred thousand files costs only
        // the entries the bounds allow.
        QDirIterator it(canonical, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            // Asked once another entry is known to exist, so a search that uses up its entries
            // exactly at the end is not marked as cut.
            if (stop()) {
                search.cut = true;
                return search;
            }
            ++entries;
            it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isDir()) {
                // Searched folders have depth 0. With a limit of 4, a folder at depth 3 still
                // queues its subfolders and one at depth 4 doesn't.
                if (folder.depth < limits.depth)
                    waiting.push_back({info.filePath(), folder.depth + 1});
                continue;
            }
            if (!photoSuffix(info.suffix()) || !info.isFile())
                continue;
            const QString photo = info.canonicalFilePath();
            // The header is read last, so a photo already found costs no second opening of the
            // file.
            if (photo.isEmpty() || found.contains(photo) ||
                !largeEnoughPhoto(photoSizeFromHeader(photo)))
                continue;
            found.insert(photo);
            search.photos << photo;
            if (search.photos.size() >= limits.photos) {
                search.cut = !waiting.empty() || it.hasNext();
                return search;
            }
        }
    }
    return search;
}

QStringList photoOrder(const QStringList& photos, const QString& last, quint32 seed) {
    QStringList order = photos;
    // Removes `last` when some other photo remains; otherwise the list would end up empty.
    if (order.size() > 1 && order.size() > order.count(last))
        order.removeAll(last);
    // Fisher-Yates with the game's seed: the same seed gives the same order everywhere.
    QRandomGenerator random(seed);
    // The bound i + 1 is exclusive, so the partner is drawn from 0 to i and an item may stay in
    // place.
    for (qsizetype i = order.size() - 1; i > 0; --i)
        order.swapItemsAt(i, qsizetype(random.bounded(quint32(i + 1))));
    return order;
}

PhotoGame makePhotoGame(const QStringList& photos, const QString& last, scenes::Level level,
                        quint32 seed, const PhotoPainter& painter, int tries,
                        const std::atomic_bool* cancelled, QDeadlineTimer deadline) {
    PhotoGame game;
    game.level = level;
    game.photosFound = int(photos.size());
    game.avoided = last;
    if (photos.isEmpty()) {
        game.problem = PhotoGameProblem::NoPhotos;
        return game;
    }
    QStringList order = photoOrder(photos, last, seed);
    // The cap comes before `last` is added back, so with 16 tries and 40 photos up to 17 may be
    // painted.
    order = order.mid(0, std::max(0, tries));
    // The photo of the game before comes again only when no other one works.
    if (!order.contains(last) && photos.contains(last))
        order << last;
    for (int k = 0; k < order.size(); ++k) {
        const QString& path = order[k];
        // The first photo is tried even when the time is already up. Later ones are passed over
        // with continue, not break, so that `last` at the end of the order still gets its turn.
        if (k > 0 && deadline.hasExpired() && path != last)
            continue;
        if (cancelled && cancelled->load()) {
            game.problem = PhotoGameProblem::Cancelled;
            return game;
        }
        QString error;
        std::optional<PhotoPuzzle> puzzle = painter(path, level, seed + quint32(k), error);
        // No value means there is no painter at all, so trying further photos would fail the same
        // way.
        if (!puzzle) {
            game.problem = PhotoGameProblem::NoPainter;
            game.error = error;
            return game;
        }
        if (puzzle->problem == PhotoProblem::None &&
            puzzle->boxes.size() >= std::size_t(kDifferencesPerGame)) {
            game.problem = PhotoGameProblem::None;
            game.path = path;
            game.puzzle = std::move(*puzzle);
            return game;
        }
        qCInfo(lcGame) << "Photo refused for a puzzle:" << path << int(puzzle->problem);
        game.refused << path;
    }
    game.problem = PhotoGameProblem::NoneAccepted;
    return game;
}

// A box from 100.4 with width 50.3 ends at 150.7 and becomes 100 to 151, width 51. The right and
// bottom edges are clamped to no less than left and top, so a box beyond the canvas gets size
// zero, never a negative one.
PictureSet photoPictureSet(const PhotoGame& game) {
    PictureSet set{QFileInfo(game.path).fileName(), game.puzzle.base, game.puzzle.altered, {}};
    set.regions.reserve(game.puzzle.boxes.size());
    for (const RegionTwips& box : game.puzzle.boxes) {
        // Outward, so the whole change lies inside its region.
        const double left =
            std::clamp(std::floor(double(box.left)), 0.0, double(kCanvasWidthTwips));
        const double top = std::clamp(std::floor(double(box.top)), 0.0, double(kCanvasHeightTwips));
        const double right =
            std::clamp(std::ceil(double(box.left + box.width)), left, double(kCanvasWidthTwips));
        const double bottom =
            std::clamp(std::ceil(double(box.top + box.height)), top, double(kCanvasHeightTwips));
        set.regions.push_back(Region{std::int16_t(left), std::int16_t(top),
                                     std::int16_t(right - left), std::int16_t(bottom - top)});
    }
    return set;
}

PhotoSupply::PhotoSupply(QObject* parent) : PhotoSupply(Settings{}, parent) {}

PhotoSupply::PhotoSupply(Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)),
      watcher_(new QFutureWatcher<PhotoGame>(this)) {
    connect(watcher_, &QFutureWatcher<PhotoGame>::finished, this, &PhotoSupply::finish);
}

PhotoSupply::~PhotoSupply() {
    // The job sees the flag between entries and between photos; the painting under way
    // ends on its own and its result goes nowhere.
    if (cancelled_)
        cancelled_->store(true);
}

// While a job runs, one wish is kept and the latest wins. With Easy running, asking for Hard and
// then Easy again withdraws Hard. A ready failure counts as ready too, until it is taken or
// discarded.
void PhotoSupply::prepare(scenes::Level level, quint32 seed) {
    if (runningLevel_) {
        if (*runningLevel_ != level)
            next_ = std::pair{level, seed};
        else
            next_.reset();
        return;
    }
    if (ready_ && ready_->level == level)
        return;
    start(level, seed);
}

std::optional<PhotoGame> PhotoSupply::take(scenes::Level level) {
    if (!ready_ || ready_->level != level)
        return std::nullopt;
    PhotoGame game = std::move(*ready_);
    ready_.reset();
    // A job started before the last photo was taken may have chosen it again.
    if (game.problem == PhotoGameProblem::None && game.path == last_ && game.avoided != last_)
        return std::nullopt;
    if (game.problem == PhotoGameProblem::None)
        last_ = game.path;
    return game;
}

void PhotoSupply::discardReady() {
    ready_.reset();
}

bool PhotoSupply::busy() const {
    return runningLevel_.has_value();
}

// Calls finish directly instead of waiting for the event loop. A job wanted for another level may
// start there, so busy() can still be true afterwards.
void PhotoSupply::waitForDone() {
    if (!runningLevel_)
        return;
    future_.waitForFinished();
    finish();
}

// Must be called with no job under way, which prepare and finish both check first. Each job gets a
// new flag of its own.
void PhotoSupply::start(scenes::Level level, quint32 seed) {
    ready_.reset();
    runningLevel_ = level;
    cancelled_ = std::make_shared<std::atomic_bool>(false);
    QStringList skip;
    for (const QString& key : std::as_const(refused_))
        if (key.startsWith(refusedKey(level, {})))
            skip << key.mid(refusedKey(level, {}).size());
    // Captures no `this`: the job may outlive the object, and the shared pointer keeps the flag
    // alive for it.
    future_ = QtConcurrent::run([folders = settings_.folders(), limits = settings_.limits,
                                 painter = settings_.painter, tries = settings_.tries,
                                 tryMs = settings_.tryMilliseconds, last = last_, skip, level, seed,
                                 cancelled = cancelled_] {
        PhotoSearch search = findPhotos(folders, limits, cancelled.get());
        // Counted before the refused photos are taken out, to tell folders without photos
        // (NoPhotos) from photos that were all refused (NoneAccepted).
        const qsizetype found = search.photos.size();
        for (const QString& path : skip)
            search.photos.removeAll(path);
        if (found > 0 && search.photos.isEmpty()) {
            // Every photo there is was refused before at this level.
            PhotoGame game;
            game.problem = PhotoGameProblem::NoneAccepted;
            game.level = level;
            game.photosFound = int(found);
            return game;
        }
        return makePhotoGame(search.photos, last, level, seed, painter, tries, cancelled.get(),
                             QDeadlineTimer(tryMs));
    });
    watcher_->setFuture(future_);
}

// Reached from the watcher's signal and from waitForDone; the check makes a second call for the
// same job do nothing.
void PhotoSupply::finish() {
    if (!runningLevel_ || !future_.isFinished())
        return;
    runningLevel_.reset();
    PhotoGame game = future_.result();
    future_ = {};
    for (const QString& path : std::as_const(game.refused))
        refused_.insert(refusedKey(game.level, path));
    ready_ = std::move(game);
    if (next_) {
        const auto [level, seed] = *next_;
        next_.reset();
        // Starting the next job clears the result just stored, though its refused photos stay
        // remembered. Receivers of done therefore have to ask for a result, not assume one.
        if (ready_->level != level)
            start(level, seed);
    }
    emit done();
}

} // namespace kv
