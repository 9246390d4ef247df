#include "widgets/firstpaint.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace kv {

namespace {

// Watches one window for its first paint, then queues the work and deletes itself. A child
// of `context`, so that the work dies with whoever asked for it.
class FirstPaintWatcher : public QObject {
  public:
    FirstPaintWatcher(QWidget* window, QObject* context, std::function<void()> work)
        : QObject(context), window_(window), work_(std::move(work)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint && !fired_) {
            fired_ = true;
            window_->removeEventFilter(this);
            // Queued to this object: deleting the context first cancels the work.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    auto work = std::move(work_);
                    deleteLater();
                    work();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QPointer<QWidget> window_;
    std::function<void()> work_;
    bool fired_ = false;
};

} // namespace

void runAfterFirstPaint(QWidget* window, QObject* context, std::function<void()> work) {
    if (!window || !context || !work)
        return;
    if (window->isVisible()) {
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
        return;
    }
    new FirstPaintWatcher(window, context, std::move(work));
}

} // namespace kv
