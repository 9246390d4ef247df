#pragma once
// The advertisement strip at the top of the main window: an embedded browser inside the
// hidden strip `picWeb` that shows the strip once a page has loaded properly, and keeps it
// hidden when the load fails or the page is an error page. The browser comes from a plugin
// (see adbrowser.h); without the plugin the strip stays hidden.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

namespace kv {

// The advertisement page the program shows.
inline constexpr char kAdPageAddress[] = "http://ads.example.com/ads/Morvanta_ads.htm";

class AdBrowser;

// The decision whether the strip shows, apart from the browser.
class AdStripRule {
  public:
    // Whether `text` holds one of the browser error-page phrases the strip must never show
    // (plain, case-sensitive search).
    static bool holdsErrorPhrase(const QString& text);

    // A top-level document finished loading. `loadSucceeded` is false for a failed load
    // (network or DNS failure, refused connection, HTTP status 400 or more, certificate
    // error); `bodyText` is the visible text of the document's body, or nullopt when it
    // could not be read. Returns true when the strip is to show now: the first time a
    // document loads properly and holds no error phrase. Once shown, the strip stays shown
    // and every later call returns false.
    bool documentComplete(bool loadSucceeded, const std::optional<QString>& bodyText);

    bool shown() const { return shown_; }

  private:
    bool shown_ = false;
};

// Owns the browser `web` inside the strip and applies AdStripRule to what it loads.
class AdStrip : public QObject {
    Q_OBJECT
  public:
    // `strip` is the hidden strip widget (not owned); the browser is created inside it when
    // the strip starts, at -30, -30 twips with 18195 x 495 twips, so that the strip shows a
    // band of the page without the browser's top-left edge. The browser comes right after
    // `tabPredecessor` (may be null) in the tab order: the strip and the widgets between
    // take no focus themselves.
    explicit AdStrip(QWidget* strip, QWidget* tabPredecessor = nullptr, QObject* parent = nullptr);
    ~AdStrip() override;

    // Starts the strip (as start()) from the event loop once `window` has been shown and
    // painted for the first time, so that showing the window never waits for the browser
    // engine.
    void startWhenShown(QWidget* window);

    // Sizes the browser for a main window laid out at `scale` (1 at the design size): its
    // rectangle and the page drawn in it grow with the window. Before start() the scale is
    // kept and applied when the browser is created.
    void setScale(double scale);
    double scale() const { return scale_; }

    // Loads the browser plugin, creates the browser and asks it for the page. Only the first
    // call acts. When the plugin is missing or cannot be loaded, no browser is created and
    // the strip stays hidden; pluginError() says why.
    void start();

    // For tests only: the page to ask for instead of kAdPageAddress. Takes effect at start().
    void setAddressForTesting(const QUrl& address) { address_ = address; }
    QUrl address() const { return address_; }

    // The browser, or null before start() (and always without the plugin).
    QWidget* web() const { return web_; }
    // Why start() created no browser; empty when it did or was not called yet.
    const QString& pluginError() const { return pluginError_; }
    // Whether the strip has been shown.
    bool shown() const { return rule_.shown(); }

  signals:
    // A top-level document finished and was judged: `showsStrip` is true when this
    // document showed the strip, false when it left the strip as it was.
    void documentJudged(bool showsStrip);

  private:
    void placeInTabOrder();
    void applyScale();
    void judge(quint64 load, bool loadSucceeded, const std::optional<QString>& bodyText);

    QPointer<QWidget> strip_;
    QPointer<QWidget> tabPredecessor_;
    QPointer<QWidget> web_;
    AdBrowser* browser_ = nullptr; // owned by web_, valid while web_ is
    QUrl address_{QString::fromLatin1(kAdPageAddress)};
    QString pluginError_;
    AdStripRule rule_;
    double scale_ = 1.0;
    bool started_ = false;
    bool tabPlaced_ = false;
    quint64 loadsStarted_ = 0; // counts top-level loads, to drop answers about older ones
};

} // namespace kv
