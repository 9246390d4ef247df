#pragma once

#include <QIcon>
#include <QImage>

namespace kv {

// The program's icon, drawn at `size` x `size` pixels.
QImage appIconImage(int size);
// The program's icon in the usual sizes (16 to 256).
QIcon appIcon();

} // namespace kv
