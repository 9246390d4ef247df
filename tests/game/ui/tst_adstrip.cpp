// The advertisement strip: the decision rule on its own, then the real browser, loaded from
// the build's plugin, against an HTTP server on loopback that serves the pages each test
// needs.

#include "game/ui/adstrip.h"
#include "game/ui/frmmain.h"
#include "plugins/pluginloader.h"
#include "testfiles.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kv;

namespace {

// The browser engine can take a while to start on a busy machine.
constexpr int kTimeoutMs = 30000;

// One canned answer of the test server. It stays a plain aggregate because the data rows fill it
// by position: status, body, content type, delay, as in Reply{404, page("x"), "text/html", 500}. A
// new field goes at the end, or those rows change their meaning.
struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/html; charset=utf-8";
    int delayMs = 0; // the answer waits this long, to order a frame after its page
};

// Where a page is asked for.
enum class Where { Http, Refused, UntrustedHttps };

} // namespace

// The macro specializes a global Qt template, so it can't stand inside the anonymous namespace.
// That is why the namespace closes above and opens again below.
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(Where)
Q_DECLARE_METATYPE(std::optional<QString>)

// The browser tests need the plugin built.
#ifdef KV_PLUGIN_DIR
#define REQUIRE_ENGINE()
#else
#define REQUIRE_ENGINE() QSKIP("built without the browser plugin")
#endif

namespace {

// Both arguments are pasted in unescaped, so callers can pass markup such as a title element or a
// script. The charset is declared because the Chinese phrases are matched against the text the
// browser decodes.
QByteArray page(const QByteArray& body, const QByteArray& head = {}) {
    return "<!DOCTYPE html><html><head><meta charset='utf-8'>" + head + "</head><body>" + body +
           "</body></html>";
}

// An HTTP/1.1 server on 127.0.0.1, or HTTPS with a self-signed certificate that no browser
// trusts. Each path answers with its replies in turn, the last one repeating; unknown paths
// answer 404.
class PageServer : public QObject {
  public:
    enum class Transport { Http, UntrustedHttps };

