#include "base/log.h"

namespace kv {

// Critical and above only by default: the warnings and debug messages show only when
// QT_LOGGING_RULES asks for them.
Q_LOGGING_CATEGORY(lcStore, "kelvadore.store", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcPictures, "kelvadore.pictures", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcPlugins, "kelvadore.plugins", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcGame, "kelvadore.game", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcMaker, "kelvadore.maker", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcScenes, "kelvadore.scenes", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcPhoto, "kelvadore.photo", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcSettings, "kelvadore.settings", QtCriticalMsg)

} // namespace kv
