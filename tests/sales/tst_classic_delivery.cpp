// The delivery view without a browser engine: the reply reader, the map
// provider's addresses and document, the addresses read from the test back
// office over HTTPS, the pause before the map follows the field (on the
// manual clock), the browser hand-off and the map's web view (recorded).
#include "client/delivery_addresses.h"
#include "foundation/edge_runner.h"
#include "platform/recording_web_view.h"
#include "platform/url_launcher.h"
#include "sales/classic_delivery_map.h"
#include "sales/classic_delivery_screen.h"
#include "sales/classic_delivery_state.h"
#include "sales/map_provider.h"
#include "settings/build_settings.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "ui/classic_button.h"
#include "ui/classic_label.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An https address with neither port nor path, so the tests can write the expected pages as this
// text plus a path, and the expected frame host as the bare host name.
const QString kProvider = u"https://maps.example.com"_s;

// A ReadAddress reply carrying the rows escaped once, as the back office does.
QString reply(const QString& rows) {
    // Only the data set goes through toHtmlEscaped; the envelope around it stays markup. A row's
    // "<Table>" therefore arrives as "&lt;Table&gt;", plain text inside MobResult, and the reader
    // has to parse that text a second time to find the rows.
    return u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<MobResponse xmlns=\"urn:pos/\"><MobResult>"_s +
           (u"<NewDataSet>"_s + rows + u"</NewDataSet>"_s).toHtmlEscaped() +
           u"</MobResult></MobResponse></soap:Body></soap:Envelope>"_s;
}

// Flattens each address to "code|text" so that one list comparison checks both fields and the
// order. An address without a code shows as "|Street C".
QStringList shown(const QList<ClassicDeliveryAddress>& addresses) {
    QStringList out;
    for (const ClassicDeliveryAddress& address : addresses) {
        out.append(address.code + u'|' + address.text);
    }
    return out;
}

// Starts the task and returns without waiting for its end. A test can therefore look at loading()
// straight after the call, and has to poll the state for the result.
void run(QCoro::Task<> task) {
    EdgeRunner::start(std::move(task), {});
}

// Matches label(), not text(), and returns null when no button carries the label, so a caller has
// to check the result before clicking.
ClassicButton* buttonOf(const QWidget* screen, const QString& label) {
    for (auto* button : screen->findChildren<ClassicButton*>()) {
        if (button->label() == label) {
            return button;
        }
    }
    return nullptr;
}

// A failing QVERIFY2 returns from this helper only: the test is marked as failed, but its
// following lines still run. The check has to come before the click, which needs a real widget.
void tap(const QWidget* screen, const QString& label) {
    ClassicButton* button = buttonOf(screen, label);
    QVERIFY2(button, qPrintable(label));
    QTest::mouseClick(button, Qt::LeftButton);
}

// The object name is matched whole, so the surrounding list, "delivery-addresses", is not picked
// up. The text is read from the accessible name of each row.
QStringList rowsOf(const QWidget* screen) {
    QStringList out;
    for (auto* row : screen->findChildren<QAbstractButton*>(u"delivery-address"_s)) {
        out.append(row->accessibleName());
    }
    return out;
}

// What the map of the screen shows: nothing but the placeholder (""), or the
// one document its web view was given.
QByteArray mapShown(ClassicDeliveryScreen& screen) {
    // isVisible() is true only when all the parents are shown too, so this helper needs a
    // navigator that has been shown. On a hidden one even a correct placeholder would read as a
    // blank map.
    const bool placeholder =
        screen.map()->findChild<ClassicLabel*>(u"delivery-map-placeholder"_s)->isVisible();
    // Null when there is no web view. The result is then empty if the placeholder stands in its
    // place, and otherwise a marker text that no document equals, so a failed comparison prints
    // which state was found.
    auto* web = qobject_cast<RecordingWebView*>(screen.map()->webView());
    if (!web) {
        return placeholder ? QByteArray() : "<a blank map>";
    }
    if (placeholder || web->isHidden()) {
        return "<placeholder over the web view>";
    }
    // A web view serves one query only. If a second document were loaded into the same view, the
    // marker would come back instead of the first document.
    if (web->documents().size() != 1) {
        return "<not one document>";
    }
    return web->documents().first().data;
}

// Pushes the screen on the navigator, as the workspace does.
void push(Navigator& navigator, ClassicDeliveryScreen* screen) {
    // The lambda captures nothing and takes both values as parameters, because parameters are kept
    // in the coroutine's frame while captures would die with the temporary lambda. The navigator
    // is held by reference and must outlive the showing.
    EdgeRunner::start(
        [](Navigator& nav, ClassicDeliveryScreen* page) -> QCoro::Task<> {
            QCoro::Task<QVariant> showing = nav.push(page);
            co_await showing;
        }(navigator, screen),
        {});
}

