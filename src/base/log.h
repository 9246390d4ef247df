#pragma once
// The program's logging categories, one per area. Where something is skipped, refused or
// falls back, the code says so with qCWarning or qCDebug in its area's category. All are
// silent by default; QT_LOGGING_RULES switches them on, for example
//
//     QT_LOGGING_RULES='kelvadore.*=true' kelvadore
//
// (see README, "Logging").

#include <QLoggingCategory>

namespace kv {

Q_DECLARE_LOGGING_CATEGORY(lcStore)    // kelvadore.store: the puzzle store and its files
Q_DECLARE_LOGGING_CATEGORY(lcPictures) // kelvadore.pictures: checking and decoding pictures
Q_DECLARE_LOGGING_CATEGORY(lcPlugins)  // kelvadore.plugins: loading the plugins
Q_DECLARE_LOGGING_CATEGORY(lcGame)     // kelvadore.game: preparing and playing a game
Q_DECLARE_LOGGING_CATEGORY(lcMaker)    // kelvadore.maker: making a set
Q_DECLARE_LOGGING_CATEGORY(lcScenes)   // kelvadore.scenes: drawn scenes
Q_DECLARE_LOGGING_CATEGORY(lcPhoto)    // kelvadore.photo: puzzles painted into photos
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // kelvadore.settings: preferences and best times

} // namespace kv