    // The server is listening when the constructor returns, so url() is valid at once. Failures
    // end the program through qFatal, as a constructor can't report a failed QVERIFY to the test.
    explicit PageServer(Transport transport = Transport::Http) {
        if (transport == Transport::UntrustedHttps) {
            // Kept as its own type until the TLS settings are made, since setSslConfiguration() is
            // not part of QTcpServer. After the move both transports are used through the base
            // class alone.
            auto tls = std::make_unique<QSslServer>();
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(resource<QSslCertificate>(":/adstrip/loopback.crt"));
            config.setPrivateKey(resource<QSslKey>(":/adstrip/loopback.key"));
            tls->setSslConfiguration(config);
            server_ = std::move(tls);
            scheme_ = QStringLiteral("https");
        } else {
            server_ = std::make_unique<QTcpServer>();
        }
        // This signal comes when a socket is ready in the queue, for TLS after the handshake, so
        // nextPendingConnection() has something to return. The loop empties the queue in case
        // several connections have gathered.
        connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                serve(socket);
        });
        // No port is given, so the system picks a free one and url() reads it back. Several test
        // programs can then run side by side.
        if (!server_->listen(QHostAddress::LocalHost))
            qFatal("loopback server: %s", qPrintable(server_->errorString()));
    }

    // Replaces whatever the path had before. Pages are added before the fixture is built, because
    // StripFixture starts loading in its constructor and a path not yet added would answer 404.
    void add(const QByteArray& path, QList<Reply> replies) { replies_[path] = replies; }
    QUrl url(const QByteArray& path) const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme_).arg(server_->serverPort()) +
                    QString::fromLatin1(path));
    }
    // Counts requests as they arrive, not as they are answered. A request whose reply is still
    // delayed is included, which the hanging page test relies on.
    int requestsFor(const QByteArray& path) const { return requests_.count(path); }
    int requestCount() const { return int(requests_.size()); }

  private:
    // One loader for both kinds of file. With if constexpr only the branch for T is compiled,
    // which is needed because the two returns have different types. The key constructor must also
    // be told the algorithm.
    template <typename T> static T resource(const QString& name) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing %s", qPrintable(name));
        if constexpr (std::is_same_v<T, QSslKey>)
            return QSslKey(file.readAll(), QSsl::Rsa);
        else
            return QSslCertificate(file.readAll());
    }

    // Handles one connection. The buffer is shared with the lambda, so it lives as long as the
    // socket's connection to it, and the socket deletes itself once the browser or respond() has
    // closed it.
    void serve(QTcpSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            // A request may arrive in several pieces. Nothing is answered until the blank line
            // that ends the headers is in the buffer; a request body is not looked at.
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            // From "GET /ad?x=1 HTTP/1.1" the first split takes "/ad?x=1" and the second "/ad".
            // value() gives an empty path for a malformed line, where indexing would go out of
            // range.
            const QByteArray path = buffer->split(' ').value(1).split('?').value(0);
            // Emptied so that bytes arriving later can't match the same headers again and record
            // the request twice.
            buffer->clear();
            requests_ << path;
            Reply reply{404, page("not here")};
            if (const auto it = replies_.find(path); it != replies_.end() && !it->isEmpty()) {
                // Takes a reply off the list only while another is left. With {503, 200} the first
                // request gets 503, and the second and all later ones get 200. That is how the
                // reload tests change a page between two loads.
                reply = it->size() > 1 ? it->takeFirst() : it->first();
            }
            // The socket is the timer's context, so an answer still waiting is dropped when the
            // browser hangs up first. The reply is captured by value, as the local one is gone by
            // then.
            QTimer::singleShot(reply.delayMs, socket, [socket, reply] { respond(socket, reply); });
        });
    }

    // Sends the whole answer at once. The length is counted in bytes, not characters, which
    // matters for UTF-8 text: 网页 is two characters but six bytes. The no-store header makes a
    // reload ask the server again instead of using a cached copy.
    static void respond(QTcpSocket* socket, const Reply& reply) {
        const QByteArray reason = reply.status < 400 ? "OK" : "Error";
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason +
                      "\r\nContent-Type: " + reply.contentType +
                      "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                      "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + reply.body);
        // Closes only after the written data has been sent, so the reply is not cut off. The
        // disconnected signal then frees the socket.
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> server_;
    QString scheme_ = QStringLiteral("http");
    QHash<QByteArray, QList<Reply>> replies_;
    // Paths in order of arrival, without their query and with unknown ones included.
    QByteArrayList requests_;
};

// An address on loopback where nothing listens.
QUrl refusedAddress() {
    // Listening for a moment makes the system name a port that is free. Once the probe is closed,
    // a connection to that port is refused.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/ads/Morvanta_ads.htm").arg(port));
}

// A shown window holding a hidden strip, as on the main window, with its AdStrip.
struct StripFixture {
    // The order of the members matters. The strip is built on picWeb, and the spy on the strip;
    // destruction runs the other way, so the strip is gone before the window deletes picWeb, its
    // child.
    QWidget window;
    QWidget* picWeb = new QWidget(&window);
    AdStrip strip{picWeb};
    // Connected before start() runs in the constructor body, so the first judgement can't be
    // missed.
    QSignalSpy judged{&strip, &AdStrip::documentJudged};

    explicit StripFixture(const QUrl& address) {
        window.resize(921, 511);
        picWeb->setGeometry(0, 0, 1213, 20);
        // Hidden explicitly, or window.show() would show it along with its parent. From here on,
        // picWeb becoming visible is the strip's doing.
        picWeb->hide();
        window.show();
        strip.setAddressForTesting(address);
        strip.start();
        // Without a browser no document would ever be judged, and each test would wait out its
        // whole timeout. Stopping here gives the plugin's own error instead.
        if (!strip.web())
            qFatal("no browser: %s", qPrintable(strip.pluginError()));
    }
};

