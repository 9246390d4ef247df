#pragma once
// Work that waits until a window is on screen: start-up shows the window first and only
// then loads what the first picture does not need (sounds, the icon, the browser strip).

#include <functional>

class QObject;
class QWidget;

namespace kv {

// Runs `work` once, from the event loop, right after `window` has painted for the first
// time (queued after that paint, so that the painted window reaches the screen first).
// When `window` is already visible, `work` is queued at once. Nothing runs when `window`
// or `context` is destroyed first. `work` runs on the GUI thread; a null window never runs it.
void runAfterFirstPaint(QWidget* window, QObject* context, std::function<void()> work);

} // namespace kv