// The build setting of the map provider for one test.
class ScopedProvider {
  public:
    // Writes to the settings shared by the whole process. The destructor puts back the default
    // settings as a whole, not the earlier value, so two of these must not be nested. The tests
    // declare it before the state or screen, which keeps it in force until those are gone.
    explicit ScopedProvider(const QString& address) {
        BuildSettings::instance().mapProviderAddress = address;
    }
    ~ScopedProvider() { BuildSettings::instance() = BuildSettings{}; }
};

}  // namespace

// The tests go from the inside out: the parser and the provider as plain functions, then the state
// driven directly, then the widgets on a navigator. Qt Test finds the private slots by itself and
// runs a slot once for each row of the slot with the same name and "_data".
class TstClassicDelivery : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;

    TestBackOfficeServer& server() { return m_office->server(); }
    // Counts by route, so whatever else the server has been asked does not disturb the checks for
    // exactly one read or none.
    int addressRequests() const {
        int count = 0;
        for (const RecordedRequest& request : m_office->server().requests()) {
            count += request.route() == u"Mob:ReadAddress" ? 1 : 0;
        }
        return count;
    }

  private slots:
    // Applied once, before any test builds a widget; the screens and labels are then created under
    // the application's theme.
    void initTestCase() { QVERIFY(PosTheme::apply(*qApp)); }

    // Runs before each test and each data row, so request counts, held replies and scripted
    // answers start from nothing. The shop is set up before the server starts.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        BackOfficeActions::openSampleShop(server());
        QVERIFY(server().start());
    }
    // The states, screens and navigators are locals of the tests and are already destroyed here,
    // so the session they were given outlives them.
    void cleanup() { m_office.reset(); }

    // --- the reply ------------------------------------------------------------

    void readsAddresses_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("expected");

        QString forty;
        QStringList firstThirty;
        // Rows 3 and 8 have only spaces for a text. The 30 expected addresses are thus 1 to 32
        // without those two, ending in "32|Rua 32". A reader that cut at 30 rows before dropping
        // the blank ones would return 28 and end at 30.
        for (int i = 1; i <= 40; ++i) {
            const bool blank = i == 3 || i == 8;
            forty +=
                u"<Table><Codigo_Morada>%1</Codigo_Morada><Morada>%2</Morada></Table>"_s.arg(i).arg(
                    blank ? u"  "_s : u"Rua %1"_s.arg(i));
            if (!blank && firstThirty.size() < 30) {
                firstThirty.append(u"%1|Rua %1"_s.arg(i));
            }
        }
        QTest::newRow("the first 30 with a text") << reply(forty) << firstThirty;
        // Order in the row decides, not the element's name: Codigo stands before Codigo_Morada, so
        // the code is 7, and Morada before Address gives "Rua A". In the second row Address comes
        // first, its spaces are trimmed, and the absent code stays empty.
        QTest::newRow("the element that comes first wins")
            << reply(
                   u"<Table><Codigo>7</Codigo><Morada>Rua A</Morada><Address>Street B</Address>"
                   "<Codigo_Morada>9</Codigo_Morada></Table>"
                   "<Table><Address> Street C </Address><Morada>Rua D</Morada></Table>"_s)
            << QStringList{u"7|Rua A"_s, u"|Street C"_s};
        // The first text is blank and the second is absent, so both rows are dropped although they
        // have codes. The third shows that AddressCode and Descricao are read as well.
        QTest::newRow("a code alone is no address")
            << reply(
                   u"<Table><Codigo_Morada>1</Codigo_Morada><Morada> </Morada></Table>"
                   "<Table><Codigo_Morada>2</Codigo_Morada></Table>"
                   "<Table><AddressCode>3</AddressCode><Descricao>Largo 3</Descricao></Table>"_s)
            << QStringList{u"3|Largo 3"_s};
        QTest::newRow("names in upper case")
            << reply(u"<Table><CODIGO_MORADA>4</CODIGO_MORADA><MORADA1>Praça 4</MORADA1></Table>"_s)
            << QStringList{u"4|Praça 4"_s};
        // Here the rows are real elements, not escaped text, so "&amp;" is decoded once and must
        // come out as a single "&".
        QTest::newRow("rows as elements of the envelope")
            << u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><MobResponse><MobResult><NewDataSet><Table><Codigo_Morada>5"
               "</Codigo_Morada><Morada>Rua &amp; Beco 5</Morada></Table></NewDataSet>"
               "</MobResult></MobResponse></soap:Body></soap:Envelope>"_s
            << QStringList{u"5|Rua & Beco 5"_s};
        QTest::newRow("rows in plain sight")
            << u"<NewDataSet><Table><Codigo_Morada>6</Codigo_Morada><Morada>Rua 6</Morada></Table>"
               "</NewDataSet>"_s
            << QStringList{u"6|Rua 6"_s};
        // The text breaks off inside Morada. The result is an empty list, not a half-read "Rua".
        QTest::newRow("an unreadable reply")
            << u"<NewDataSet><Table><Morada>Rua"_s << QStringList{};
        QTest::newRow("no rows") << reply(QString()) << QStringList{};
    }
    // The fetched variable hides the helper function of the same name, which only the data slot
    // needs.
    void readsAddresses() {
        QFETCH(QString, reply);
        QFETCH(QStringList, expected);
        QCOMPARE(shown(parseDeliveryAddresses(reply)), expected);
    }

    // --- the provider's pages ---------------------------------------------------

    void writesTheEmbedDocument_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("encoded");
        // Characters outside ASCII are encoded byte by byte from their UTF-8 form: "º" is C2 BA
        // and "—" is E2 80 94. Spaces become "+" and the comma %2C.
        QTest::newRow("a Portuguese address")
            << u"Rua da Liberdade, nº 5 — Lisboa"_s
            << u"Rua+da+Liberdade%2C+n%C2%BA+5+%E2%80%94+Lisboa"_s;
        QTest::newRow("an ampersand") << u"A & B"_s << u"A+%26+B"_s;
        QTest::newRow("a tag") << u"<script>"_s << u"%3Cscript%3E"_s;
        QTest::newRow("quotes") << u"\"o'\""_s << u"%22o%27%22"_s;
        QTest::newRow("a slash") << u"1/2"_s << u"1%2F2"_s;
        // A plus in the output means a space, so a typed plus has to become %2B or "a+b" would be
        // searched as "a b".
        QTest::newRow("a plus") << u"a+b"_s << u"a%2Bb"_s;
        QTest::newRow("the kept marks") << u"x-y.z_w~v"_s << u"x-y.z_w~v"_s;
    }
    void writesTheEmbedDocument() {
        QFETCH(QString, query);
        QFETCH(QString, encoded);
        const std::optional<MapProvider> provider = MapProvider::fromSetting(kProvider);
        QVERIFY(provider);
        QCOMPARE(MapProvider::formEncode(query), encoded);
        QCOMPARE(provider->embedAddress(query),
                 u"https://maps.example.com/maps?q="_s + encoded + u"&output=embed"_s);
        // The address is escaped for the attribute: its slashes turn into "&#47;" and the "&"
        // before output into "&amp;". The encoded query can be put in unchanged, since it holds
        // only letters, digits, "+", "%" and the four kept marks, none of which the escaping
        // touches.
        QCOMPARE(provider->embedDocument(query),
                 u"<!DOCTYPE html><html><head><meta name=\"viewport\" "
                 "content=\"width=device-width,initial-scale=1\"></head><body style=\"margin:0\">"
                 "<iframe title=\"Morada de entrega\" src=\"https:&#47;&#47;maps.example.com&#47;"
                 "maps?q="_s +
                     encoded +
                     u"&amp;output=embed\" style=\"border:0;width:100%;height:100vh\"></iframe>"
                     "</body></html>"_s);
        QCOMPARE(provider->searchAddress(query),
                 u"https://maps.example.com/maps/search/?api=1&query="_s + encoded);
    }

    void escapesEveryMarkupCharacter() {
        // The "&" of the input is escaped once, and those that the other replacements bring in are
        // left alone: "<" gives "&lt;", not "&amp;lt;". Both kinds of quote and the slash are
        // covered too.
        QCOMPARE(MapProvider::htmlEscape(u"<a href=\"x\" title='y'>&</a>"_s),
                 u"&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;&lt;&#47;a&gt;"_s);
    }

    void takesOnlyHostAndPortOfTheSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("search");
        QTest::newRow("https") << u"https://maps.example.com"_s
                               << u"https://maps.example.com/maps/search/?api=1&query=x"_s;
        // The port 8443 survives, while the scheme is replaced and the path, query and fragment
        // are cut off before the provider's own path is added.
        QTest::newRow("http becomes https, path dropped")
            << u"http://maps.example.com:8443/other?a=b#c"_s
            << u"https://maps.example.com:8443/maps/search/?api=1&query=x"_s;
        QTest::newRow("a bare host")
            << u"maps.example.com"_s << u"https://maps.example.com/maps/search/?api=1&query=x"_s;
        QTest::newRow("blank") << u"  "_s << QString();
        QTest::newRow("no host") << u"https://"_s << QString();
        // Without a host there is no provider at all, so callers have to handle an empty optional.
        // The test turns that case into an empty search address.
        QTest::newRow("a path") << u"/maps"_s << QString();
    }
    void takesOnlyHostAndPortOfTheSetting() {
        QFETCH(QString, setting);
        QFETCH(QString, search);
        const std::optional<MapProvider> provider = MapProvider::fromSetting(setting);
        QCOMPARE(provider ? provider->searchAddress(u"x"_s) : QString(), search);
    }

    // --- addresses from the back office -------------------------------------------

    void loadsTheEntitysAddresses_data() {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("message");
        const QString none = u"Sem moradas para esta entidade."_s;
        QTest::newRow("with addresses")
            << u"1"_s << QString()
            << QStringList{u"1|Rua Augusta, 10, Lisboa"_s, u"2|Avenida da Liberdade, 5"_s}
            << QString();
        QTest::newRow("without") << u"2"_s << QString() << QStringList{} << none;
        QTest::newRow("a server fault")
            << u"1"_s << u"fault"_s << QStringList{}
            << u"Exception: O servidor devolveu um erro SOAP. Entidade bloqueada."_s;
        // A closed connection and an error page end in the same message as an entity without
        // addresses. Of the failures tried here, only the SOAP fault brings its own text to the
        // user.
        QTest::newRow("no reply") << u"1"_s << u"no reply"_s << QStringList{} << none;
        QTest::newRow("an error page") << u"1"_s << u"error page"_s << QStringList{} << none;
    }
    void loadsTheEntitysAddresses() {
        QFETCH(QString, entity);
        QFETCH(QString, answer);
        QFETCH(QStringList, addresses);
        QFETCH(QString, message);
        const QString route = u"Mob:ReadAddress"_s;
        // The scripted reply is queued for this route before the load starts, and takes the place
        // of the sample shop's answer. An empty answer column leaves the shop to reply with its
        // own addresses.
        if (answer == u"fault") {
            server().enqueue(ScriptedReply::fault(u"Entidade bloqueada."_s), route);
        } else if (answer == u"no reply") {
            server().enqueue(ScriptedReply::closeConnection(), route);
        } else if (answer == u"error page") {
            server().enqueue(ScriptedReply::text(u"<html><body>Bad gateway</body></html>"_s, 502),
                             route);
        }
        ClassicDeliveryState state(m_office->session(), PosEntitySearchResult{entity, u"X"_s, {}},
                                   std::make_shared<RecordingUrlLauncher>());
        run(state._load());
        QVERIFY(state.loading());
        POS_TRY_VERIFY(!state.loading());
        QCOMPARE(shown(state.addresses()), addresses);
        QCOMPARE(state.message(), message);
        // Also holds for the failing rows: a fault, a lost connection or an error page leads to no
        // second request. The count has to be checked first, because last() needs a non-empty
        // list.
        QCOMPARE(addressRequests(), 1);
        QCOMPARE(server().requests().last().element(u"Entity"), entity);
        // One load at most.
        run(state._load());
        QCOMPARE(addressRequests(), 1);
    }

    // With no entity the load ends before run() returns, so nothing has to be awaited. The message
    // stays empty as well; "Sem moradas" is kept for an entity that was asked about.
    void withoutAnEntityRequestsNothing() {
        ClassicDeliveryState state(m_office->session(), std::nullopt,
                                   std::make_shared<RecordingUrlLauncher>());
        run(state._load());
        QVERIFY(!state.loading());
        QCOMPARE(state.message(), QString());
        QCOMPARE(state._entityText(), QString());
        QCOMPARE(addressRequests(), 0);
    }

    // Name and number are trimmed first, and the separator appears only when both are left. The
    // code is the fallback when both are blank, as in the last row.
    void showsTheEntity_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << u"1"_s << u" Silva "_s << u" 501234567 "_s
                              << u"Silva · 501234567"_s;
        QTest::newRow("name alone") << u"1"_s << u"Silva"_s << u" "_s << u"Silva"_s;
        QTest::newRow("number alone") << u"1"_s << QString() << u"501234567"_s << u"501234567"_s;
        QTest::newRow("neither: the code") << u"C7"_s << u" "_s << QString() << u"C7"_s;
    }
    void showsTheEntity() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, vat);
        QFETCH(QString, text);
        ClassicDeliveryState state(m_office->session(), PosEntitySearchResult{code, name, vat},
                                   nullptr);
        QCOMPARE(state._entityText(), text);
    }

    void aReplyAfterClosingChangesNothing() {
        server().holdNext(u"Mob:ReadAddress"_s);
        ClassicDeliveryState state(m_office->session(), PosEntitySearchResult{u"1"_s, {}, {}},
                                   std::make_shared<RecordingUrlLauncher>());
        // The task is kept instead of being handed to run(), so the test can later wait for its
        // very end and know that the late reply has been dealt with.
        QCoro::Task<> loading = state._load();
        POS_TRY_COMPARE(server().heldCount(), 1);
        state.close();
        // Set up after close(), so a signal sent by the closing itself would not be counted, only
        // one caused by the late reply.
        QSignalSpy changes(&state, &ScreenState::changed);
        server().releaseHeld();
        POS_AWAIT(loading);
        QVERIFY(state.addresses().isEmpty());
        QCOMPARE(state.message(), QString());
        QCOMPARE(changes.size(), 0);
    }

    void dropsAReplyHeldPastClosing() {
        Navigator navigator;
        navigator.resize(970, 600);
        navigator.show();
        server().holdNext(u"Mob:ReadAddress"_s);
        // Closing the page deletes the screen, so it is held by a pointer that turns null by
        // itself. The raw pointer to the state only serves to set up the guard below.
        QPointer<ClassicDeliveryScreen> screen = new ClassicDeliveryScreen(
            m_office->session(), PosEntitySearchResult{u"1"_s, u"Silva"_s, {}},
            ClassicBrand::zarozi, std::make_shared<RecordingUrlLauncher>());
        run([](Navigator& nav, ClassicDeliveryScreen* page) -> QCoro::Task<> {
            QCoro::Task<QVariant> showing = nav.push(page);
            co_await showing;
        }(navigator, screen));
        POS_TRY_COMPARE(server().heldCount(), 1);
        QVERIFY(screen->state().loading());
        ClassicDeliveryState* state = &screen->state();
        const QPointer<QObject> alive(state);
        for (auto* button : screen->findChildren<QAbstractButton*>()) {
            if (button->text() == u"Voltar") {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        POS_TRY_VERIFY(navigator.currentPage() != screen);
        // The state goes with the closed view, before its read is answered:
        // the late answer finds nothing to fill.
        POS_TRY_VERIFY(!alive);
        // Noted before the release, so the wait that follows proves that the held answer really
        // went out after the state was gone, and that the test did not end too early.
        const int answered = server().answersSent();
        server().releaseHeld();
        POS_TRY_VERIFY(server().answersSent() > answered);
    }

    // A state closed while its read is held keeps nothing of the late answer.
    void aClosedStateDropsItsLateAddresses() {
        server().holdNext(u"Mob:ReadAddress"_s);
        ClassicDeliveryState state(m_office->session(),
                                   PosEntitySearchResult{u"1"_s, u"Silva"_s, {}},
                                   std::make_shared<RecordingUrlLauncher>());
        // Keeps a handle on the outcome, so the test can wait until the load has finished even
        // though the state was closed under it.
        const auto load = startTask(state._load());
        POS_TRY_COMPARE(server().heldCount(), 1);
        state.close();
        server().releaseHeld();
        POS_TRY_VERIFY(load->done);
        // One answer was sent, so the empty list below comes from the state dropping it and not
        // from a server that stayed silent.
        QCOMPARE(server().answersSent(), 1);
        QVERIFY(state.addresses().isEmpty());
    }

    // --- the field and the map --------------------------------------------------

    void mapFollowsTheFieldOnceItRests() {
        ManualClock clock;
        // Installed before the state is made, so its pause runs on the manual clock and the test
        // needs no real waiting.
        ScopedClock installed(clock);
        ClassicDeliveryState state(m_office->session(), std::nullopt,
                                   std::make_shared<RecordingUrlLauncher>());
        state.setAddressText(u"Rua"_s);
        clock.advance(std::chrono::milliseconds(699));
        QCOMPARE(state.mapQuery(), QString());
        // A change restarts the pause. After 699 + 699 = 1398 ms nothing has been located, as the
        // second text has rested for 699 ms only; the one millisecond more completes its 700. The
        // query is the trimmed text, while the field may keep its spaces.
        state.setAddressText(u" Rua Augusta "_s);
        clock.advance(std::chrono::milliseconds(699));
        QCOMPARE(state.mapQuery(), QString());
        clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(state.mapQuery(), u"Rua Augusta"_s);
        QVERIFY(!state.debouncing());

        // Enter and "Localizar" locate at once, and the pending pause goes.
        state.setAddressText(u"Rua Nova"_s);
        state._locate();
        QCOMPARE(state.mapQuery(), u"Rua Nova"_s);
        QVERIFY(!state.debouncing());
        state.setAddressText(u"Rua Velha"_s);
        // The pause of "Rua Velha" is still pending here. If clear() left it running, the 1000 ms
        // below would pass its end and put a query back on the emptied map.
        state.clear();
        QCOMPARE(state.addressText(), QString());
        QCOMPARE(state.mapQuery(), QString());
        clock.advance(std::chrono::milliseconds(1000));
        QCOMPARE(state.mapQuery(), QString());

        // Closing cancels the pause.
        state.setAddressText(u"Rua Última"_s);
        state.close();
        clock.advance(std::chrono::milliseconds(1000));
        QCOMPARE(state.mapQuery(), QString());
    }

    void aTappedRowFillsAndLocates() {
        ClassicDeliveryState state(m_office->session(), PosEntitySearchResult{u"1"_s, {}, {}},
                                   std::make_shared<RecordingUrlLauncher>());
        run(state._load());
        POS_TRY_VERIFY(!state.loading());
        // The index counts from 0, so 1 is the second address, and it exists only once the load
        // has ended. The query is set with no pause in between.
        state.chooseAddress(1);
        QCOMPARE(state.addressText(), u"Avenida da Liberdade, 5"_s);
        QCOMPARE(state.mapQuery(), u"Avenida da Liberdade, 5"_s);
    }

    void opensTheSearchOfTheTypedText() {
        ScopedProvider provider(kProvider);
        auto launcher = std::make_shared<RecordingUrlLauncher>();
        ClassicDeliveryState state(m_office->session(), std::nullopt, launcher);
        QSignalSpy notices(&state, &ScreenState::notification);
        // Spaces alone count as no text, so the launcher is not called.
        state.setAddressText(u"   "_s);
        state._openMaps();
        QVERIFY(launcher->opened.isEmpty());
        // Typed and not yet located: the typed text is what opens.
        state.setAddressText(u" Rua da Prata, 7 "_s);
        state._openMaps();
        // Opening the browser does not locate: the map query stays empty although the typed text
        // was sent out.
        QCOMPARE(state.mapQuery(), QString());
        QCOMPARE(launcher->opened.size(), 1);
        // Compared in encoded form, so the "+" and %2C are checked exactly as they are handed to
        // the browser.
        QCOMPARE(launcher->opened.first().toEncoded(),
                 "https://maps.example.com/maps/search/?api=1&query=Rua+da+Prata%2C+7");
        QCOMPARE(notices.size(), 0);
        // Makes the launcher report a failure. The earlier, successful call gave no notice, so the
        // single one counted here belongs to this attempt.
        launcher->opens = false;
        state._openMaps();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), u"Não foi possível abrir o Maps."_s);
    }

    void withoutAProviderHostNothingOpens() {
        // A scheme without a host yields no provider. Locating and opening together then give one
        // notice, and the map below builds no web view even though it gets a query.
        ScopedProvider provider(u"https://"_s);
        auto launcher = std::make_shared<RecordingUrlLauncher>();
        ClassicDeliveryState state(m_office->session(), std::nullopt, launcher);
        QSignalSpy notices(&state, &ScreenState::notification);
        state.setAddressText(u"Rua da Prata"_s);
        state._locate();
        state._openMaps();
        QVERIFY(launcher->opened.isEmpty());
        QCOMPARE(notices.size(), 1);
        RecordingWebView::Factory factory;
        ClassicDeliveryMap map(state.provider(), launcher, factory);
        map.setQuery(state.mapQuery());
        QCOMPARE(map.webView(), nullptr);
        QCOMPARE(factory.created, 0);
    }

    void mapIsRebuiltOnlyForANewQuery() {
        const std::optional<MapProvider> provider = MapProvider::fromSetting(kProvider);
        auto launcher = std::make_shared<RecordingUrlLauncher>();
        RecordingWebView::Factory factory;
        ClassicDeliveryMap map(provider, launcher, factory);
        map.resize(610, 330);
        QCOMPARE(map.webView(), nullptr);
        auto* placeholder = map.findChild<ClassicLabel*>(u"delivery-map-placeholder"_s);
        QCOMPARE(placeholder->text(), u"Indique a morada para localizar no mapa."_s);

        map.setQuery(u"Rua A"_s);
        auto* first = qobject_cast<RecordingWebView*>(map.webView());
        QVERIFY(first);
        QCOMPARE(first->documents().size(), 1);
        // The document is handed over as UTF-8 bytes, so the encoding named with it has to match,
        // or accented characters in the page would be misread.
        QCOMPARE(first->documents().first().data, provider->embedDocument(u"Rua A"_s).toUtf8());
        QCOMPARE(first->documents().first().mimeType, u"text/html"_s);
        QCOMPARE(first->documents().first().encoding, u"utf8"_s);
        QCOMPARE(first->rules().frameHost, u"maps.example.com"_s);
        QCOMPARE(first->rules().launcher, launcher);

        // Setting the same query again keeps both the view and its one document; a rebuild would
        // reload the page for nothing.
        map.setQuery(u"Rua A"_s);
        QCOMPARE(map.webView(), first);
        QCOMPARE(first->documents().size(), 1);

        map.setQuery(u"Rua B"_s);
        // The new view is told by the factory's count, not by comparing pointers: the first view
        // may be gone by now, and its address could be used again. For the same reason "first" is
        // not touched from here on.
        QCOMPARE(factory.created, 2);
        QVERIFY(map.webView() != nullptr);
        map.setQuery(QString());
        QCOMPARE(map.webView(), nullptr);
        // The map itself is not shown in this test, so isVisible() would be false in any case.
        // isHidden() tells whether the placeholder itself was hidden.
        QVERIFY(!placeholder->isHidden());
    }

    // --- the view -----------------------------------------------------------------

    void viewShowsWhatWasLoaded_data() {
        QTest::addColumn<bool>("withEntity");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("entityText");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("addresses")
            << true << u"1"_s << u"Silva · 501234567"_s
            << QStringList{u"Rua Augusta, 10, Lisboa"_s, u"Avenida da Liberdade, 5"_s} << QString();
        QTest::newRow("none") << true << u"2"_s << u"Silva · 501234567"_s << QStringList{}
                              << u"Sem moradas para esta entidade."_s;
        QTest::newRow("no entity") << false << QString() << QString() << QStringList{} << QString();
    }
    void viewShowsWhatWasLoaded() {
        QFETCH(bool, withEntity);
        QFETCH(QString, code);
        QFETCH(QString, entityText);
        QFETCH(QStringList, rows);
        QFETCH(QString, message);
        Navigator navigator;
        navigator.resize(970, 600);
        navigator.show();
        // Holding the reply keeps the loading phase open long enough to look at the ring. Without
        // an entity no request comes, so there is nothing to hold and the wait below would run
        // into its timeout.
        if (withEntity) {
            server().holdNext(u"Mob:ReadAddress"_s);
        }
        auto* screen = new ClassicDeliveryScreen(
            m_office->session(),
            withEntity ? std::optional(PosEntitySearchResult{code, u" Silva "_s, u"501234567"_s})
                       : std::nullopt,
            ClassicBrand::zarozi, std::make_shared<RecordingUrlLauncher>());
        push(navigator, screen);
        POS_TRY_VERIFY(navigator.currentPage() == screen);
        auto* progress = screen->findChild<QWidget*>(u"delivery-progress"_s);
        auto* shownMessage = screen->findChild<ClassicLabel*>(u"delivery-message"_s);
        auto* list = screen->findChild<QWidget*>(u"delivery-addresses"_s);
        QCOMPARE(screen->findChild<ClassicLabel*>(u"delivery-entity"_s)->text(), entityText);
        if (withEntity) {
            // While the addresses load: the ring and no message.
            POS_TRY_COMPARE(server().heldCount(), 1);
            QVERIFY(progress->isVisible());
            QVERIFY(!shownMessage->isVisible());
            server().releaseHeld();
            POS_TRY_VERIFY(!screen->state().loading());
        }
        QVERIFY(!progress->isVisible());
        QCOMPARE(rowsOf(screen), rows);
        // The list is hidden when it has no rows, and the message when it has no text, so an empty
        // box is not left on the screen in either case.
        QCOMPARE(list->isVisible(), !rows.isEmpty());
        QCOMPARE(shownMessage->isVisible(), !message.isEmpty());
        QCOMPARE(shownMessage->text(), message);
        QCOMPARE(addressRequests(), withEntity ? 1 : 0);
    }

    void fieldAndButtonsDriveTheMap() {
        // The clock and the provider setting are in place before the screen is built, and as
        // earlier locals they are destroyed after the navigator.
        ManualClock clock;
        ScopedClock installed(clock);
        ScopedProvider setting(kProvider);
        const std::optional<MapProvider> provider = MapProvider::configured();
        QVERIFY(provider);
        const auto document = [&](const QString& query) {
            return provider->embedDocument(query).toUtf8();
        };
        auto launcher = std::make_shared<RecordingUrlLauncher>();
        Navigator navigator;
        navigator.resize(970, 600);
        navigator.show();
        auto* screen = new ClassicDeliveryScreen(m_office->session(),
                                                 PosEntitySearchResult{u"1"_s, u"Silva"_s, {}},
                                                 ClassicBrand::zarozi, launcher);
        push(navigator, screen);
        // The rows come from the server over a real connection, so this wait is on real time in
        // spite of the manual clock. Both must be there because the second is clicked later.
        POS_TRY_VERIFY(rowsOf(screen).size() == 2);
        QLineEdit* field = screen->addressField();
        QCOMPARE(mapShown(*screen), QByteArray());

        // Typing: the map waits until the field has rested for 700 ms.
        QTest::keyClicks(field, u"Rua Nova"_s);
        clock.advance(std::chrono::milliseconds(699));
        QCOMPARE(mapShown(*screen), QByteArray());
        // The added keys restart the pause, so the first 699 ms no longer count and the map shows
        // the whole "Rua Nova 5" after the last millisecond.
        QTest::keyClicks(field, u" 5"_s);
        clock.advance(std::chrono::milliseconds(699));
        QCOMPARE(mapShown(*screen), QByteArray());
        clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(mapShown(*screen), document(u"Rua Nova 5"_s));

        // Enter and "Localizar" locate at once.
        QTest::keyClicks(field, u"A"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(mapShown(*screen), document(u"Rua Nova 5A"_s));
        QVERIFY(!screen->state().debouncing());
        // Keys are appended to what the field holds, which now ends in a space: "Rua Nova 5AB ".
        // The map gets it trimmed, but the space stays in the field and shows up again in "Rua
        // Nova 5AB C" below.
        QTest::keyClicks(field, u"B "_s);
        tap(screen, u"Localizar"_s);
        QCOMPARE(mapShown(*screen), document(u"Rua Nova 5AB"_s));

        // "Abrir Google Maps" takes the field as it is now.
        QTest::keyClicks(field, u"C"_s);
        tap(screen, u"Abrir Google Maps"_s);
        QCOMPARE(
            launcher->opened,
            QList<QUrl>{QUrl::fromEncoded(provider->searchAddress(u"Rua Nova 5AB C"_s).toUtf8())});
        // The clock has not moved since the "C" was typed, so the map still shows the address
        // located before.
        QCOMPARE(mapShown(*screen), document(u"Rua Nova 5AB"_s));

        // "Limpar": an empty field and the placeholder, and no pause left to fire.
        tap(screen, u"Limpar"_s);
        QCOMPARE(field->text(), QString());
        QCOMPARE(mapShown(*screen), QByteArray());
        // The "C" had started a pause that was still pending when the field was cleared. Passing
        // its 700 ms shows that it was cancelled.
        clock.advance(std::chrono::milliseconds(1000));
        QCOMPARE(mapShown(*screen), QByteArray());

        // A row fills the field and locates it.
        const QList<QAbstractButton*> rows =
            screen->findChildren<QAbstractButton*>(u"delivery-address"_s);
        QTest::mouseClick(rows.at(1), Qt::LeftButton);
        QCOMPARE(field->text(), u"Avenida da Liberdade, 5"_s);
        QCOMPARE(mapShown(*screen), document(u"Avenida da Liberdade, 5"_s));

        // "Voltar" closes the view, and the pause of a last keystroke goes with it.
        QTest::keyClicks(field, u"x"_s);
        QVERIFY(screen->state().debouncing());
        tap(screen, u"Voltar"_s);
        // The screen is deleted only once events are processed again, so its state can still be
        // read right after the click. These checks must stay ahead of the wait below.
        QVERIFY(!screen->state().debouncing());
        clock.advance(std::chrono::milliseconds(1000));
        // The last located address without the "x": the keystroke's pause did not fire after
        // closing.
        QCOMPARE(screen->state().mapQuery(), u"Avenida da Liberdade, 5"_s);
        const QPointer<ClassicDeliveryScreen> closed(screen);
        POS_TRY_VERIFY(!closed);
        QCOMPARE(navigator.pages().size(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated code is included here
// and has to come after the class.
QTEST_MAIN(TstClassicDelivery)
#include "tst_classic_delivery.moc"