// Script that adds a frame once the page has loaded; when the frame has loaded, the page's
// title becomes "frame done".
QByteArray lateFrame(const QByteArray& src) {
    // The zero timeout puts the frame after the page's load event has been handled, so the frame
    // can't count as part of the page's own load. The onload handler is set before the source, so
    // it can't miss the frame.
    return "<script>window.addEventListener('load', function () { setTimeout(function () {"
           " var f = document.createElement('iframe'); f.onload = function () {"
           " document.title = 'frame done'; }; f.src = '" +
           src + "'; document.body.appendChild(f); }, 0); });</script>";
}

const QByteArray kAdText = "Morvanta 新品上市";

// The advertisement page's path, as the program asks for it.
constexpr char kAdPath[] = "/ads/Morvanta_ads.htm";

// A main window on an empty store whose strip asks `server` for the advertisement page.
struct MainWindowFixture {
    // The address is changed before any test shows the window. The browser starts only after
    // show(), so the program's real address is never asked for.
    explicit MainWindowFixture(const PageServer& server) : window(store.path()) {
        if (window.adStrip)
            window.adStrip->setAddressForTesting(server.url(kAdPath));
    }
    // Declared before the window because the window's constructor needs its path. It is also
    // removed after the window is destroyed.
    QTemporaryDir store;
    frmMain window;
};

} // namespace

// The browser tests share one pattern: fill a PageServer, build a fixture, then wait on
// documentJudged. Its first argument tells whether that document made the strip appear, which is
// not the same as whether the strip is visible. Server and browser widget share the test's event
// loop, so waits must keep it running, as the QTRY macros do.
class TestAdStrip : public QObject {
    Q_OBJECT
  private slots:
    // Run by Qt Test before the first test. It is static so that the scope guards further down can
    // call it without an object to put the plugin folder back.
    static void initTestCase() {
#ifdef KV_PLUGIN_DIR
        setPluginFolder(QStringLiteral(KV_PLUGIN_DIR));
#endif
    }

    // --- The rule, without a browser ---

