// The advertisement strip's browser plugin: Qt WebEngine behind the AdBrowserFactory
// interface.
//
// The engine runs without OpenGL. Qt Quick's software scene graph draws the page into the
// browser widget like any other widget, and Chromium then composites in software. Neither
// needs the shared OpenGL context the engine otherwise asks to be created before the
// application object, and the main window keeps its raster surface: adding an OpenGL
// widget to a shown window would make Qt destroy its native window and create another.

#include "plugins/adbrowser.h"

#include <QByteArray>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <utility>

#include <unistd.h>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace kv {

namespace {

// The strip is a band of the game window, so a page cannot open dialogs over the game:
// alerts are dropped, confirmations and prompts are declined.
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

class WebAdBrowser : public QWebEngineView, public AdBrowser {
  public:
    WebAdBrowser(QWidget* parent, Events events) : QWebEngineView(parent) {
        setContextMenuPolicy(Qt::NoContextMenu);
        page_ = new AdPage(this);
        // A failed load leaves the page blank instead of showing Chromium's error page,
        // and a loading page never takes the keyboard focus from the game.
        page_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        page_->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        setPage(page_);
        // loadStarted and loadFinished concern the top-level document only.
        if (events.loadStarted)
            connect(page_, &QWebEnginePage::loadStarted, this, events.loadStarted);
        if (events.loadFinished)
            connect(page_, &QWebEnginePage::loadFinished, this, events.loadFinished);
        // Chromium may go back to the normal size for a new document: the scale is set again.
        connect(page_, &QWebEnginePage::loadFinished, this, [this] {
            if (!qFuzzyCompare(zoomFactor(), pageScale_))
                setZoomFactor(pageScale_);
        });
    }

    QWidget* widget() override { return this; }

    void load(const QUrl& address) override { QWebEngineView::load(address); }

    ~WebAdBrowser() override { *alive_ = false; }

    void readBodyText(std::function<void(const std::optional<QString>&)> done) override {
        // The page may answer while it is being deleted with this browser: that answer is
        // dropped.
        page_->runJavaScript(QString::fromLatin1(kBodyTextScript),
                             QWebEngineScript::ApplicationWorld,
                             [alive = alive_, done = std::move(done)](const QVariant& v) {
                                 if (!*alive)
                                     return;
                                 std::optional<QString> text;
                                 if (v.typeId() == QMetaType::QString)
                                     text = v.toString();
                                 done(text);
                             });
    }

    void setPageScale(double factor) override {
        // The engine's own limits.
        pageScale_ = std::clamp(factor, 0.25, 5.0);
        setZoomFactor(pageScale_);
    }

  private:
    AdPage* page_ = nullptr;
    double pageScale_ = 1.0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

class WebAdBrowserPlugin : public QObject, public AdBrowserFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KV_ADBROWSERFACTORY_IID)
    Q_INTERFACES(kv::AdBrowserFactory)

  public:
    WebAdBrowserPlugin() {
        // Before the engine starts: software drawing (see above), and, as root, where
        // Chromium refuses its sandbox, the sandbox off. Anyone else keeps the sandbox.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        if (!qt_gl_global_share_context())
            qt_gl_set_global_share_context(new QOpenGLContext);
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    AdBrowser* createBrowser(QWidget* parent, AdBrowser::Events events) override {
        return new WebAdBrowser(parent, std::move(events));
    }
};

} // namespace kv

#include "webadbrowser.moc"
