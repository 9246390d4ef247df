#pragma once
// The interface between the main window's advertisement strip and the plugin that carries
// the browser engine. The program itself links no browser engine: the plugin is a shared
// library loaded with QPluginLoader once the main window is on screen, so neither the
// engine's libraries nor an OpenGL context cost anything at start-up, and a program
// installed without the plugin simply never shows the strip.
//
// The interface is plain C++ (no signals of its own), so the plugin needs nothing from the
// executable beyond this header.

#include <QtPlugin>

#include <functional>
#include <optional>

class QString;
class QUrl;
class QWidget;

namespace kv {

// One embedded browser, made by AdBrowserFactory.
class AdBrowser {
  public:
    // What the browser reports about top-level documents. Frames inside the page never call
    // these. Both may be empty.
    struct Events {
        // A top-level load has started.
        std::function<void()> loadStarted;
        // A top-level load has ended; `ok` is false for a failed load (network or DNS
        // failure, refused connection, HTTP status 400 or more, certificate error).
        std::function<void(bool ok)> loadFinished;
    };

    virtual ~AdBrowser() = default;

    // The browser's widget. It owns this object: deleting the widget (or its parent)
    // deletes the browser.
    virtual QWidget* widget() = 0;

    // Asks for the page at `address`.
    virtual void load(const QUrl& address) = 0;

    // Reads the visible text of the current document's body, asynchronously, in a script
    // world the page's own scripts cannot reach. `done` is called once, on the GUI thread,
    // with the text, or nullopt when the document has no body or its text could not be
    // read. It is not called when the browser is deleted first.
    virtual void readBodyText(std::function<void(const std::optional<QString>&)> done) = 0;

    // Draws the page at `factor` times its normal size (1 = normal), for this and every
    // later document: the strip grows with the window.
    virtual void setPageScale(double factor) = 0;
};

// What the plugin offers.
class AdBrowserFactory {
  public:
    virtual ~AdBrowserFactory() = default;

    // Creates a browser as a hidden-until-shown child of `parent` (with `parent`'s
    // visibility), which takes no focus on navigation, opens no dialogs and shows no error
    // page of its own. Never null. The caller places it (setGeometry on widget()).
    virtual AdBrowser* createBrowser(QWidget* parent, AdBrowser::Events events) = 0;
};

} // namespace kv

#define KV_ADBROWSERFACTORY_IID "io.github.kelvadore.AdBrowserFactory/2"
Q_DECLARE_INTERFACE(kv::AdBrowserFactory, KV_ADBROWSERFACTORY_IID)
