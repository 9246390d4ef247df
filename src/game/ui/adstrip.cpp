#include "game/ui/adstrip.h"

#include "plugins/adbrowser.h"

#include "plugins/pluginloader.h"
#include "store/canvas.h"
#include "widgets/firstpaint.h"

#include <QWidget>

#include <utility>

namespace kv {

namespace {

QtMessageHandler previousHandler = nullptr;

// Loaded after the application object, the engine warns that it should have been set up
// before it, to share OpenGL contexts. The strip's plugin runs the engine without OpenGL
// on purpose, so that one warning is dropped while the plugin loads.
void dropEngineSetUpWarning(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

// The factory of the plugin at `path`, or null with the reason in `error`. The library
// stays loaded for the rest of the process: the browser engine cannot be unloaded.
AdBrowserFactory* loadFactory(QString& error) {
    previousHandler = qInstallMessageHandler(dropEngineSetUpWarning);
    AdBrowserFactory* factory = loadPlugin<AdBrowserFactory>(PluginKind::AdBrowser, error);
    qInstallMessageHandler(previousHandler);
    return factory;
}

} // namespace

bool AdStripRule::holdsErrorPhrase(const QString& text) {
    static const QString phrases[] = {
        QStringLiteral("找不到网页"),
        QStringLiteral("无法显示网页"),
        QStringLiteral("无法找到该页"),
        QStringLiteral("不能链接到您请求的网页"),
    };
    for (const QString& phrase : phrases)
        if (text.contains(phrase, Qt::CaseSensitive))
            return true;
    return false;
}

bool AdStripRule::documentComplete(bool loadSucceeded, const std::optional<QString>& bodyText) {
    if (shown_ || !loadSucceeded || !bodyText || holdsErrorPhrase(*bodyText))
        return false;
    shown_ = true;
    return true;
}

AdStrip::AdStrip(QWidget* strip, QWidget* tabPredecessor, QObject* parent)
    : QObject(parent), strip_(strip), tabPredecessor_(tabPredecessor) {}

AdStrip::~AdStrip() = default;

void AdStrip::startWhenShown(QWidget* window) {
    if (started_ || !window)
        return;
    // Queued after the first paint, so that what was painted reaches the screen before the
    // engine starts (which takes a moment the first time).
    runAfterFirstPaint(window, this, [this] { start(); });
}

void AdStrip::start() {
    if (started_)
        return;
    started_ = true;
    if (!strip_)
        return;
    AdBrowserFactory* factory = loadFactory(pluginError_);
    if (!factory)
        return;

    // loadStarted and loadFinished concern the top-level document only; frames inside the
    // page never report them, so a frame finishing decides nothing.
    AdBrowser::Events events;
    events.loadStarted = [this] {
        ++loadsStarted_;
        placeInTabOrder();
    };
    events.loadFinished = [this](bool ok) {
        placeInTabOrder();
        const quint64 load = loadsStarted_;
        if (!ok || !browser_) {
            judge(load, false, std::nullopt);
            return;
        }
        QPointer<AdStrip> self(this);
        browser_->readBodyText([self, load](const std::optional<QString>& text) {
            if (self)
                self->judge(load, true, text);
        });
    };
    browser_ = factory->createBrowser(strip_, std::move(events));
    QWidget* view = browser_->widget();
    view->setObjectName(QStringLiteral("web"));
    web_ = view;
    applyScale();
    browser_->load(address_);
}

void AdStrip::setScale(double scale) {
    scale_ = scale;
    applyScale();
}

void AdStrip::applyScale() {
    if (!web_ || !browser_)
        return;
    web_->setGeometry(twipsRect(-30, -30, 18195, 495, scale_));
    browser_->setPageScale(scale_);
}

void AdStrip::placeInTabOrder() {
    // The view itself takes no focus; the widget inside it that does exists only once a page
    // is on its way, and is what the tab order must reach.
    if (tabPlaced_ || !tabPredecessor_ || !web_ || !web_->focusProxy())
        return;
    QWidget::setTabOrder(tabPredecessor_, web_->focusProxy());
    tabPlaced_ = true;
}

void AdStrip::judge(quint64 load, bool loadSucceeded, const std::optional<QString>& bodyText) {
    // A newer top-level load has started since: that one decides.
    if (load != loadsStarted_)
        return;
    const bool show = rule_.documentComplete(loadSucceeded, bodyText);
    if (show && strip_)
        strip_->show();
    emit documentJudged(show);
}

} // namespace kv
