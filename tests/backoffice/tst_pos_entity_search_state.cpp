// The entity register's search screen and entity form, driven through their
// state classes against the test back office over TLS: the rows of a reply,
// typing and submitting, "Usar NIF", opening and creating records, the
// form's values, lists and save.
#include "backoffice/entity_form_dialog_state.h"
#include "backoffice/pos_entity_search_screen_state.h"
#include "client/pos_change_uncertain_exception.h"
#include "client/pos_session_expired_exception.h"
#include "client/pos_vat_number_held_exception.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_secure_store.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/lost_reply.h"
#include "support/manual_clock.h"
#include "support/recorded_request.h"
#include "support/reply_forms.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "support/unusable_reply.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Fields = QList<std::pair<QString, QString>>;

// Exercises the search state and the form state without widgets, against a local server whose
// received requests and stored entities can both be inspected. A test makes a
// PosEntitySearchScreenState, searches or opens a form on it, awaits the work through run(), and
// then compares rows, form values, notifications and requestsOn(). Replies are scripted per route,
// or held back to fix their order. m_pending is handed to one state after another, so a save left
// unconfirmed outlives the state that sent it, and restart() rebuilds it from m_secrets alone.
// Where pauses or time limits matter, a ManualClock is installed before the state is made.
const QString kSearch = u"SX:Soap_Sx.Ver_Entidades"_s;
const QString kDetail = u"SX:Soap_Sx.Ver_Entidade_Completa_a_0"_s;
const QString kStates = u"SX:Soap_Sx.Ver_Estados"_s;
const QString kCities = u"SX:Soap_Sx.Ver_Municipios"_s;
// A save goes out on this route for a new entity and on the next one for an existing entity; the
// tests tell a creation from a change by which of the two was used.
const QString kCreate = u"SX:Soap_Sx.Criar_Entidade"_s;
const QString kChange = u"SX:Soap_Sx.Alterar_Entidade"_s;

// Takes the task by value because it can only be moved. It returns when the coroutine has
// finished, so what follows sees the settled state.
void run(QCoro::Task<> task) {
    POS_AWAIT(std::move(task));
}

// The content goes in as it is, so that elements can be nested; plain text has to be escaped by
// the caller, as table() does. The two-argument arg() fills both places in one pass, so a "%1"
// inside the content is left alone.
QString element(const QString& name, const QString& content) {
    return u"<%1>%2</%1>"_s.arg(name, content);
}

// One row of a reply. The values are escaped and the names are not, so a name must be a valid
// element name. The name parameter allows rows that are called something other than Table.
QString table(const Fields& fields, const QString& name = u"Table"_s) {
    QString content;
    for (const auto& [key, value] : fields) {
        content += element(key, value.toHtmlEscaped());
    }
    return element(name, content);
}

// The document carried as escaped text in a leaf of a wrapper, levels times.
QString carried(QString document, int levels) {
    // Each round escapes the whole document again, wrapper included. "<a>" becomes "&lt;a&gt;"
    // after one level and "&amp;lt;a&amp;gt;" after two; with 0 levels it is returned untouched.
    for (int i = 0; i < levels; ++i) {
        document =
            u"<Reply><Status>OK</Status><Data>"_s + document.toHtmlEscaped() + u"</Data></Reply>"_s;
    }
    return document;
}

// Writes rows as one line, such as "{Codigo=3} {Entidade=4}", so that a single comparison covers
// the rows, their fields, the values and the order. No rows give an empty string.
QString describe(const QList<PosFieldMap>& rows) {
    QStringList out;
    for (const PosFieldMap& row : rows) {
        QStringList fields;
        for (const PosFieldMap::Field& field : row) {
            fields.append(field.name + u'=' + field.value);
        }
        out.append(u'{' + fields.join(u", "_s) + u'}');
    }
    return out.join(u' ');
}

// Makes a row like those of a reply, so a test can call edit() or use() without a search before
// it.
PosFieldMap record(const Fields& fields) {
    PosFieldMap out;
    for (const auto& [key, value] : fields) {
        out.insert(key, value);
    }
    return out;
}

}  // namespace

// Lets addColumn and QFETCH carry this type through QVariant, as the data tables below need.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(std::optional<ScriptedReply>)

