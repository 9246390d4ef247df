#pragma once
// Puzzles from the player's own photos, without any widget: where photos are looked for (the
// pictures folder and the system's desktop wallpapers), the bounded search for them, the
// size check from the file's header, the choice that never takes the last photo again, and
// making a puzzle on a worker thread through the photo painter plugin, skipping photos it
// refuses. The puzzle is played in memory, like a drawn scene; nothing is written anywhere.

#include "game/gamesetup.h"
#include "plugins/photopainter.h"
#include "scenes/generator.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kv {

// The user's pictures folder (QStandardPaths::PicturesLocation); empty when the system names
// none.
QString picturesFolder();
// The folders photos are looked for in, in this order: the pictures folder, then the
// "backgrounds" and "wallpapers" folders of every data folder of the system
// (QStandardPaths::GenericDataLocation, so /usr/share/backgrounds on Debian). Folders that
// don't exist are listed too; the search passes over them.
QStringList photoFolders();

// The smallest photo taken: 800 x 600 pixels, either way round.
inline constexpr int kSmallestPhotoLongSide = 800;
inline constexpr int kSmallestPhotoShortSide = 600;
bool largeEnoughPhoto(QSize pixels);

// The pixel size of the JPEG or PNG file at `path`, read from its header without decoding
// (at most the first megabyte of a JPEG, 24 bytes of a PNG). Invalid for a file that can't
// be read, isn't a JPEG or PNG, or whose header is damaged or names too many pixels.
QSize photoSizeFromHeader(const QString& path);

// How far a search goes. Whatever is in the folders, it stops at the first bound reached.
struct PhotoSearchLimits {
    int depth = 4;           // folder levels entered below each folder searched
    int photos = 1000;       // photos found
    int entries = 20000;     // folder entries looked at, in all folders together
    int milliseconds = 2000; // time spent
};

struct PhotoSearch {
    QStringList photos; // canonical paths, each once, nearest the searched folders first
    bool cut = false;   // a bound (or cancelling) stopped the search before its end
};

// Looks for photos in `folders` and below, level by level: files named *.jpg, *.jpeg or
// *.png (any case) whose header gives at least 800 x 600 pixels. Hidden files and folders
// are passed over; a folder reached again through a link is entered once, so a link loop
// ends. Stops at the first bound of `limits`, or when `cancelled` (checked with every entry)
// turns true, keeping what it found. Safe on any thread.
PhotoSearch findPhotos(const QStringList& folders, const PhotoSearchLimits& limits = {},
                       const std::atomic_bool* cancelled = nullptr);

// The order in which to try `photos` for a new puzzle: all of them shuffled by `seed`, except
// `last` (the photo of the game before), which comes only when it is the one photo there is.
QStringList photoOrder(const QStringList& photos, const QString& last, quint32 seed);

// Paints a checked puzzle at the canvas's shape into the photo at `path`; nullopt with the
// reason in `error` when no painter can be had. Called on a worker thread.
using PhotoPainter = std::function<std::optional<PhotoPuzzle>(
    const QString& path, scenes::Level level, quint32 seed, QString& error)>;

// Why no photo puzzle could be made.
enum class PhotoGameProblem {
    None,
    NoPhotos,     // no photo was found
    NoneAccepted, // every photo tried was refused (too plain, unreadable)
    NoPainter,    // the photo painter plugin is missing: see PhotoGame::error
    Cancelled,    // the work was given up
};

// A puzzle made from one photo, or why there is none.
struct PhotoGame {
    PhotoGameProblem problem = PhotoGameProblem::NoPhotos;
    scenes::Level level = scenes::Level::Normal;
    QString path;        // the photo the puzzle was painted into
    PhotoPuzzle puzzle;  // base, altered and boxes (canvas twips)
    int photosFound = 0; // photos the search gave
    QString avoided;     // the photo of the game before, which the choice avoided
    QStringList refused; // photos the painter refused, in the order tried
    QString error;       // NoPainter: why the plugin did not load
};

// Photos tried for one puzzle at most, and the time spent trying: each refused photo costs a
// painting (a few tenths of a second to a second). Desktop wallpapers are often too plain
// for a fair puzzle, so a good many are tried.
inline constexpr int kPhotoTries = 16;
inline constexpr int kPhotoTryMilliseconds = 15000;

// Tries the photos in photoOrder(photos, last, seed) until the painter accepts one, at most
// `tries` of them and none started after `deadline`, painting the k-th tried with seed + k.
// A photo the painter refuses is skipped. When none of them is accepted, `last` (when among
// `photos`) is painted again: the one photo that works comes again rather than none.
PhotoGame makePhotoGame(const QStringList& photos, const QString& last, scenes::Level level,
                        quint32 seed, const PhotoPainter& painter, int tries = kPhotoTries,
                        const std::atomic_bool* cancelled = nullptr,
                        QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// The puzzle of `game` as a set held in memory, for prepareSet: its boxes become the regions,
// rounded outward to whole twips within the canvas.
PictureSet photoPictureSet(const PhotoGame& game);

// Makes photo puzzles ahead of time on a worker thread of the global pool, one at a time, so
// that a new game starts at once. Lives on the window's thread, where all its functions are
// called. Each job searches the folders afresh (photos added meanwhile are found), chooses
// and paints; photos refused at a level are not tried again at that level.
class PhotoSupply : public QObject {
    Q_OBJECT
  public:
    struct Settings {
        std::function<QStringList()> folders = photoFolders; // asked when a job starts
        PhotoSearchLimits limits;
        PhotoPainter painter = makePhotoPuzzleWithPlugin;
        int tries = kPhotoTries;
        int tryMilliseconds = kPhotoTryMilliseconds; // per puzzle, searching aside
    };

    explicit PhotoSupply(QObject* parent = nullptr);
    explicit PhotoSupply(Settings settings, QObject* parent = nullptr);
    // Gives up the work under way without waiting for it: its result is dropped.
    ~PhotoSupply() override;

    // Has a puzzle at `level` made (its photos chosen and painted with `seed`) unless one for
    // `level` is ready or under way. When a job for another level is under way, this one
    // starts once it is done.
    void prepare(scenes::Level level, quint32 seed);
    // The result ready for `level`, taken: a puzzle, or why none could be made. The puzzle's
    // photo becomes the last photo, which the next puzzle never uses while there are others.
    // nullopt when nothing is ready for `level`.
    std::optional<PhotoGame> take(scenes::Level level);
    // Whether a result for `level` is ready to be taken.
    bool isReady(scenes::Level level) const { return ready_ && ready_->level == level; }
    // Drops a result that is ready (a new job then starts afresh).
    void discardReady();
    // Whether a job is under way.
    bool busy() const;
    // The photo of the last puzzle taken.
    const QString& lastPhoto() const { return last_; }
    // Waits for the job under way and handles its end at once (emitting done); for tests.
    void waitForDone();

  signals:
    // A job ended: a result may be ready.
    void done();

  private:
    void start(scenes::Level level, quint32 seed);
    void finish();

    Settings settings_;
    QFutureWatcher<PhotoGame>* watcher_ = nullptr;
    QFuture<PhotoGame> future_;
    std::shared_ptr<std::atomic_bool> cancelled_;
    std::optional<scenes::Level> runningLevel_;
    std::optional<std::pair<scenes::Level, quint32>> next_; // wanted once the job is done
    std::optional<PhotoGame> ready_;
    QString last_;
    QSet<QString> refused_; // "level|path"
};

} // namespace kv
