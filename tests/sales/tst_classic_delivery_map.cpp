// The delivery view's map in the real browser engine, the one test program
// that starts it: the page's navigation rules, new windows handed to the
// browser, no window opened by script, an untrusted provider refused, the map
// loaded over HTTPS from the stand-in provider (its authority trusted through
// the session's NSS database) and painted, and screenshots of the view.
#include "foundation/edge_runner.h"
#include "platform/engine_web_view.h"
#include "platform/guarded_web_page.h"
#include "platform/url_launcher.h"
#include "platform/web_engine_module.h"
#include "platform/web_view_factory.h"
#include "sales/classic_delivery_map.h"
#include "sales/classic_delivery_screen.h"
#include "settings/build_settings.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/map_provider_stand_in.h"
#include "support/page_snapshot.h"
#include "support/signed_in_back_office.h"
#include "support/test_certificates.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Lets a plain test function start a coroutine: it cannot co_await itself, so the task is moved
// into EdgeRunner and the caller polls for the effects instead of awaiting a result.
void run(QCoro::Task<> task) {
    EdgeRunner::start(std::move(task), {});
}

// Builds a document with one iframe for each source, in order. An empty list gives a page with an
// empty body, which the tests use as the plain document handed to a view. Sources go into the
// attribute unescaped, so they must hold no double quote.
QByteArray frames(const QStringList& sources) {
    QString html = u"<!DOCTYPE html><html><body>"_s;
    for (const QString& source : sources) {
        html += u"<iframe src=\"%1\"></iframe>"_s.arg(source);
    }
    return (html + u"</body></html>"_s).toUtf8();
}

// The share of the widget's area, on a rendering of the window, that shows the
// stand-in's embed page.
qreal standInShare(QWidget* window, const QWidget* widget) {
    // The whole window is rendered and the widget's area picked out of it, so the result covers
    // what the window shows there. mapTo() needs the window to be an ancestor of the widget.
    const QImage shot = renderPage(window, window->size());
    const QRect area(widget->mapTo(window, QPoint()), widget->size());
    const QRgb ground = MapProviderStandIn::ground().rgb();
    int hits = 0;
    int samples = 0;
    // Every fourth pixel in both directions is enough for a share: a widget of 400 by 300 gives
    // 100 * 75 = 7500 samples. QRect's bottom() and right() are the last pixels inside, hence the
    // <=.
    for (int y = area.top(); y <= area.bottom(); y += 4) {
        for (int x = area.left(); x <= area.right(); x += 4) {
            ++samples;
            // The colour must match exactly; a blended or scaled pixel counts as a miss.
            hits += shot.pixel(x, y) == ground ? 1 : 0;
        }
    }
    // A widget without area yields no samples and counts as 0 instead of dividing by zero.
    return samples == 0 ? 0 : qreal(hits) / samples;
}

// Looks for the part as raw bytes in each recorded request, so it has to be written as it goes
// over the wire, with its percent-encoding. One match is enough.
bool requested(const MapProviderStandIn& provider, const QByteArray& part) {
    for (const QByteArray& request : provider.requests()) {
        if (request.contains(part)) {
            return true;
        }
    }
    return false;
}

}  // namespace

class TstClassicDeliveryMap : public QObject {
    Q_OBJECT

    // The application's own web views: the engine loaded from its module.
    WebEngineModule m_engine;
    std::unique_ptr<MapProviderStandIn> m_provider;
    std::unique_ptr<SignedInBackOffice> m_office;
    // Set only after the test authority has been imported. The tests that need a provider frame to
    // load skip themselves while it is false.
    bool m_trusted = false;

    QUrl providerAt(const QString& host, const QString& path) const {
        QUrl url = m_provider->address();
        url.setHost(host);
        url.setPath(path);
        return url;
    }

