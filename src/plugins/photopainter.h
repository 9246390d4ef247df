#pragma once
// What painting the differences into one photo gives. The painting itself (OpenCV) lives in
// the library kelvadore_photo (photo/photopuzzle.h), outside the program's executable; this
// header holds only what the layers above need to know about its result. No widgets.

#include "pictures/picturefile.h"
#include "store/setwriter.h"

#include <QImage>
#include <QString>

#include <vector>

namespace kv {

// Why no puzzle was made from a photo. The words the user reads are chosen by the caller
// (photoProblemText in maker/makeset.h).
enum class PhotoProblem {
    None,
    NotChosen,  // the path is empty
    Missing,    // no file at the path
    Unreadable, // not a picture, damaged, truncated or too large: see PhotoPuzzle::fault
    TooPlain,   // too little in the picture to paint enough fair differences
};

// The kinds of change painted into a photo.
enum class PhotoChange { Removed, Duplicated, Recoloured, Mirrored, Turned, Resized, Added };

struct PhotoPuzzle {
    PhotoProblem problem = PhotoProblem::None;
    PictureFault fault = PictureFault::Unreadable; // for Unreadable
    QString why;                                   // for Unreadable: decodeForPanel's phrase
    QImage base;    // the photo cropped to the canvas shape (RGB32); null on a problem
    QImage altered; // the same with the differences painted in
    std::vector<RegionTwips> boxes;   // canvas twips, in reading order
    std::vector<PhotoChange> changes; // the kind of change in each box
};

} // namespace kv