    void errorPhrases_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("holds");
        QTest::newRow("ad text") << QString::fromUtf8(kAdText) << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("phrase 1 alone") << QStringLiteral("找不到网页") << true;
        QTest::newRow("phrase 2 inside") << QStringLiteral("抱歉，无法显示网页。请稍后") << true;
        QTest::newRow("phrase 3 at end") << QStringLiteral("Error\n无法找到该页") << true;
        QTest::newRow("phrase 4 at start")
            << QStringLiteral("不能链接到您请求的网页 (404)") << true;
        // A phrase counts only in full and unbroken: this row lacks the last character of 无法显示网页,
        // and the next has a space inside it.
        QTest::newRow("phrase cut short") << QStringLiteral("无法显示网") << false;
        QTest::newRow("phrase broken by a space") << QStringLiteral("无法 显示网页") << false;
        // The engine's own error page holds none of the four phrases. Such a page has to be caught
        // by the failed load, not by its text.
        QTest::newRow("Chromium's own words") << QStringLiteral("无法访问此网站") << false;
    }
    void errorPhrases() {
        QFETCH(QString, text);
        QFETCH(bool, holds);
        QCOMPARE(AdStripRule::holdsErrorPhrase(text), holds);
    }

    // A missing text and an empty one are different cases. std::nullopt means the body could not
    // be read and keeps the strip hidden; an empty string is a page with nothing in it and shows
    // it.
    void ruleFirstDocument_data() {
        QTest::addColumn<bool>("loadSucceeded");
        QTest::addColumn<std::optional<QString>>("bodyText");
        QTest::addColumn<bool>("shows");
        QTest::newRow("loaded") << true << std::optional(QStringLiteral("ad")) << true;
        QTest::newRow("loaded, empty body") << true << std::optional(QString()) << true;
        QTest::newRow("loaded, phrase")
            << true << std::optional(QStringLiteral("找不到网页")) << false;
        QTest::newRow("loaded, text unreadable") << true << std::optional<QString>() << false;
        QTest::newRow("failed, fine text") << false << std::optional(QStringLiteral("ad")) << false;
        QTest::newRow("failed, no text") << false << std::optional<QString>() << false;
    }
    void ruleFirstDocument() {
        QFETCH(bool, loadSucceeded);
        QFETCH(std::optional<QString>, bodyText);
        QFETCH(bool, shows);
        AdStripRule rule;
        QCOMPARE(rule.documentComplete(loadSucceeded, bodyText), shows);
        QCOMPARE(rule.shown(), shows);
    }

    // The return value speaks for one document, shown() for the strip. A failure leaves the
    // question open, the first good document settles it, and after that each call returns false
    // while shown() stays true.
    void ruleShownOnceAndForGood() {
        AdStripRule rule;
        QVERIFY(!rule.documentComplete(false, std::nullopt));
        QVERIFY(!rule.shown());
        QVERIFY(rule.documentComplete(true, QStringLiteral("ad")));
        // Later documents never show it a second time nor hide it.
        QVERIFY(!rule.documentComplete(true, QStringLiteral("ad again")));
        QVERIFY(!rule.documentComplete(true, QStringLiteral("无法显示网页")));
        QVERIFY(!rule.documentComplete(false, std::nullopt));
        QVERIFY(rule.shown());
    }

    void programAddress() {
        // The program's page: plain HTTP, under a reserved example domain, fixed path.
        const QUrl address(QString::fromLatin1(kAdPageAddress));
        QCOMPARE(address.scheme(), QStringLiteral("http"));
        QVERIFY(address.host().endsWith(QStringLiteral(".example.com")));
        QCOMPARE(address.path(), QStringLiteral("/ads/Morvanta_ads.htm"));
        // No widget is needed just to read the address, as start() is never called here.
        AdStrip strip(nullptr);
        QCOMPARE(strip.address(), address);
    }

    // --- The real browser ---

    void pageThatLoadsShowsStrip() {
        REQUIRE_ENGINE();
        PageServer server;
        server.add("/ad", {{200, page(kAdText)}});
        StripFixture f(server.url("/ad"));
        QTRY_COMPARE_WITH_TIMEOUT(f.judged.count(), 1, kTimeoutMs);
        QCOMPARE(f.judged.at(0).at(0).toBool(), true);
        QVERIFY(f.picWeb->isVisible());
        QVERIFY(f.strip.shown());

        QWidget* web = f.strip.web();
        QVERIFY(web);
        QCOMPARE(web->objectName(), QStringLiteral("web"));
        QCOMPARE(web->parentWidget(), f.picWeb);
        // -30, -30, 18195 x 495 twips.
        QCOMPARE(web->geometry(), QRect(-2, -2, 1213, 33));
        // isVisible() is true only when the parents are visible too, so this covers the strip and
        // the window as well.
        QVERIFY(web->isVisible());
    }

    // The status, refusal and certificate rows carry the plain advertisement text, so only the
    // failed load can hide the strip. The phrase rows answer 200, so there only the text can.
    void keepsHidden_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<Where>("where");
        QTest::newRow("404") << Reply{404, page(kAdText)} << Where::Http;
        QTest::newRow("500") << Reply{500, page(kAdText)} << Where::Http;
        QTest::newRow("403, empty") << Reply{403, {}} << Where::Http;
        QTest::newRow("refused connection") << Reply{200, page(kAdText)} << Where::Refused;
        QTest::newRow("untrusted certificate")
            << Reply{200, page(kAdText)} << Where::UntrustedHttps;
        QTest::newRow("无法显示网页") << Reply{200, page("广告 无法显示网页 广告")} << Where::Http;
        QTest::newRow("找不到网页") << Reply{200, page("<h1>找不到网页</h1>")} << Where::Http;
        QTest::newRow("无法找到该页")
            << Reply{200, page("<p>x</p><p>无法找到该页</p>")} << Where::Http;
        QTest::newRow("不能链接到您请求的网页")
            << Reply{200, page("<div>不能链接到您请求的网页</div>")} << Where::Http;
        // The text is read as displayed, with the tags gone, so 无法<b>显示</b>网页 still reads as the
        // whole phrase.
        QTest::newRow("phrase split by markup")
            << Reply{200, page("无法<b>显示</b>网页")} << Where::Http;
        // An SVG document loads without error but has no body element. This is the browser's
        // counterpart of the "text unreadable" row of the rule.
        QTest::newRow("no body (SVG document)")
            << Reply{200, "<svg xmlns='http://www.w3.org/2000/svg'><text>ad</text></svg>",
                     "image/svg+xml"}
            << Where::Http;
    }
    void keepsHidden() {
        REQUIRE_ENGINE();
        QFETCH(Reply, reply);
        QFETCH(Where, where);
        PageServer server(where == Where::UntrustedHttps ? PageServer::Transport::UntrustedHttps
                                                         : PageServer::Transport::Http);
        server.add("/ad", {reply});
        const QUrl address = where == Where::Refused ? refusedAddress() : server.url("/ad");
        // refusedAddress() returns an empty address when it found no port. That ends the test here
        // rather than loading nothing.
        QVERIFY(address.isValid());
        StripFixture f(address);
        // Waiting for a judgement matters here: before it the strip is hidden anyway, and the
        // checks below would pass without testing anything.
        QTRY_COMPARE_WITH_TIMEOUT(f.judged.count(), 1, kTimeoutMs);
        QCOMPARE(f.judged.at(0).at(0).toBool(), false);
        QVERIFY(!f.picWeb->isVisible());
        QVERIFY(!f.strip.shown());
        // The browser exists, so the strip is hidden because of the document and not because the
        // plugin failed to load.
        QVERIFY(f.strip.web());
    }

    void visibleTextOnlyCounts_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::newRow("phrase in the title") << page(kAdText, "<title>找不到网页</title>");
        // The body holds the phrase, but display:none keeps it out of the displayed text.
        QTest::newRow("phrase in hidden text")
            << page(kAdText + "<div style='display:none'>无法显示网页</div>");
        QTest::newRow("empty body") << page({});
    }
    void visibleTextOnlyCounts() {
        REQUIRE_ENGINE();
        QFETCH(QByteArray, html);
        PageServer server;
        server.add("/ad", {{200, html}});
        StripFixture f(server.url("/ad"));
        QTRY_COMPARE_WITH_TIMEOUT(f.judged.count(), 1, kTimeoutMs);
        QVERIFY(f.picWeb->isVisible());
    }

    void frameDecidesNothing_data() {
        QTest::addColumn<Reply>("top");
        QTest::addColumn<Reply>("frame");
        QTest::addColumn<bool>("shows");
        // A frame added after the page finished, finishing later still.
        QTest::newRow("phrase page, fine frame later")
            << Reply{200, page("无法显示网页" + lateFrame("/frame"))} << Reply{200, page(kAdText)}
            << false;
        QTest::newRow("failed page, fine frame later")
            << Reply{404, page(kAdText + lateFrame("/frame"))} << Reply{200, page(kAdText)}
            << false;
        QTest::newRow("fine page, failing phrase frame later")
            << Reply{200, page(kAdText + lateFrame("/frame"))} << Reply{404, page("无法显示网页")}
            << true;
        // A frame in the markup that answers slowly with an error page of its own.
        QTest::newRow("fine page, slow failing frame inside")
            << Reply{200, page(kAdText + "<iframe src='/frame' "
                                         "onload=\"document.title='frame done'\"></iframe>")}
            << Reply{404, page("找不到网页"), "text/html; charset=utf-8", 500} << true;
    }
    void frameDecidesNothing() {
        REQUIRE_ENGINE();
        QFETCH(Reply, top);
        QFETCH(Reply, frame);
        QFETCH(bool, shows);
        PageServer server;
        server.add("/ad", {top});
        server.add("/frame", {frame});
        StripFixture f(server.url("/ad"));
        // The page must be judged before the frame is waited for. The count is compared again at
        // the end, where a judgement of the frame would make it 2.
        QTRY_COMPARE_WITH_TIMEOUT(f.judged.count(), 1, kTimeoutMs);
        // Wait until the frame has loaded too: it changes nothing.
        QTRY_COMPARE_WITH_TIMEOUT(f.strip.web()->property("title").toString(),
                                  QStringLiteral("frame done"), kTimeoutMs);
        // Shows that the frame really was fetched; otherwise "it changes nothing" would hold for a
        // frame that never came.
        QCOMPARE(server.requestsFor("/frame"), 1);
        QCOMPARE(f.judged.count(), 1);
        QCOMPARE(f.picWeb->isVisible(), shows);
    }

    void shownStripStaysShown_data() {
        QTest::addColumn<Reply>("later");
        QTest::newRow("phrase page") << Reply{200, page("无法显示网页")};
        QTest::newRow("404") << Reply{404, page("not here")};
        QTest::newRow("page without body")
            << Reply{200, "<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml"};
    }
    void shownStripStaysShown() {
        REQUIRE_ENGINE();
        QFETCH(Reply, later);
        PageServer server;
        // The first reply is for the start, the second for the reload.
        server.add("/ad", {{200, page(kAdText)}, later});
        StripFixture f(server.url("/ad"));
        QTRY_COMPARE_WITH_TIMEOUT(f.judged.count(), 1, kTimeoutMs);
        QVERIFY(f.picWeb->isVisible());

        // Called by name, as the test knows the plugin's browser only as a QWidget.
        QVERIFY(QMetaObject::invokeMethod(f.strip.web(), "reload"));
        QTRY_COMPARE_WITH_TIMEOUT(f.judged.count(), 2, kTimeoutMs);
        QCOMPARE(server.requestsFor("/ad"), 2);
        // The judgement of this document is false although the strip stays visible: it did not
        // make the strip appear.
        QCOMPARE(f.judged.at(1).at(0).toBool(), false);
        QVERIFY(f.picWeb->isVisible());
        QVERIFY(f.strip.shown());
    }

    void failedThenFineShowsOnce() {
        // A reload that works after a failure shows the strip then.
        REQUIRE_ENGINE();
        PageServer server;
        server.add("/ad", {{503, page("busy")}, {200, page(kAdText)}});
        StripFixture f(server.url("/ad"));
        QTRY_COMPARE_WITH_TIMEOUT(f.judged.count(), 1, kTimeoutMs);
        QVERIFY(!f.picWeb->isVisible());
        QVERIFY(QMetaObject::invokeMethod(f.strip.web(), "reload"));
        QTRY_COMPARE_WITH_TIMEOUT(f.judged.count(), 2, kTimeoutMs);
        QCOMPARE(f.judged.at(1).at(0).toBool(), true);
        QVERIFY(f.picWeb->isVisible());
    }

    void mainWindowStartsStripOnceShown() {
        REQUIRE_ENGINE();
        PageServer server;
        server.add(kAdPath, {{200, page(kAdText)}});
        MainWindowFixture f(server);
        frmMain& window = f.window;
        QVERIFY(window.adStrip);
        QSignalSpy judged(window.adStrip, &AdStrip::documentJudged);

        // Nothing of the browser exists before the window shows, nor right after show():
        // the browser is created from the event loop once the window is up.
        QVERIFY(!window.picWeb->isVisible());
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("web")));
        window.show();
        // show() returns without running the event loop, so a browser found here would have been
        // created inside show() and would have held it up.
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("web")));
        QCOMPARE(server.requestCount(), 0);

        // One native window for the window's whole life: adding the browser and showing the
        // page never make Qt replace it (the window would blink and drop input).
        const WId native = window.winId();
        QTRY_VERIFY_WITH_TIMEOUT(window.adStrip->web(), kTimeoutMs);
        QCOMPARE(window.winId(), native);

        QTRY_COMPARE_WITH_TIMEOUT(judged.count(), 1, kTimeoutMs);
        QVERIFY(window.picWeb->isVisible());
        QCOMPARE(window.picWeb->geometry(), QRect(0, 0, 1213, 20));
        QWidget* web = window.findChild<QWidget*>(QStringLiteral("web"));
        QVERIFY(web);
        QCOMPARE(web, window.adStrip->web());
        QCOMPARE(web->parentWidget(), window.picWeb);
        QCOMPARE(server.requestsFor(kAdPath), 1);

        // Tab order: ... cmdSetup, labTime, picWeb, web. The label and the strip take no
        // focus, so the browser comes next after the button.
        QCOMPARE(window.labTime->focusPolicy(), Qt::NoFocus);
        QCOMPARE(window.picWeb->focusPolicy(), Qt::NoFocus);
        QWidget* next = window.cmdSetup->nextInFocusChain();
        // The next widget may be one inside the browser rather than the browser itself, so both
        // are accepted.
        QVERIFY2(next == web || web->isAncestorOf(next), qPrintable(next->objectName()));

        // The page took no focus from the game.
        QVERIFY(!web->isAncestorOf(QApplication::focusWidget()));

        // Still the same native window once the page is painted in the shown strip.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.winId(), native);
    }

    // The browser and the page drawn in it grow with the window, like the rest of it.
    void stripGrowsWithTheWindow() {
        REQUIRE_ENGINE();
        PageServer server;
        server.add(kAdPath, {{200, page(kAdText)}});
        MainWindowFixture f(server);
        frmMain& window = f.window;
        QSignalSpy judged(window.adStrip, &AdStrip::documentJudged);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(judged.count(), 1, kTimeoutMs);
        QWidget* web = window.adStrip->web();
        QVERIFY(web);
        QCOMPARE(web->geometry(), QRect(-2, -2, 1213, 33));
        QCOMPARE(web->property("zoomFactor").toDouble(), 1.0);

        // Twice the base size of 921 x 511 in both directions. The checks follow without a turn of
        // the event loop, so the layout has to be done by the time resize() returns.
        window.resize(921 * 2, 511 * 2);
        QCOMPARE(window.layoutScale(), 2.0);
        // The width is 2427, not 2 x 1213 = 2426, so doubling the rounded pixel size would fail
        // here.
        QCOMPARE(window.picWeb->geometry(), QRect(0, 0, 2427, 40));
        QCOMPARE(web->geometry(), QRect(-4, -4, 2426, 66));
        QCOMPARE(web->property("zoomFactor").toDouble(), 2.0);

        // Going back must give the first numbers again, so rounding may not build up from one
        // resize to the next.
        window.resize(921, 511);
        QCOMPARE(web->geometry(), QRect(-2, -2, 1213, 33));
        QCOMPARE(web->property("zoomFactor").toDouble(), 1.0);
    }

    // A scale given before the browser exists is the one it starts with.
    void scaleBeforeStart() {
        REQUIRE_ENGINE();
        QWidget window;
        window.resize(921, 511);
        auto* picWeb = new QWidget(&window);
        picWeb->hide();
        window.show();
        AdStrip strip(picWeb);
        // A blank page needs no server, and only the geometry and zoom are looked at.
        strip.setAddressForTesting(QUrl(QStringLiteral("about:blank")));
        strip.setScale(1.5);
        strip.start();
        QVERIFY2(strip.web(), qPrintable(strip.pluginError()));
        // At 1.5 the base rectangle -2, -2, 1213 x 33 becomes -3, -3, 1819.5 x 49.5, and the
        // halves round up to 1820 x 50.
        QCOMPARE(strip.web()->geometry(), QRect(-3, -3, 1820, 50));
        QCOMPARE(strip.web()->property("zoomFactor").toDouble(), 1.5);
    }

    void mainWindowPlayableWhilePageHangs() {
        // The page never answers: the strip stays hidden and the window works meanwhile.
        REQUIRE_ENGINE();
        PageServer server;
        // The delay is a day, 86,400,000 ms, which still fits an int and is far beyond the test's
        // timeout.
        server.add(kAdPath, {{200, page(kAdText), "text/html", 24 * 3600 * 1000}});
        MainWindowFixture f(server);
        frmMain& window = f.window;
        window.show();
        // The request is recorded on arrival, so from here on the browser is known to be waiting
        // for its answer.
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsFor(kAdPath), 1, kTimeoutMs);
        // An empty file is enough for one entry in the list. It is made while the page hangs, so
        // LoadDat() has something new to find.
        QFile(f.store.filePath(QStringLiteral("abc.dat"))).open(QIODevice::WriteOnly);
        window.LoadDat();
        QCOMPARE(window.cmbFile->count(), 1);
        QVERIFY(!window.picWeb->isVisible());
        QVERIFY(!window.adStrip->shown());
    }

    void withoutPluginStaysHidden_data() {
        QTest::addColumn<QString>("plugin");
        QTest::newRow("no such file") << QStringLiteral("no-such-plugin.so");
        QTest::newRow("not a library") << QStringLiteral("text");
        QTest::newRow("another kind of plugin") << QStringLiteral("offscreen");
    }
    void withoutPluginStaysHidden() {
        // A program installed without the plugin, or with a broken one: the window works
        // and the strip stays hidden.
        QFETCH(QString, plugin);
        QTemporaryDir dir;
        const QString path = dir.filePath(pluginFileName(PluginKind::AdBrowser));
        // The "no such file" row matches neither branch and leaves the folder empty. Its text is
        // never used as a file name.
        if (plugin == QLatin1String("text")) {
            QVERIFY(kvtest::writeAll(path, "not a shared library\n"));
        } else if (plugin == QLatin1String("offscreen")) {
            // A real plugin, of another kind.
            const QString other = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                  QStringLiteral("/platforms/libqoffscreen.so");
            // Without this check a missing platform plugin would leave a dangling link, and the
            // row would only repeat the "no such file" case.
            QVERIFY(QFileInfo::exists(other));
            QVERIFY(QFile::link(other, path));
        }
        setPluginFolder(dir.path());
        // Runs on an early return from a failed QVERIFY too, so later tests find the real plugin
        // folder again. It is declared before the window and so runs after the window is gone.
        const auto restore = qScopeGuard([] { initTestCase(); });

        QTemporaryDir store;
        QFile(store.filePath(QStringLiteral("abc.dat"))).open(QIODevice::WriteOnly);
        frmMain window(store.path());
        window.show();
        // The attempt to load the plugin is made from the event loop after show(), so its error
        // has to be waited for. Only then do the checks below mean anything.
        QTRY_VERIFY(!window.adStrip->pluginError().isEmpty());
        QVERIFY(!window.adStrip->web());
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("web")));
        QVERIFY(!window.picWeb->isVisible());
        QVERIFY(!window.adStrip->shown());
        QCOMPARE(window.cmbFile->count(), 1);
        QVERIFY(window.isVisible());
    }

    void pluginLookedForBesideProgram() {
        // An empty folder stands for the default, the program's own folder. Only the path is
        // worked out here, so the test needs no plugin built.
        setPluginFolder({});
        const auto restore = qScopeGuard([] { initTestCase(); });
        QCOMPARE(pluginPath(PluginKind::AdBrowser),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/kelvadore-adstrip.so"));
    }
};

KV_TEST_MAIN(TestAdStrip)
#include "tst_adstrip.moc"