  private slots:
    void initTestCase() {
        QVERIFY(PosTheme::apply(*qApp));
        // The factory is given a pointer to a member of this object, so cleanupTestCase() takes it
        // back before the object goes.
        WebViewFactory::setInstance(&m_engine);
        trustTestCa();
        // The engine trusts what the NSS database of the session's HOME trusts.
        const QByteArray database = qgetenv("POS_TEST_NSS_DB");
        if (!database.isEmpty()) {
            // Adds the authority under a nickname; the trust flags "C,," make it a trusted issuer
            // of server certificates and nothing else. execute() waits for the tool and returns
            // its exit code, or a negative number if it cannot start or crashes, so both kinds of
            // failure stop the run here. This comes before any test creates a page.
            const int status =
                QProcess::execute(u"certutil"_s, {u"-A"_s, u"-d"_s, QString::fromUtf8(database),
                                                  u"-n"_s, u"daduvi-test-ca"_s, u"-t"_s, u"C,,"_s,
                                                  u"-i"_s, TestCertificates::instance().caFile()});
            QCOMPARE(status, 0);
            m_trusted = true;
        }
        m_provider = std::make_unique<MapProviderStandIn>();
        QVERIFY(m_provider->start());
    }
    void cleanupTestCase() {
        BuildSettings::instance() = BuildSettings{};
        WebViewFactory::setInstance(nullptr);
    }

    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        BackOfficeActions::openSampleShop(m_office->server());
        QVERIFY(m_office->server().start());
        // The provider outlives the single test; without this, requested() could find a request
        // left by an earlier one.
        m_provider->clearRequests();
        // The signed-in office restores the build settings when it goes.
        BuildSettings::instance().mapProviderAddress = m_provider->address().toString();
    }
    // The office must go here and not in the next init(): assigning a new one there would build it
    // before the old one is destroyed, and the old one's restoring would then run over the new
    // test's setup.
    void cleanup() { m_office.reset(); }

    // Each refused frame row breaks one part of the rule and keeps the rest valid where it can, so
    // a failing row points to the check that is missing. Frames are judged by scheme, host, port
    // and user info, the main frame by whether it shows the document that was loaded.
    void pageKeepsToItsRules_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("accepted");
        const QString port = QString::number(m_provider->address().port());
        QTest::newRow("a frame of the provider")
            << u"https://127.0.0.1:"_s + port + u"/maps?q=a&output=embed"_s << false << true;
        QTest::newRow("a frame of the provider, other path")
            << u"https://127.0.0.1:"_s + port + u"/maps/place/x"_s << false << true;
        QTest::newRow("http") << u"http://127.0.0.1:"_s + port + u"/maps"_s << false << false;
        QTest::newRow("another port") << u"https://127.0.0.1:1/maps"_s << false << false;
        QTest::newRow("another host") << u"https://example.com/maps"_s << false << false;
        QTest::newRow("a user in the address")
            << u"https://me@127.0.0.1:"_s + port + u"/maps"_s << false << false;
        QTest::newRow("a file") << u"file:///etc/passwd"_s << false << false;
        QTest::newRow("a script") << u"javascript:alert(1)"_s << false << false;
        // The same address is accepted as a frame in the rows above, so the refusal depends on the
        // frame alone.
        QTest::newRow("the provider in the main frame")
            << u"https://127.0.0.1:"_s + port + u"/maps"_s << true << false;
        // The document may come back as a data address in either of two spellings, percent-encoded
        // or base64. Both rows encode the bytes of frames({}), the same that the test loads.
        QTest::newRow("the document given")
            << u"data:text/html;charset=utf8,"_s +
                   QString::fromLatin1(frames({}).toPercentEncoding())
            << true << true;
        QTest::newRow("the document given, in base64")
            << u"data:text/html;charset=utf8;base64,"_s + QString::fromLatin1(frames({}).toBase64())
            << true << true;
        // A data address alone is not enough: this one has an iframe in its body, so its content
        // differs from the loaded document.
        QTest::newRow("another document")
            << u"data:text/html,"_s + QString::fromLatin1(frames({u"x"_s}).toPercentEncoding())
            << true << false;
        QTest::newRow("a blank page") << u"about:blank"_s << true << false;
    }
    void pageKeepsToItsRules() {
        QFETCH(QString, address);
        QFETCH(bool, mainFrame);
        QFETCH(bool, accepted);
        // The page is asked directly through accepts() and no address is visited. The launcher is
        // null because no row opens a window.
        GuardedWebPage page(WebViewRules{u"127.0.0.1"_s, m_provider->address().port(), nullptr},
                            QWebEngineProfile::defaultProfile());
        // Gives the page the document against which the data rows are compared. accepts() is
        // called straight afterwards, without waiting for the load, so the page has to know its
        // document from this call on.
        page.loadData(frames({}), u"text/html"_s, u"utf8"_s);
        QCOMPARE(page.accepts(QUrl(address), mainFrame), accepted);
    }

    // The rules here carry port -1, which is what QUrl::port() returns for an address that names
    // no port. The row with port 8443 is therefore refused although its host matches.
    void newWindowsGoToTheBrowser_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("the provider") << u"https://maps.example.com/maps/place/x"_s << true;
        // QUrl turns the host to lower case when it parses, in the rule's input and in the
        // expected address alike.
        QTest::newRow("the provider, host in capitals")
            << u"https://MAPS.example.com/maps/place/x"_s << true;
        QTest::newRow("another https host") << u"https://example.net/maps/place/x"_s << false;
        // Guards against comparing only the end of the host: the text ends in "maps.example.com"
        // but is a different host.
        QTest::newRow("a host ending in the provider's")
            << u"https://evilmaps.example.com/maps"_s << false;
        QTest::newRow("another port") << u"https://maps.example.com:8443/maps"_s << false;
        QTest::newRow("a user in the address") << u"https://me@maps.example.com/maps"_s << false;
        QTest::newRow("http") << u"http://maps.example.com/maps"_s << false;
        QTest::newRow("a file") << u"file:///etc/passwd"_s << false;
    }
    void newWindowsGoToTheBrowser() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        // Ownership is shared: the page's rules hold the launcher, and the test keeps its own
        // handle to read what was opened.
        auto launcher = std::make_shared<RecordingUrlLauncher>();
        GuardedWebPage page(WebViewRules{u"maps.example.com"_s, -1, launcher},
                            QWebEngineProfile::defaultProfile());
        page.openWindow(QUrl(address));
        // Comparing the whole list also catches an address that is launched twice.
        QCOMPARE(launcher->opened, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
        QVERIFY(!page.settings()->testAttribute(QWebEngineSettings::JavascriptCanOpenWindows));
    }

    // Unlike the direct calls above, these rows go through a real click. The link's target is
    // never loaded, so the test needs no trusted provider and runs without the NSS database.
    void aLinkForANewWindowOpensInTheBrowser_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        const QString port = QString::number(m_provider->address().port());
        QTest::newRow("the provider")
            << u"https://127.0.0.1:"_s + port + u"/maps/place/x"_s << true;
        QTest::newRow("another https host") << u"https://maps.example.com/maps/place/x"_s << false;
        QTest::newRow("http") << u"http://127.0.0.1:"_s + port + u"/maps/place/x"_s << false;
    }
    void aLinkForANewWindowOpensInTheBrowser() {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        auto launcher = std::make_shared<RecordingUrlLauncher>();
        EngineWebView view(WebViewRules{u"127.0.0.1"_s, m_provider->address().port(), launcher});
        view.resize(400, 300);
        view.show();
        // The spy is made before loadData(), so the signal cannot be missed.
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        // The link is a block as high as the viewport on a body without margin, so a click in the
        // middle of the surface is sure to hit it.
        view.loadData(
            u"<!DOCTYPE html><html><body style=\"margin:0\"><a target=\"_blank\" "
            "href=\"%1\" style=\"display:block;height:100vh\">Abrir</a></body></html>"_s.arg(link)
                .toUtf8(),
            u"text/html"_s, u"utf8"_s);
        POS_TRY_VERIFY(!loaded.isEmpty());
        const QUrl shown = view.page()->url();
        // Counted after the page's own handler has had the request.
        int requests = 0;
        // Slots run in the order they were connected. The page connected its own first, so once
        // the count reaches 1 the launcher has already been told or passed over.
        connect(view.page(), &QWebEnginePage::newWindowRequested, this,
                [&requests](QWebEngineNewWindowRequest&) { ++requests; });
        // QWebEngineView takes its input through an inner widget, which it names as its focus
        // proxy. A click sent to the view itself would not reach the page.
        QWidget* surface = view.view()->focusProxy();
        QVERIFY(surface);
        QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
        // The click is handled in the engine's renderer process and the request comes back later,
        // so it has to be waited for.
        POS_TRY_COMPARE(requests, 1);
        QCOMPARE(launcher->opened, opened ? QList<QUrl>{QUrl(link)} : QList<QUrl>());
        // Nothing opened inside: the page still shows its document.
        QCOMPARE(view.page()->url(), shown);
        // The single visible window is the view itself; a popup would make it two. Hidden
        // top-level widgets are left out of the count.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](const QWidget* window) { return window->isVisible(); }),
                 1);
    }

    void showsTheAddressOnTheMap() {
        if (!m_trusted) {
            QSKIP("needs the NSS database of scripts/test-session");
        }
        Navigator navigator;
        navigator.resize(1160, 720);
        navigator.show();
        auto* screen = new ClassicDeliveryScreen(
            m_office->session(),
            PosEntitySearchResult{u"1"_s, u"Silva & Filhos, Lda"_s, u"501234567"_s},
            ClassicBrand::zarozi, std::make_shared<RecordingUrlLauncher>());
        // The lambda captures nothing and takes what it needs as parameters. Parameters are kept
        // in the coroutine's frame, while captures would live in the temporary lambda, which is
        // gone once this statement ends and before the coroutine resumes.
        run([](Navigator& nav, ClassicDeliveryScreen* page) -> QCoro::Task<> {
            QCoro::Task<QVariant> showing = nav.push(page);
            co_await showing;
        }(navigator, screen));
        POS_TRY_VERIFY(!screen->state().loading());
        QCOMPARE(screen->state().addresses().size(), 2);
        saveSnapshot(&navigator, navigator.size(), u"classic_delivery_placeholder"_s);

        // A tap on the first address fills the field and shows it on the map.
        QAbstractButton* row = nullptr;
        // The address rows share one object name, so the accessible name tells them apart.
        for (auto* button : screen->findChildren<QAbstractButton*>(u"delivery-address"_s)) {
            if (button->accessibleName() == u"Rua Augusta, 10, Lisboa") {
                row = button;
            }
        }
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(screen->addressField()->text(), u"Rua Augusta, 10, Lisboa"_s);
        auto* web = qobject_cast<EngineWebView*>(screen->map()->webView());
        QVERIFY(web);
        QSignalSpy loaded(web->page(), &QWebEnginePage::loadFinished);
        // The query is form-encoded: a space becomes "+" and a comma "%2C", so "Rua Augusta, 10"
        // is sent as "Rua+Augusta%2C+10".
        POS_TRY_VERIFY(requested(*m_provider, "/maps?q=Rua+Augusta%2C+10%2C+Lisboa&output=embed"));
        POS_TRY_VERIFY(!loaded.isEmpty());
        // The first argument of loadFinished tells whether the load succeeded; the signal also
        // comes after a failed one.
        QVERIFY(loaded.first().first().toBool());
        // The frame paints a moment after it loads; then it fills the map.
        POS_TRY_VERIFY(standInShare(&navigator, screen->map()) > 0.8);
        saveSnapshot(&navigator, navigator.size(), u"classic_delivery_map"_s);
    }

    void loadsOnlyTheAllowedFrames() {
        if (!m_trusted) {
            QSKIP("needs the NSS database of scripts/test-session");
        }
        EngineWebView view(WebViewRules{u"127.0.0.1"_s, m_provider->address().port(), nullptr});
        view.resize(400, 300);
        view.show();
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        view.loadData(
            frames({providerAt(u"127.0.0.1"_s, u"/maps"_s).toString() + u"?q=allowed"_s,
                    providerAt(u"localhost"_s, u"/maps"_s).toString() + u"?q=other-host"_s,
                    u"http://127.0.0.1:"_s + QString::number(m_provider->address().port()) +
                        u"/maps?q=plain-http"_s}),
            u"text/html"_s, u"utf8"_s);
        POS_TRY_VERIFY(requested(*m_provider, "q=allowed"));
        POS_TRY_VERIFY(!loaded.isEmpty());
        QVERIFY(loaded.first().first().toBool());
        // That a request is absent only means something once the load is over, so these checks
        // come after the wait.
        QVERIFY(!requested(*m_provider, "q=other-host"));
        QVERIFY(!requested(*m_provider, "q=plain-http"));
    }

    void refusesAProviderItCannotTrust() {
        MapProviderStandIn untrusted(TestCertificates::instance().untrusted());
        QVERIFY(untrusted.start());
        // The rules name this provider's own port, so the frame passes the navigation check and
        // the refusal has to come from its certificate.
        EngineWebView view(WebViewRules{u"127.0.0.1"_s, untrusted.address().port(), nullptr});
        view.resize(400, 300);
        view.show();
        QSignalSpy errors(view.page(), &QWebEnginePage::certificateError);
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        QUrl frame = untrusted.address();
        frame.setPath(u"/maps"_s);
        frame.setQuery(u"q=untrusted"_s);
        view.loadData(frames({frame.toString()}), u"text/html"_s, u"utf8"_s);
        // Only the end of the load is awaited, not its success, since the outer document comes
        // from the test and not from the provider.
        POS_TRY_VERIFY(!loaded.isEmpty());
        POS_TRY_VERIFY(!errors.isEmpty());
        QVERIFY(untrusted.requests().isEmpty());
    }

    void scriptsOpenNoWindows() {
        auto launcher = std::make_shared<RecordingUrlLauncher>();
        EngineWebView view(WebViewRules{u"127.0.0.1"_s, m_provider->address().port(), launcher});
        view.resize(400, 300);
        view.show();
        QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
        view.loadData(frames({}), u"text/html"_s, u"utf8"_s);
        POS_TRY_VERIFY(!loaded.isEmpty());
        int windows = 0;
        connect(view.page(), &QWebEnginePage::newWindowRequested, this,
                [&windows](QWebEngineNewWindowRequest&) { ++windows; });
        // The engine may answer after this test is gone: the answer lives on the heap.
        auto opened = std::make_shared<QVariant>();
        // A blocked window.open() returns null. String() turns that into the text "null", so the
        // callback receives a valid value that can be told apart from an answer that has not come
        // yet.
        view.page()->runJavaScript(
            u"String(window.open('%1'))"_s.arg(providerAt(u"127.0.0.1"_s, u"/maps"_s).toString() +
                                               u"?q=popup"_s),
            [opened](const QVariant& result) { *opened = result; });
        POS_TRY_VERIFY(opened->isValid());
        QCOMPARE(opened->toString(), u"null"_s);
        // No request for a window is raised at all, so neither the page's handler nor the launcher
        // comes into play.
        QCOMPARE(windows, 0);
        QVERIFY(launcher->opened.isEmpty());
        QVERIFY(!requested(*m_provider, "q=popup"));
    }
};

// Written out instead of using QTEST_MAIN because Qt WebEngine needs shared OpenGL contexts and
// the attribute must be set before the application object exists. The test object is declared
// after the application, so its engine module and provider are destroyed first.
int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstClassicDeliveryMap test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classic_delivery_map.moc"
