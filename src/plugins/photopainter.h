#pragma once
// What painting the differences into one photo gives. The painting itself (OpenCV) lives in
// the library kelvadore_photo (photo/photopuzzle.h), outside the program's executable; this
// header holds only what the layers above need to know about its result. No widgets.

#include "pictures/picturefile.h"
#include "store/setwriter.h"

#include "scenes/generator.h"

#include <QImage>
#include <QString>
#include <QtPlugin>

#include <optional>
#include <vector>

namespace kv {

// Why no puzzle was made from a photo. The words the user reads are chosen by the caller
// (photoProblemText in texts/messages.h).
enum class PhotoProblem {
    None,
    NotChosen,  // the path is empty
    Missing,    // no file at the path
    Unreadable, // not a picture, damaged, truncated or too large: see PhotoPuzzle::fault
    TooPlain,   // too little in the picture to paint enough fair differences
};

// The kinds of change painted into a photo. Duplicated: a copy of another thing of the photo
// laid over a thing. Moved: a thing shifted a little on its own ground, its old place filled.
// Doubled: a second one of a thing, laid on bare ground like its own elsewhere in the photo.
enum class PhotoChange {
    Removed,
    Duplicated,
    Recoloured,
    Mirrored,
    Turned,
    Resized,
    Added,
    Moved,
    Doubled
};

struct PhotoPuzzle {
    PhotoProblem problem = PhotoProblem::None;
    PictureFault fault = PictureFault::Unreadable; // for Unreadable
    // For Unreadable: the facts of decodeForPanel's failure (PictureFailure::details).
    QStringList why;
    QImage base;    // the photo cropped to the canvas shape (RGB32); null on a problem
    QImage altered; // the same with the differences painted in
    std::vector<RegionTwips> boxes;   // canvas twips, in reading order
    std::vector<PhotoChange> changes; // the kind of change in each box
};

// What the photo painter plugin offers: the maker window and the game reach the painter
// through it, so that the program starts without OpenCV. Both calls may be made from any
// thread, also at the same time.
class PhotoPainterPlugin {
  public:
    virtual ~PhotoPainterPlugin() = default;
    // As photo::paintFileKeepingShape (photo/photopuzzle.h).
    virtual PhotoPuzzle paintKeepingShape(const QString& path, scenes::Level level,
                                          quint32 seed) = 0;
    // A puzzle for play at the canvas's shape, as photo::makeCheckedPhotoPuzzle makes it:
    // the base is the photo cropped to the canvas shape (449 x 457 up to 1796 x 1828
    // pixels), and the puzzle passes the fairness checks also after a JPEG round trip. A
    // photo that is missing, unreadable or too plain gives the problem and no pictures.
    virtual PhotoPuzzle makeCheckedPuzzle(const QString& path, scenes::Level level,
                                          quint32 seed) = 0;
};

// Loads the photo painter plugin (the first time; it stays loaded) and paints a puzzle into
// the photo at `path` keeping its size and shape. nullopt, with the reason in `error`, when
// the plugin is missing or cannot be loaded.
std::optional<PhotoPuzzle> paintPhotoWithPlugin(const QString& path, scenes::Level level,
                                                quint32 seed, QString& error);

// Loads the photo painter plugin as above and makes a puzzle for play from the photo at
// `path` (PhotoPainterPlugin::makeCheckedPuzzle). nullopt, with the reason in `error`, when
// the plugin is missing or cannot be loaded. Safe to call from any thread.
std::optional<PhotoPuzzle> makePhotoPuzzleWithPlugin(const QString& path, scenes::Level level,
                                                     quint32 seed, QString& error);

// `altered` with the change in `box` (canvas twips) taken back: the pixels under the box
// (rounded outward) copied from `base`, a picture of the same size.
QImage withoutChange(const QImage& altered, const QImage& base, const RegionTwips& box);

} // namespace kv

#define KV_PHOTOPAINTERPLUGIN_IID "io.github.kelvadore.PhotoPainterPlugin/2"
Q_DECLARE_INTERFACE(kv::PhotoPainterPlugin, KV_PHOTOPAINTERPLUGIN_IID)
