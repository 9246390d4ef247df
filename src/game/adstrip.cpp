#include "game/adstrip.h"

#include "store/canvas.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <unistd.h>

#ifdef KELVADORE_WITH_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#endif

namespace kv {

namespace {

// Set by prepareWebEngine(); the browser is only ever started in a prepared process.
bool enginePrepared = false;

#ifdef KELVADORE_WITH_WEBENGINE
// The strip's page. The strip is a band of the game window, so a page cannot open dialogs
// over the game: alerts are dropped, confirmations and prompts are declined.
class AdPage : public QWebEnginePage {
  public:
    using QWebEnginePage::QWebEnginePage;

  protected:
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }
};

// The visible text of the document's body; null when the document has no body.
constexpr char kBodyTextScript[] = "document.body ? document.body.innerText : null";
#endif

} // namespace

void prepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifdef KELVADORE_WITH_WEBENGINE
    // Chromium will not start with its sandbox as root; anyone else keeps the sandbox.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    enginePrepared = true;
}

bool webEngineAvailable() {
#ifdef KELVADORE_WITH_WEBENGINE
    return true;
#else
    return false;
#endif
}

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
    if (window->isVisible()) {
        QMetaObject::invokeMethod(this, &AdStrip::start, Qt::QueuedConnection);
        return;
    }
    watchedWindow_ = window;
    window->installEventFilter(this);
}

bool AdStrip::eventFilter(QObject* watched, QEvent* event) {
    // The first paint of the window: it is on screen. Queued, so that what was painted
    // reaches the screen before the engine starts (which takes a moment the first time).
    if (watched == watchedWindow_ && event->type() == QEvent::Paint) {
        watchedWindow_->removeEventFilter(this);
        watchedWindow_ = nullptr;
        QMetaObject::invokeMethod(this, &AdStrip::start, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void AdStrip::start() {
    if (started_)
        return;
    started_ = true;
#ifdef KELVADORE_WITH_WEBENGINE
    if (!enginePrepared || !strip_)
        return;

    auto* view = new QWebEngineView(strip_);
    view->setObjectName(QStringLiteral("web"));
    view->setGeometry(twipsRect(-30, -30, 18195, 495));
    view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* page = new AdPage(view);
    // A failed load leaves the page blank instead of showing Chromium's error page, and
    // a loading page never takes the keyboard focus from the game.
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    page->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    view->setPage(page);
    web_ = view;

    // loadStarted and loadFinished concern the top-level document only; frames inside the
    // page never emit them, so a frame finishing decides nothing.
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        ++loadsStarted_;
        placeInTabOrder();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        placeInTabOrder();
        const quint64 load = loadsStarted_;
        if (!ok) {
            judge(load, false, std::nullopt);
            return;
        }
        // Read the text in the application's own script world, where the page's scripts
        // cannot redefine what the query sees.
        QPointer<AdStrip> self(this);
        page->runJavaScript(QString::fromLatin1(kBodyTextScript),
                            QWebEngineScript::ApplicationWorld, [self, load](const QVariant& v) {
                                if (!self)
                                    return;
                                std::optional<QString> text;
                                if (v.typeId() == QMetaType::QString)
                                    text = v.toString();
                                self->judge(load, true, text);
                            });
    });

    view->load(address_);
#endif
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