class TstPosEntitySearchState : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    // The profile's secure store, and what the running application knows of
    // the saves left unconfirmed.
    std::shared_ptr<MemorySecureStore> m_secrets;
    std::shared_ptr<PosPendingChanges> m_pending;

    TestBackOfficeServer& server() { return m_office->server(); }

    // The application started anew with the same profile.
    void restart() {
        // The preference store is a new, empty one, so the secure store is the one thing carried
        // over from before.
        m_pending = std::make_shared<PosPendingChanges>(
            m_secrets, ConfigService(std::make_shared<MemoryPreferenceStore>()));
    }

    // The same user signed in again: another session key.
    GlobalData signedInAgain() const {
        // Changes the session key and nothing else: user, country and server stay the same, so a
        // difference in behaviour can come from the key alone.
        GlobalData::Fields fields = session().fields();
        fields.sessao = u"KEY-2"_s;
        return GlobalData(std::move(fields));
    }

    // Goes through m_office because server() is not const and could not be called here.
    QList<RecordedRequest> requestsOn(const QString& route) const {
        return m_office->server().requestsOn(route);
    }

    // The country is a parameter because new records take theirs from the session; passing an
    // empty one tests the fallback.
    GlobalData session(const QString& country = u"PT"_s) const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.pais = country;
        return m_office->session(fields);
    }

    // Sends the search at once, but editSearch() has also started the typing pause, which would
    // send the same term again at its end. Tests that count requests therefore hold the clock
    // still, or wait for the second search.
    void search(PosEntitySearchScreenState& state, const QString& text) {
        state.editSearch(text);
        run(state.load());
    }

    // A form opened on the state and left to read its lists.
    EntityFormDialogState* openedForm(PosEntitySearchScreenState& state, const Fields& fields) {
        run(state.edit(record(fields)));
        EntityFormDialogState* form = state.form();
        // Both conditions are needed: the loading flag is also down before the reading has begun,
        // so a request for the states must have been seen as well. The test on form comes first,
        // so nothing is read through a null pointer.
        const bool read = form && waitUntil([&] {
                              return !form->lookupsLoading() && !requestsOn(kStates).isEmpty();
                          });
        // Null when edit() opened no form or the lists did not settle in time.
        return read ? form : nullptr;
    }

    // What a save sent inside EntidadeFicha, in order.
    static Fields sentRecord(const RecordedRequest& request) {
        Fields out;
        const XmlDocument document = XmlDocument::parseUtf8(request.body);
        document.forEachElement([&out](XmlElement element) {
            // Walks down through the envelope until the record is met, whatever wraps it.
            if (element.localNameView() != "EntidadeFicha") {
                return WalkStep::Descend;
            }
            // Keeps the order of sending, and innerText() gives decoded text: a value sent as
            // "a&lt;b" is compared as "a<b".
            element.forEachChild([&out](XmlElement child) {
                out.append({child.localName(), child.innerText()});
            });
            return WalkStep::SkipChildren;
        });
        return out;
    }

    // Gives the fields a new record leaves blank but a save requires; country and activity come
    // from the record itself. The blanks around "Rua Nova, 1" are deliberate: the form must keep
    // them as typed, while the save sends them trimmed.
    static void fillRequired(EntityFormDialogState& form) {
        form.setText(u"Nome"_s, u"Loja Azul"_s);
        form.setText(u"Morada1"_s, u" Rua Nova, 1 "_s);
        form.setText(u"Localidade"_s, u"Lisboa"_s);
        form.setText(u"Codigo_Postal"_s, u"1100-001"_s);
        form.setText(u"Descricao_Postal"_s, u"Lisboa"_s);
    }

  private slots:
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        m_secrets = std::make_shared<MemorySecureStore>();
        // Comes after m_secrets is made, since it builds m_pending on that store. The first start
        // and a later restart thus go the same way.
        restart();
        QVERIFY(server().start());
        BackOfficeActions::openSampleShop(server());
    }
    void cleanup() { m_office.reset(); }

    // The expected rows are written in the format of describe(). The entity column is the flag
    // given to maps(): when true, rows without a code are left out.
    void mapsOfReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("entity");
        QTest::addColumn<QString>("rows");
        const QString one =
            u"<NewDataSet>"_s + table({{u"Entidade"_s, u"1"_s}}) + u"</NewDataSet>"_s;
        // A document is found directly in the reply and under up to three levels of escaping; the
        // row after this loop shows that a fourth is not opened and gives no rows.
        for (int level = 0; level <= 3; ++level) {
            QTest::addRow("level %d", level) << carried(one, level) << true << "{Entidade=1}";
        }
        QTest::newRow("fourth level") << carried(one, 4) << true << "";
        // An element named Empresa or Table counts as a row only if it has child elements.
        // "<Empresa>01</Empresa>" is plain text and "<Table/>" is empty, so two of the four
        // elements remain.
        QTest::newRow("Empresa and Table, with and without children")
            << u"<r><Empresa>01</Empresa><Table/>"_s +
                   table({{u"Codigo"_s, u"3"_s}}, u"Empresa"_s) + table({{u"Entidade"_s, u"4"_s}}) +
                   u"</r>"_s
            << true << "{Codigo=3} {Entidade=4}";
        // The first row is dropped although Codigo holds 12: Entidade is present, even if blank,
        // and hides the names after it. The second has its code in Entity and stays.
        QTest::newRow("empty Entidade beside Codigo 12")
            << u"<r>"_s + table({{u"Entidade"_s, u" "_s}, {u"Codigo"_s, u"12"_s}}) +
                   table({{u"Entity"_s, u"5"_s}, {u"Name"_s, u"Ana"_s}}) + u"</r>"_s
            << true << "{Entity=5, Name=Ana}";
        // Lists such as countries use other names for their codes, so with the flag off no row is
        // judged by its code.
        QTest::newRow("flag off keeps every row")
            << u"<r>"_s + table({{u"Pais"_s, u"PT"_s}}) + table({{u"Descricao"_s, u"x"_s}}) +
                   u"</r>"_s
            << false << "{Pais=PT} {Descricao=x}";
        // The second Nome replaces the first. Its text is taken across the inner element and
        // trimmed, so " B <i>C</i>" reads "B C".
        QTest::newRow("a later child of the same name wins")
            << u"<r><Table><Entidade>1</Entidade><Nome>A</Nome><Nome> B <i>C</i></Nome></Table></r>"_s
            << true << "{Entidade=1, Nome=B C}";
        // The row with just a name is filtered out, which leaves the outer level with none, so the
        // text carried in the leaf is opened and its Codigo 8 is found. Were the filter applied
        // after choosing the level, the result would be empty.
        QTest::newRow("rows without code at level 0 send the search deeper")
            << u"<r>"_s + table({{u"Nome"_s, u"sem código"_s}}) + u"<s>"_s +
                   table({{u"Codigo"_s, u"8"_s}}).toHtmlEscaped() + u"</s></r>"_s
            << true << "{Codigo=8}";
        // The first leaf decodes to "<broken" and fails to parse. That must not end the search,
        // because the next leaf holds a good document.
        QTest::newRow("carried text that does not parse is skipped")
            << u"<r><a>&lt;broken</a><b>"_s + one.toHtmlEscaped() + u"</b></r>"_s << true
            << "{Entidade=1}";
    }
    void mapsOfReplies() {
        QFETCH(QString, reply);
        QFETCH(bool, entity);
        QFETCH(QString, rows);
        QCOMPARE(describe(PosEntitySearchScreenState::maps(reply, entity)), rows);
    }

    void typingWaitsForThePause() {
        ManualClock clock;
        ScopedClock scoped(clock);
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        search(state, u"silva"_s);
        QCOMPARE(state.rows().size(), 1);
        // Starts the count anew, so the check for no requests below is about the single letter
        // alone.
        server().clearRequests();

        // A new edit also restarts the pause left over from "silva"; otherwise that one would end
        // at the same time and send a request.
        state.editSearch(u"s"_s);
        clock.advance(399ms);
        QCOMPARE(state.rows().size(), 1);
        // The pause is 400 ms: at 399 the old rows still stand, at 400 they go. One letter is too
        // short to be sent, so the rows are cleared without a request.
        clock.advance(1ms);
        QVERIFY(state.rows().isEmpty());
        QVERIFY(server().requests().isEmpty());

        // Two edits leave one pause, counted from the last. Submitting at 100 ms sends the first
        // request and leaves the pause running; 300 ms later, at 400, it sends the second. A pause
        // for each edit would have made three.
        state.editSearch(u"si"_s);
        state.editSearch(u"sil"_s);
        clock.advance(100ms);
        state.submitSearch();
        POS_TRY_COMPARE(requestsOn(kSearch).size(), 1);
        clock.advance(300ms);
        POS_TRY_COMPARE(requestsOn(kSearch).size(), 2);
        QCOMPARE(requestsOn(kSearch).at(1).query, u"sil"_s);
        POS_TRY_VERIFY(!state.loading());
        QCOMPARE(state.rows().size(), 1);
    }

    // Enter sends the search at once and the pause it leaves running sends it
    // again: the first reply to come is shown while the second is still out,
    // and the second, when it comes, sets the same rows.
    void enterAndThePauseShowTheFirstReply() {
        ManualClock clock;
        ScopedClock scoped(clock);
        PosEntitySearchScreenState state(session());
        // Both replies are held, so that the test decides when each arrives: one hold for the
        // search sent by Enter, one for the search sent by the pause.
        server().holdNext(kSearch);
        server().holdNext(kSearch);
        state.editSearch(u"silva"_s);
        clock.advance(100ms);
        state.submitSearch();
        POS_TRY_COMPARE(server().heldCount(), 1);
        // 100 ms of the pause are already spent, so this is exactly what is left of it.
        clock.advance(PosEntitySearchScreenState::kSearchPause - 100ms);
        POS_TRY_COMPARE(server().heldCount(), 2);

        QVERIFY(server().releaseOne());
        POS_TRY_VERIFY(!state.loading());
        QCOMPARE(state.rows().size(), 1);
        // The rows came from the first reply while the second is still at the server, so loading
        // has ended without waiting for it.
        QCOMPARE(server().heldCount(), 1);

        // Made after the first reply has been dealt with, so the change it records is the second
        // reply's. Without it the checks below could run before that reply arrives and would prove
        // nothing.
        QSignalSpy changed(&state, &ScreenState::changed);
        QVERIFY(server().releaseOne());
        POS_TRY_VERIFY(!changed.isEmpty());
        QVERIFY(!state.loading());
        QCOMPARE(state.rows().size(), 1);
        QCOMPARE(requestsOn(kSearch).size(), 2);
    }

    void searchFailuresKeepTheRows() {
        // Each edit's typing pause waits on a clock that stands still: none
        // starts a search of its own, nor is left waiting at the end.
        ManualClock clock;
        ScopedClock scoped(clock);
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        search(state, u"silva"_s);
        // Queued for the search route, so the next search meets a closed connection whatever its
        // term. The one after that is answered normally again.
        server().enqueue(ScriptedReply::closeConnection(), kSearch);
        search(state, u"norte"_s);
        QCOMPARE(state.errorText(), std::optional(u"Bad state: O Soap_Sx não respondeu."_s));
        QCOMPARE(state.rows().size(), 1);
        QVERIFY(!state.loading());

        server().enqueue(ScriptedReply::text(u"<broken"_s), kSearch);
        search(state, u"norte"_s);
        // Just the start is compared, as the rest of the message comes from the parser.
        QVERIFY(state.errorText()->startsWith(u"FormatException: "_s));

        // A term too short to send clears the rows without asking the server, and leaves the error
        // of the last failed search standing. The next search that works is what removes it.
        search(state, u"n"_s);
        QVERIFY(state.rows().isEmpty());
        QVERIFY(state.errorText());
        search(state, u"norte"_s);
        QVERIFY(!state.errorText());
        QCOMPARE(PosEntitySearchScreenState::listName(state.rows().first()),
                 u"Distribuidora Norte"_s);
    }

    // Whatever keeps the answer from the user, the search says so, in its
    // own words, above the rows of the last search that worked; a web
    // server's page is no empty register.
    void aFailedSearchSaysSo_data() {
        QTest::addColumn<UnusableReply>("unusable");
        QTest::addColumn<QString>("said");
        const QString noReply = u"Bad state: O Soap_Sx não respondeu."_s;
        const QString noSoap = u"FormatException: A resposta do servidor não é SOAP."_s;
        // The texts are compared as beginnings, so the entry for a cut reply names the kind of
        // exception and leaves the parser's detail open.
        const QList<std::pair<UnusableReply, QString>> said = {
            {UnusableReply::dropped, noReply},
            {UnusableReply::silent, noReply},
            {UnusableReply::blank, noReply},
            {UnusableReply::webPage, noSoap},
            {UnusableReply::gatewayPage, noSoap},
            {UnusableReply::cut, u"FormatException: "_s},
            {UnusableReply::fault,
             u"Exception: O servidor devolveu um erro SOAP. Base de dados indisponível"_s}};
        for (const auto& [name, unusable] : unusableReplies()) {
            const auto text = std::find_if(
                said.begin(), said.end(), [&](const auto& pair) { return pair.first == unusable; });
            // The iterator found is used as it is, so each kind that unusableReplies() returns
            // must have its pair in the list above.
            QTest::newRow(name) << unusable << text->second;
        }
    }
    void aFailedSearchSaysSo() {
        QFETCH(UnusableReply, unusable);
        QFETCH(QString, said);
        ManualClock clock;
        ScopedClock scoped(clock);
        PosEntitySearchScreenState state(session());
        search(state, u"silva"_s);
        QCOMPARE(state.rows().size(), 1);
        // Typed, as the user does: the search runs at the end of the pause.
        server().enqueue(scriptedReply(unusable), kSearch);
        state.editSearch(u"norte"_s);
        clock.advance(PosEntitySearchScreenState::kSearchPause);
        // The second request is the one for "norte"; the first was "silva". Waiting for it makes
        // sure that the request is out before the clock is moved again.
        POS_TRY_COMPARE(requestsOn(kSearch).size(), 2);
        // A server that says nothing ends the search by the time limit, which runs on the still
        // clock. The other kinds end by themselves.
        if (unusable == UnusableReply::silent) {
            clock.advance(SoapPostOptions::kDefaultTimeout);
        }
        POS_TRY_VERIFY(!state.loading());
        QVERIFY2(state.errorText() && state.errorText()->startsWith(said),
                 qPrintable(state.errorText().value_or(u"nothing"_s)));
        // "norte" would have listed another name, so this row can only be left from the earlier
        // search.
        QCOMPARE(PosEntitySearchScreenState::listName(state.rows().first()),
                 u"Silva & Filhos, Lda"_s);
        QVERIFY(!state.loading());
    }

    // The newest search is the one shown: the reply of an earlier term that
    // comes after it sets neither the rows nor the loading flag.
    void anOvertakenSearchShowsNothing_data() {
        QTest::addColumn<QString>("later");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("another term") << u"norte"_s << QStringList{u"Distribuidora Norte"_s};
        // "n" sends no request, so here it is the clearing of the rows, and not a newer reply,
        // that the late reply must leave alone.
        QTest::newRow("a term too short to send") << u"n"_s << QStringList();
    }
    void anOvertakenSearchShowsNothing() {
        QFETCH(QString, later);
        QFETCH(QStringList, shown);
        ManualClock clock;
        ScopedClock scoped(clock);
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        // Reads the rows anew at each call, so the same check serves before and after the late
        // reply.
        const auto names = [&state] {
            QStringList out;
            for (const PosFieldMap& row : state.rows()) {
                out.append(PosEntitySearchScreenState::listName(row));
            }
            return out;
        };
        server().holdNext(kSearch);
        // Spelled out in place of search(), which would wait for a reply that is being held.
        state.editSearch(u"silva"_s);
        QCoro::Task<> first = state.load();
        POS_TRY_COMPARE(server().heldCount(), 1);
        QVERIFY(state.loading());

        // Runs to its end while the first search is still waiting, so the replies are dealt with
        // in the opposite order to the requests.
        search(state, later);
        QCOMPARE(names(), shown);
        QVERIFY(!state.loading());

        QVERIFY(server().releaseOne());
        // Waits for the overtaken search to finish. Without this the checks below could run before
        // its reply was handled.
        POS_AWAIT(std::move(first));
        QCOMPARE(names(), shown);
        QVERIFY(!state.loading());
        QVERIFY(!state.errorText());
        // The reply held was the earlier term's.
        QCOMPARE(requestsOn(kSearch).first().query, u"silva"_s);
    }

    // A search the server answered with a fault failed: it says so, and the
    // rows of the last search that worked stay under it.
    void aFaultedSearchSaysSo_data() {
        QTest::addColumn<ScriptedReply>("reply");
        const QString fault =
            u"<soap:Fault><faultcode>soap:Server</faultcode>"
            "<faultstring>Base de dados indisponível</faultstring></soap:Fault>"_s;
        QTest::newRow("a SOAP fault") << ScriptedReply::fault(u"Base de dados indisponível"_s);
        // Here the fault is text inside an ordinary result, so the envelope looks like a success.
        // Both rows must give the same message.
        QTest::newRow("a fault carried in the result") << ScriptedReply::result(u"SX"_s, fault);
    }
    void aFaultedSearchSaysSo() {
        QFETCH(ScriptedReply, reply);
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        search(state, u"silva"_s);
        QCOMPARE(state.rows().size(), 1);
        server().enqueue(reply, kSearch);
        search(state, u"norte"_s);
        // The faultstring follows a fixed sentence, so the user reads the server's own reason.
        QCOMPARE(state.errorText(), std::optional(u"Exception: O servidor devolveu um erro SOAP. "
                                                  "Base de dados indisponível"_s));
        QCOMPARE(PosEntitySearchScreenState::listName(state.rows().first()),
                 u"Silva & Filhos, Lda"_s);
        QVERIFY(!state.loading());
    }

    void usarNifHandsBackTheRow_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("Codigo, Descricao, VatNumber")
            << table(
                   {{u"Codigo"_s, u"7"_s}, {u"Descricao"_s, u"Loja"_s}, {u"VatNumber"_s, u"123"_s}})
            << QStringList{u"7"_s, u"Loja"_s, u"123"_s} << QStringList{u"7"_s, u"Loja"_s, u"123"_s};
        // The list does not read these names and shows three blanks, yet the result handed back
        // does find its values under them. The two readings differ on purpose here, hence the two
        // columns.
        QTest::newRow("Entity, Name, NIF")
            << table({{u"Entity"_s, u"9"_s}, {u"Name"_s, u"Ana"_s}, {u"NIF"_s, u"456"_s}})
            << QStringList{QString(), QString(), QString()}
            << QStringList{u"9"_s, u"Ana"_s, u"456"_s};
    }
    void usarNifHandsBackTheRow() {
        QFETCH(QString, row);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, result);
        ManualClock clock;  // as in searchFailuresKeepTheRows
        ScopedClock scoped(clock);
        server().enqueue(
            ScriptedReply::result(u"SX"_s, u"<NewDataSet>"_s + row + u"</NewDataSet>"_s), kSearch);
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        search(state, u"lo"_s);
        QCOMPARE(state.rows().size(), 1);
        // A reference into the state's rows, good as long as no search replaces them; nothing does
        // before use() below.
        const PosFieldMap& shown = state.rows().first();
        QCOMPARE((QStringList{PosEntitySearchScreenState::listCode(shown),
                              PosEntitySearchScreenState::listName(shown),
                              PosEntitySearchScreenState::listVatNumber(shown)}),
                 listed);
        QSignalSpy chosen(&state, &PosEntitySearchScreenState::chosen);
        server().clearRequests();
        state.use(shown);
        QCOMPARE(chosen.size(), 1);
        // The signal's first argument, unpacked from the QVariant in which the spy keeps it.
        const auto handed = chosen.first().first().value<PosEntitySearchResult>();
        QCOMPARE((QStringList{handed.code, handed.name, handed.vatNumber}), result);
        // The result is built from the row alone: choosing an entity does not ask the server for
        // its detail.
        QVERIFY(server().requests().isEmpty());
    }

    void editLaysTheDetailOverTheRow() {
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        // Each field shows one rule of the merge: Entidade is the code asked for, Nome is in both
        // and the detail's wins, and Lista is in the row alone and survives. Morada1, checked
        // below, comes from the detail alone.
        run(state.edit(record({{u"Entidade"_s, u"1"_s},
                               {u"Lista"_s, u"só na linha"_s},
                               {u"Nome"_s, u"Nome antigo"_s}})));
        QCOMPARE(requestsOn(kDetail).first().query, u"1"_s);
        QVERIFY(!state.isNewRecord());
        QVERIFY(!state.loading());
        QCOMPARE(state.record()->value(u"Nome"), u"Silva & Filhos, Lda"_s);
        QCOMPARE(state.record()->value(u"Morada1"), u"Rua Augusta, 10"_s);
        QCOMPARE(state.record()->value(u"Lista"), u"só na linha"_s);
        QCOMPARE(state.formIdentity(), u"entity-form-1"_s);

        // No detail row: the row itself opens, as an existing entity.
        run(state.edit(record({{u"Codigo"_s, u"77"_s}, {u"Descricao"_s, u"Só aqui"_s}})));
        // The register has no entity 77, so the reply holds no detail. The form then shows the
        // row's Descricao as the name, and a save would still be a change and not a creation.
        QCOMPARE(state.form()->text(u"Nome"_s), u"Só aqui"_s);
        QVERIFY(!state.form()->isNew());

        // A failed read opens nothing; the open form stays.
        EntityFormDialogState* open = state.form();
        // The reply for entity 2 cannot be parsed. The form of 77 must stay with its identity, and
        // since this is no failed search, errorText() stays empty.
        server().enqueue(ScriptedReply::text(u"<broken"_s), kDetail);
        run(state.edit(record({{u"Entidade"_s, u"2"_s}})));
        QCOMPARE(state.form(), open);
        QCOMPARE(state.formIdentity(), u"entity-form-77"_s);
        QVERIFY(!state.loading());
        QVERIFY(!state.errorText());
    }

    void newRecordStartsFromTheSessionCountry() {
        // The session's country is empty here, and the record still gets PT; the state for Brazil
        // below shows that a country given by the session goes first.
        PosEntitySearchScreenState state(session(QString()));
        server().clearRequests();
        state.newRecord();
        QVERIFY(state.isNewRecord());
        // All that a new record starts with. No detail is read for it, as there is no entity to
        // ask about.
        QCOMPARE(describe({*state.record()}),
                 u"{Tipo_Entidade=C, Activo=1, Privado=0, Pais=PT, Actividade=00}"_s);
        QVERIFY(requestsOn(kDetail).isEmpty());
        EntityFormDialogState* form = state.form();
        QCOMPARE(form->text(u"Pais"_s), u"PT"_s);
        QCOMPARE(form->text(u"Actividade"_s), u"00"_s);
        QCOMPARE(form->type(), u"C"_s);
        QVERIFY(form->active());
        QVERIFY(!form->isPrivate());

        PosEntitySearchScreenState brazil(session(u"BR"_s));
        brazil.newRecord();
        QCOMPARE(brazil.form()->text(u"Pais"_s), u"BR"_s);
    }

    // Records known only by Codigo each get their own form; the same record,
    // or NOVO again, keeps the form and what the user typed.
    void formIdentity() {
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        // There is no Entidade in this row, so the identity must come from Codigo. Were it blank,
        // 31 and 32 would share a form and the second would show the first one's name.
        run(state.edit(record({{u"Codigo"_s, u"31"_s}, {u"Nome"_s, u"Primeiro"_s}})));
        EntityFormDialogState* first = state.form();
        QCOMPARE(state.formIdentity(), u"entity-form-31"_s);
        run(state.edit(record({{u"Codigo"_s, u"32"_s}, {u"Nome"_s, u"Segundo"_s}})));
        QVERIFY(state.form() != first);
        QCOMPARE(state.form()->text(u"Nome"_s), u"Segundo"_s);

        EntityFormDialogState* second = state.form();
        second->setText(u"Nome"_s, u"Editado"_s);
        // The detail is read again, but the identity, entity-form-32, is the same, so the form and
        // the typed "Editado" stay.
        run(state.edit(record({{u"Codigo"_s, u"32"_s}, {u"Nome"_s, u"Segundo"_s}})));
        QCOMPARE(state.form(), second);
        QCOMPARE(state.form()->text(u"Nome"_s), u"Editado"_s);

        state.newRecord();
        EntityFormDialogState* created = state.form();
        QCOMPARE(state.formIdentity(), u"entity-form-new"_s);
        created->setText(u"Nome"_s, u"Nova"_s);
        // NOVO has one fixed identity, so a second tap does not throw away what was typed.
        // cancelForm() does, and drops the record with it.
        state.newRecord();
        QCOMPARE(state.form(), created);
        QCOMPARE(state.form()->text(u"Nome"_s), u"Nova"_s);

        state.cancelForm();
        QVERIFY(!state.form());
        QVERIFY(!state.record());
    }

    void valuesFromTheRecord_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QString>("value");
        QTest::newRow("Descricao for Nome")
            << u"Nome"_s << Fields{{u"Descricao"_s, u"Loja Azul"_s}} << u"Loja Azul"_s;
        // A field's own name, when present but empty, does not count and the next name is tried.
        QTest::newRow("empty own value falls back")
            << u"Nome"_s << Fields{{u"Nome"_s, QString()}, {u"Name"_s, u"N"_s}} << u"N"_s;
        // The value is not trimmed on reading; that happens when a save is sent.
        QTest::newRow("own value untrimmed")
            << u"Nome"_s << Fields{{u"Nome"_s, u" A "_s}, {u"Name"_s, u"N"_s}} << u" A "_s;
        // Among the other names the first one present decides, even when empty: Codigo hides
        // Entity's 5, unlike the field's own name in the case before.
        QTest::newRow("Codigo empty before Entity 5")
            << u"Entidade"_s << Fields{{u"Codigo"_s, QString()}, {u"Entity"_s, u"5"_s}}
            << QString();
        QTest::newRow("second alternative")
            << u"Codigo_Postal"_s << Fields{{u"CP"_s, u"1000"_s}} << u"1000"_s;
        // Zona has no other names, so a near match such as Zone is not picked up.
        QTest::newRow("no alternatives") << u"Zona"_s << Fields{{u"Zone"_s, u"Z"_s}} << QString();
    }
    void valuesFromTheRecord() {
        QFETCH(QString, key);
        QFETCH(Fields, fields);
        QFETCH(QString, value);
        QCOMPARE(EntityFormDialogState::value(record(fields), key), value);
    }

    void switchesAndType_data() {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("privado");
        QTest::addColumn<QString>("type");
        // The defaults for an empty record: active, not private, type C.
        QTest::newRow("nothing") << Fields{} << true << false << u"C"_s;
        // "S" alone does not count as yes, while "SIM" and "True" in the next row do. Any change
        // to the accepted words moves one of these two rows.
        QTest::newRow("Activo S") << Fields{{u"Activo"_s, u"S"_s}} << false << false << u"C"_s;
        QTest::newRow("Activo SIM, Privado true")
            << Fields{{u"Activo"_s, u"SIM"_s}, {u"Privado"_s, u"True"_s}} << true << true << u"C"_s;
        // An empty Activo is treated like a missing one and keeps the default of active.
        QTest::newRow("Tipo_Entidade S")
            << Fields{{u"Tipo_Entidade"_s, u"S"_s}, {u"Activo"_s, QString()}} << true << false
            << u"S"_s;
        // A type outside the usual ones is kept as stored, so that saving such an entity does not
        // change it.
        QTest::newRow("another stored type")
            << Fields{{u"Tipo_Entidade"_s, u"X"_s}} << true << false << u"X"_s;
    }
    void switchesAndType() {
        QFETCH(Fields, fields);
        QFETCH(bool, active);
        QFETCH(bool, privado);
        QFETCH(QString, type);
        // Built directly and never opened through a state: the callbacks are empty because reading
        // the switches needs no server.
        const EntityFormDialogState form(record(fields), false, u"f"_s, {}, {}, {});
        QCOMPARE(form.active(), active);
        QCOMPARE(form.isPrivate(), privado);
        QCOMPARE(form.type(), type);
        // The switches are sent as "1" and "0", and Privado closes the list of values.
        QCOMPARE(form.values().last(), (std::pair{u"Privado"_s, privado ? u"1"_s : u"0"_s}));
    }

    void choiceLists() {
        // The current value is compared trimmed and without regard to case, so " PT " is found as
        // "pt" and no second entry is added for it.
        QCOMPARE(EntityFormDialogState::withCurrent({{u"pt"_s, u"Portugal"_s}}, u" PT "_s),
                 (QList<LookupValue>{{u"pt"_s, u"Portugal"_s}}));
        // A blank Codigo falls through to Code, here giving "A"; the row without any code is
        // dropped; a missing description is replaced by the code; and equal codes are not merged.
        // So three rows give two entries, both "A".
        QCOMPARE(EntityFormDialogState::parseLookup(
                     {record({{u"Codigo"_s, u" "_s}, {u"Code"_s, u"A"_s}}),
                      record({{u"Descricao"_s, u"sem código"_s}}), record({{u"Code"_s, u"A"_s}})},
                     {u"Codigo"_s, u"Code"_s}, {u"Descricao"_s}),
                 (QList<LookupValue>{{u"A"_s, u"A"_s}, {u"A"_s, u"A"_s}}));

        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        EntityFormDialogState* form =
            openedForm(state, {{u"Codigo"_s, u"77"_s}, {u"Pais"_s, u"XX"_s}});
        // XX is not in the server's list, so it is put in front under its own code, and the box
        // can show what the record holds. That makes three with the server's two countries.
        QCOMPARE(form->countries().first(), (LookupValue{u"XX"_s, u"XX"_s}));
        QCOMPARE(form->countries().size(), 3);
        QCOMPARE(form->activities().size(), 2);
        QCOMPARE(requestsOn(kStates).first().query, u"XX"_s);
        QVERIFY(form->states().isEmpty());
        // No state is chosen, so there is nothing to ask municipalities for.
        QVERIFY(requestsOn(kCities).isEmpty());

        form->setText(u"Estado"_s, u"11"_s);
        form->setText(u"Municipio"_s, u"1106"_s);
        // States belong to a country and municipalities to a state, so a new country empties both
        // fields. Otherwise the codes 11 and 1106 would be left over from the country before.
        form->choose(u"Pais"_s, u"PT"_s);
        QCOMPARE(form->text(u"Estado"_s), QString());
        QCOMPARE(form->text(u"Municipio"_s), QString());
        POS_TRY_COMPARE(form->states().size(), 2);
        QCOMPARE(requestsOn(kStates).last().query, u"PT"_s);
        QVERIFY(requestsOn(kCities).isEmpty());

        // Choosing the state is what sets off the reading of its municipalities. Their request
        // names both levels, as "PT|11".
        form->choose(u"Estado"_s, u"11"_s);
        POS_TRY_COMPARE(form->municipalities().size(), 1);
        QCOMPARE(requestsOn(kCities).first().query, u"PT|11"_s);
        QCOMPARE(form->entries(u"Municipio"_s).first().code, u"1106"_s);
        // Reads the list again though the state has not changed, hence the second request.
        form->refresh(u"Municipio"_s);
        POS_TRY_COMPARE(requestsOn(kCities).size(), 2);
    }

    void lookupSplitsTheCityParameter() {
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        // The parameter is split at the first bar and both parts are trimmed: " PT | 13 |x" gives
        // "PT" and "13 |x". The second bar stays in the text, so no municipality matches.
        const QList<PosFieldMap> cities =
            POS_AWAIT(state.lookup(u"Soap_Sx.Ver_Municipios"_s, u" PT | 13 |x"_s));
        QCOMPARE(requestsOn(kCities).first().query, u"PT|13 |x"_s);
        QVERIFY(cities.isEmpty());
        // An operation that lookup() does not know gives an empty list without a request, so the
        // server has still seen just the one before.
        QCOMPARE(POS_AWAIT(state.lookup(u"Soap_Sx.Ver_Outra"_s, u"PT"_s)).size(), 0);
        QCOMPARE(server().requests().size(), 1);
        server().enqueue(ScriptedReply::text(u"<broken"_s), kStates);
        // A reply that cannot be read is passed on to the caller of lookup(), where edit() keeps
        // such a failure to itself.
        QVERIFY(taskThrows<FormatException>(state.lookup(u"Soap_Sx.Ver_Estados"_s, u"PT"_s)));
    }

    void requiredFieldsStopTheSave() {
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        state.newRecord();
        EntityFormDialogState* form = state.form();
        fillRequired(*form);
        // Blanks alone count as nothing typed. One field is spoiled and the others are left valid,
        // so the error must appear on that field and not on Nome.
        form->setText(u"Localidade"_s, u"   "_s);
        run(form->save());
        QCOMPARE(form->fieldError(u"Localidade"_s), std::optional(u"Obrigatório"_s));
        QVERIFY(!form->fieldError(u"Nome"_s));
        QVERIFY(requestsOn(kCreate).isEmpty());
        QVERIFY(!form->saving());
    }

    void newRecordIsCreated() {
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        // There is no manual clock in this test, so the pause started here runs in real time while
        // the form is filled and saved.
        state.editSearch(u"azul"_s);
        state.newRecord();
        EntityFormDialogState* form = state.form();
        fillRequired(*form);
        run(form->save());
        const RecordedRequest sent = requestsOn(kCreate).first();
        // A new entity has no code to name in the query; a change carries the entity's own.
        QCOMPARE(sent.query, QString());
        const Fields fields = sentRecord(sent);
        QStringList names;
        for (const auto& [name, value] : fields) {
            names.append(name);
        }
        // First come the filled fields, then the same values under their second names (Nome as
        // Name, Morada1 as Address), then type and switches. Fields left blank, such as Zona, are
        // not sent at all.
        QCOMPARE(names.join(u' '),
                 u"Nome Pais Actividade Morada1 Localidade Codigo_Postal Descricao_Postal Name "
                 "Country Activity Address District ZipCode Zip Type Tipo_Entidade Activo "
                 "Privado"_s);
        QVERIFY(fields.contains(std::pair{u"Morada1"_s, u"Rua Nova, 1"_s}));
        QVERIFY(fields.contains(std::pair{u"Address"_s, u"Rua Nova, 1"_s}));
        QVERIFY(fields.contains(std::pair{u"Activo"_s, u"1"_s}));

        // Saved: the form closes and the search runs again.
        QVERIFY(!state.form());
        QCOMPARE(requestsOn(kSearch).last().query, u"azul"_s);
        QCOMPARE(state.rows().size(), 1);
        QCOMPARE(state.rows().first().value(u"Nome"), u"Loja Azul"_s);
        // The search typed before the form opened still runs after its pause;
        // the state outlives it, so nothing of it is left behind at exit.
        POS_TRY_COMPARE(requestsOn(kSearch).size(), 2);
        QCOMPARE(requestsOn(kSearch).last().query, u"azul"_s);
    }

    void existingRecordIsChanged() {
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        EntityFormDialogState* form =
            openedForm(state, {{u"Entidade"_s, u"1"_s}, {u"Nome"_s, u"Silva"_s}});
        fillRequired(*form);
        // The "<" checks the escaping: unescaped it would break the request's XML, and
        // sentRecord() would not read the same text back.
        form->setText(u"E_Mail"_s, u"a<b@x.pt"_s);
        form->setPrivate(true);
        run(form->save());
        const RecordedRequest sent = requestsOn(kChange).first();
        QCOMPARE(sent.query, u"1"_s);
        const Fields fields = sentRecord(sent);
        // The code leads the record of a change; for a new entity, above, it is absent.
        QCOMPARE(fields.first(), (std::pair{u"Entidade"_s, u"1"_s}));
        QVERIFY(fields.contains(std::pair{u"Email"_s, u"a<b@x.pt"_s}));
        QVERIFY(fields.contains(std::pair{u"Privado"_s, u"1"_s}));
        QVERIFY(!state.form());
        // The entity with code 1 stands at index 1 in the sample shop, so the change reached the
        // right one.
        QCOMPARE(server().world().entities.at(1).name, u"Loja Azul"_s);
    }

    void refusedSavesKeepTheForm_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<ScriptedReply>>("reply");
        QTest::addColumn<QString>("shown");
        const QString refused = u"Bad state: Não foi possível gravar a entidade."_s;
        // No scripted reply: the server itself refuses the code 999. This refusal is certain, so
        // the text says that the entity was not saved, where the cases below leave it open.
        QTest::newRow("the register's fault for an unknown code")
            << u"999"_s << std::optional<ScriptedReply>() << refused;
        // Neither tells whether the register made the entity.
        QTest::newRow("a proxy's 502 page")
            << QString()
            << std::optional(ScriptedReply::bytes(
                   "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html", 502))
            << PosChangeUncertainException::kText;
        QTest::newRow("no reply") << QString() << std::optional(ScriptedReply::closeConnection())
                                  << PosChangeUncertainException::kText;
        // The fault is there, but behind 300 nested elements the reader does not reach it, so the
        // save cannot be told from one that was carried out.
        QTest::newRow("a fault after nesting too deep to read")
            << QString()
            << std::optional(ScriptedReply::text(
                   soapBody(nestedDeep(QString(), 300) + soapFault(u"Entidade recusada"_s)), 500))
            << PosChangeUncertainException::kText;
        // The expiry comes as plain text in an ordinary result, and must be recognised there and
        // shown as such, not as an uncertain save.
        QTest::newRow("an expired session")
            << QString()
            << std::optional(ScriptedReply::text(
                   u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                   "<soap:Body><SXResponse><SXResult>Sessão expirada</SXResult></SXResponse>"
                   "</soap:Body></soap:Envelope>"_s))
            << PosSessionExpiredException().userText();
    }
    void refusedSavesKeepTheForm() {
        QFETCH(QString, code);
        QFETCH(std::optional<ScriptedReply>, reply);
        QFETCH(QString, shown);
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        // An empty code stands for a new entity; otherwise the existing one is opened, and the
        // scripted reply is queued on the matching route.
        if (code.isEmpty()) {
            state.newRecord();
        } else {
            run(state.edit(record({{u"Codigo"_s, code}})));
        }
        if (reply) {
            server().enqueue(*reply, code.isEmpty() ? kCreate : kChange);
        }
        EntityFormDialogState* form = state.form();
        fillRequired(*form);
        QSignalSpy notices(&state, &ScreenState::notification);
        run(form->save());
        QCOMPARE(state.form(), form);
        QVERIFY(!form->saving());
        // Still with its blanks: the save trimmed what it sent and not what stands in the form.
        QCOMPARE(form->text(u"Morada1"_s), u" Rua Nova, 1 "_s);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), shown);
        // The sample shop's own three, so none of these cases made an entity.
        QCOMPARE(server().world().entities.size(), 3);
    }

    // A new entity with a VAT number, the save's answer lost: the register is
    // searched for the number, and what it holds opens in place of a second one.
    void aNewEntityWhoseAnswerIsLostIsLookedUpByItsNif_data() { addLostReplyRows(); }
    void aNewEntityWhoseAnswerIsLostIsLookedUpByItsNif() {
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        state.newRecord();
        // Watched through a QPointer because the form is replaced, and may be deleted, when the
        // search finds the entity.
        QPointer<EntityFormDialogState> form = state.form();
        fillRequired(*form);
        form->setText(u"Contribuinte"_s, u"123456789"_s);
        QSignalSpy notices(&state, &ScreenState::notification);
        loseNextReply(server(), lost, kCreate);
        runLosing(server(), lost, kCreate, clock, [&] { return form->save(); });
        // Splits the kinds of loss in two: the server made the entity and its answer vanished, or
        // the request was lost before it had any effect. The client sees the same either way.
        const bool acted = actedBeforeLosing(lost);
        QCOMPARE(server().world().executions.entitiesCreated, acted ? 1 : 0);
        // value(0) gives an empty request if none was sent, so a missing search fails the
        // comparison without reading past the end of the list.
        QCOMPARE(requestsOn(kSearch).value(0).query, u"123456789"_s);
        if (acted) {
            QVERIFY(notices.isEmpty());
            QVERIFY(!state.isNewRecord());
            // Code 3 was given by the register, so the form has gone over from a new record to an
            // existing one, and a further save would be a change.
            QCOMPARE(state.formIdentity(), u"entity-form-3"_s);
            QCOMPARE(state.record()->value(u"Contribuinte"), u"123456789"_s);
            QCOMPARE(state.form()->text(u"Nome"_s), u"Loja Azul"_s);
        } else {
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices.first().first().toString(),
                     u"Bad state: Não foi possível gravar a entidade."_s);
            QCOMPARE(state.form(), form.data());
            // Saved again: once more the same creation, carried out once.
            run(form->save());
            QVERIFY(!state.form());
            const QList<RecordedRequest> creates = requestsOn(kCreate);
            QCOMPARE(creates.size(), 2);
            // The same comId marks both requests as one creation, so the server can recognise the
            // second as a repeat.
            QCOMPARE(creates.at(1).comId, creates.at(0).comId);
        }
        // Holds on both paths: once before the loss, or once by the repeat.
        QCOMPARE(server().world().executions.entitiesCreated, 1);
        QCOMPARE(server().world().entities.size(), 4);
    }

    // The register cannot be searched either: nobody can tell, and the
    // repeat searches it before it creates anything.
    void aNewEntityWhoseOutcomeNobodyCanTell() {
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        state.newRecord();
        EntityFormDialogState* form = state.form();
        fillRequired(*form);
        form->setText(u"Contribuinte"_s, u"123456789"_s);
        // The entity is made and then the connection closes, and the search meant to find it fails
        // too. The register thus holds an entity the client knows nothing of.
        server().enqueueAfterActing(ScriptedReply::closeConnection(), kCreate);
        server().enqueue(ScriptedReply::closeConnection(), kSearch);
        QSignalSpy notices(&state, &ScreenState::notification);
        run(form->save());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), PosChangeUncertainException::kText);
        QCOMPARE(state.form(), form);

        run(form->save());
        // Still one creation request: the second save searched first, found the entity and opened
        // it as number 3. Sending it again straight away would have made this two.
        QCOMPARE(requestsOn(kCreate).size(), 1);
        QCOMPARE(server().world().executions.entitiesCreated, 1);
        QCOMPARE(state.formIdentity(), u"entity-form-3"_s);
        QCOMPARE(notices.size(), 1);
    }

    // Without a VAT number no read can tell: the repeat goes as the lost one.
    void aNewEntityWithoutNifIsRepeatedAsTheLostSave_data() { addLostReplyRows(); }
    void aNewEntityWithoutNifIsRepeatedAsTheLostSave() {
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        state.newRecord();
        EntityFormDialogState* form = state.form();
        fillRequired(*form);
        QSignalSpy notices(&state, &ScreenState::notification);
        loseNextReply(server(), lost, kCreate);
        runLosing(server(), lost, kCreate, clock, [&] { return form->save(); });
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), PosChangeUncertainException::kText);
        // With no VAT number there is nothing to search by, so the outcome stays open until the
        // user saves again.
        QVERIFY(requestsOn(kSearch).isEmpty());

        run(form->save());
        QVERIFY(!state.form());
        // If the lost save had taken effect, the repeat is recognised by its comId and makes
        // nothing; if it had not, the repeat makes the entity. Either way the count is one.
        QCOMPARE(server().world().executions.entitiesCreated, 1);
        const QList<RecordedRequest> creates = requestsOn(kCreate);
        QCOMPARE(creates.size(), 2);
        QCOMPARE(creates.at(1).comId, creates.at(0).comId);
    }

    // A new entity typed with the VAT number of one the register holds, the
    // save's answer lost: the one held is not taken for it unless it carries
    // what was sent, and nothing of it opens or changes. Saving again is the
    // repeat, which makes the new entity once.
    void anotherEntitysNifIsNotTakenForTheLostOne_data() { addLostReplyRows(); }
    void anotherEntitysNifIsNotTakenForTheLostOne() {
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        // A copy and not a reference, so it still holds the old values when the register is
        // compared with it at the end.
        const BackOfficeWorld::Entity before = server().world().entities.at(1);
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        state.newRecord();
        QPointer<EntityFormDialogState> form = state.form();
        fillRequired(*form);
        // The number alone must not decide: name and address typed here differ from those of the
        // entity that holds it.
        form->setText(u"Contribuinte"_s, before.vatNumber);
        QSignalSpy notices(&state, &ScreenState::notification);
        loseNextReply(server(), lost, kCreate);
        runLosing(server(), lost, kCreate, clock, [&] { return form->save(); });
        if (actedBeforeLosing(lost)) {
            // Its own is held beside the other: that one opens as saved.
            QVERIFY(notices.isEmpty());
            QCOMPARE(state.formIdentity(), u"entity-form-3"_s);
        } else {
            QCOMPARE(notices.size(), 1);
            // The notice says that the number is held, and the form stays new with its text, so
            // the user can decide whether to save again.
            QCOMPARE(notices.first().first().toString(), PosVatNumberHeldException::kText);
            QCOMPARE(state.form(), form.data());
            QVERIFY(state.isNewRecord());
            QCOMPARE(form->text(u"Nome"_s), u"Loja Azul"_s);

            run(form->save());
            QVERIFY(!state.form());
            const QList<RecordedRequest> creates = requestsOn(kCreate);
            // Saving again after that notice is taken as the user's answer: the creation is sent
            // as the same request, and is not stopped by the number a second time.
            QCOMPARE(creates.size(), 2);
            QCOMPARE(creates.at(1).comId, creates.at(0).comId);
            QCOMPARE(notices.last().first().toString(),
                     u"Entidade gravada. Era a repetição de um pedido por confirmar."_s);
        }
        QCOMPARE(server().world().executions.entitiesCreated, 1);
        // The entity that held the number is left alone on both paths: no change was sent, and its
        // name and fields are as copied.
        QVERIFY(requestsOn(kChange).isEmpty());
        const BackOfficeWorld::Entity& held = server().world().entities.at(1);
        QCOMPARE(held.name, before.name);
        QCOMPARE(held.fields, before.fields);
    }

    // A save whose answer was lost belongs to its record: once the form is
    // cancelled, another record is opened or an entity is used, the same
    // entity typed again is a change of its own.
    void aLostSaveIsNoRepeatOnceItsFormIsLeft_data() {
        QTest::addColumn<LostReply>("lost");
        QTest::addColumn<QString>("left");
        for (const auto& [name, lost] : lostReplies()) {
            // Every kind of loss is crossed with every way of leaving the form, as forgetting the
            // lost save must not depend on how it was lost.
            for (const QString& left : {u"cancelled"_s, u"another record"_s, u"used"_s}) {
                QTest::addRow("%s, %s", qPrintable(left), name) << lost << left;
            }
        }
    }
    void aLostSaveIsNoRepeatOnceItsFormIsLeft() {
        QFETCH(LostReply, lost);
        QFETCH(QString, left);
        ManualClock clock;
        const ScopedClock installed(clock);
        // On the heap because the "used" case replaces it, as choosing an entity closes the screen
        // and a new one is opened later.
        auto state = std::make_unique<PosEntitySearchScreenState>(
            session(), SoapTransport::standard(), m_pending);
        state->newRecord();
        EntityFormDialogState* form = state->form();
        fillRequired(*form);
        loseNextReply(server(), lost, kCreate);
        runLosing(server(), lost, kCreate, clock, [&] { return form->save(); });
        if (left == u"cancelled") {
            state->cancelForm();
        } else if (left == u"another record") {
            run(state->edit(record({{u"Entidade"_s, u"1"_s}})));
            QCOMPARE(state->formIdentity(), u"entity-form-1"_s);
        } else {
            // The new state is given the same m_pending, so the lost save must have been dropped
            // there by use(); a state made anew does not forget it by itself.
            state->use(record({{u"Entidade"_s, u"1"_s}}));
            state = std::make_unique<PosEntitySearchScreenState>(
                session(), SoapTransport::standard(), m_pending);
        }

        state->newRecord();
        // Made after newRecord(), so it watches the save: had this been taken for a repeat, a
        // notice would say so.
        QSignalSpy notices(state.get(), &ScreenState::notification);
        fillRequired(*state->form());
        run(state->form()->save());
        QVERIFY(!state->form());
        QVERIFY(notices.isEmpty());
        const QList<RecordedRequest> creates = requestsOn(kCreate);
        QCOMPARE(creates.size(), 2);
        // Different ids make two creations of the same text. If the first took effect before its
        // answer was lost, the register has made two; if not, only the second.
        QVERIFY(creates.at(1).comId != creates.at(0).comId);
        QCOMPARE(server().world().executions.entitiesCreated, actedBeforeLosing(lost) ? 2 : 1);
    }

    // A new entity whose save was lost, and the user signs in again or the
    // application starts anew: the new form says what is unconfirmed, and
    // the same entity saved again is the repeat, made once.
    void aLostNewEntityIsMadeOnceAfterASignInOrARestart_data() {
        QTest::addColumn<LostReply>("lost");
        QTest::addColumn<bool>("restarted");
        for (const auto& [name, lost] : lostReplies()) {
            QTest::addRow("signed in again, %s", name) << lost << false;
            QTest::addRow("restarted, %s", name) << lost << true;
        }
    }
    void aLostNewEntityIsMadeOnceAfterASignInOrARestart() {
        QFETCH(LostReply, lost);
        QFETCH(bool, restarted);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = std::make_unique<PosEntitySearchScreenState>(
            session(), SoapTransport::standard(), m_pending);
        state->newRecord();
        fillRequired(*state->form());
        EntityFormDialogState* form = state->form();
        loseNextReply(server(), lost, kCreate);
        runLosing(server(), lost, kCreate, clock, [&] { return form->save(); });
        // The old state goes first, so nothing it remembers can help the new one. A sign-in keeps
        // m_pending, while a restart must get the lost save back from the secure store.
        state.reset();
        if (restarted) {
            restart();
        }

        state = std::make_unique<PosEntitySearchScreenState>(signedInAgain(),
                                                             SoapTransport::standard(), m_pending);
        // In place before newRecord(), because opening the form is what brings the notice of the
        // unconfirmed entity.
        QSignalSpy notices(state.get(), &ScreenState::notification);
        state->newRecord();
        POS_TRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(),
                 u"Por confirmar desde as 09:05: Loja Azul. Repeti-lo não o faz duas vezes."_s);
        // The same values as before are what make this save a repeat of the lost one; the form
        // itself opens without them.
        fillRequired(*state->form());
        run(state->form()->save());
        QVERIFY(!state->form());
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.last().first().toString(),
                 u"Entidade gravada. Era a repetição de um pedido por confirmar."_s);
        QCOMPARE(server().world().executions.entitiesCreated, 1);
        const QList<RecordedRequest> creates = requestsOn(kCreate);
        QCOMPARE(creates.size(), 2);
        // The id survives the new session key and the restart, so the server can tell the repeat
        // although it comes from another session.
        QCOMPARE(creates.at(1).comId, creates.at(0).comId);
    }

    // The register's own refusal of a record without a name.
    void nameless() {
        PosEntitySearchScreenState state(session(), SoapTransport::standard(), m_pending);
        state.newRecord();
        // Calls save() on the state directly, past the form's check for required fields, so the
        // blank name does reach the server. Its refusal comes out as a StateError for the form to
        // handle.
        QVERIFY(taskThrows<StateError>(state.save({{u"Nome"_s, u" "_s}, {u"Type"_s, u"C"_s}})));
        QCOMPARE(requestsOn(kCreate).size(), 1);
        QCOMPARE(server().world().entities.size(), 3);
        // A refused save leaves the form open, also when it was not the form that sent it.
        QVERIFY(state.form());
    }
};

// A QCoreApplication is enough: the states are tested without widgets, so no display is needed.
QTEST_GUILESS_MAIN(TstPosEntitySearchState)
#include "tst_pos_entity_search_state.moc"
