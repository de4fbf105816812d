// The salesperson screen's state against the test back office over TLS and
// the VIES stand-in: who may use it, the client search and selection, the
// reference lists, the VAT-number check and the save.
#include "backoffice/pos_vendedor_state.h"
#include "backoffice/vendor_lookups.h"
#include "client/back_office_rows.h"
#include "client/entity_tax_id_service.h"
#include "client/pos_change_uncertain_exception.h"
#include "client/pos_reply_check.h"
#include "client/vendor_reply.h"
#include "platform/memory_preference_store.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/lost_reply.h"
#include "support/manual_clock.h"
#include "support/recorded_request.h"
#include "support/signed_in_back_office.h"
#include "support/vies_stand_in.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

void run(QCoro::Task<> task) {
    QCoro::waitFor(std::move(task));
}

// A reply of rows as the back office sends them, with the payload escaped once.
ScriptedReply tableRows(const QString& operation, const QStringList& rows) {
    return ScriptedReply::result(operation,
                                 u"<NewDataSet>"_s + rows.join(QString()) + u"</NewDataSet>"_s);
}

QString row(const QList<std::pair<QString, QString>>& fields) {
    QString out = u"<Table>"_s;
    for (const auto& [name, value] : fields) {
        out += u"<%1>%2</%1>"_s.arg(name, value.toHtmlEscaped());
    }
    return out + u"</Table>"_s;
}

}  // namespace

Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(PosVendedorState::SaveOutcomePlace)

class TstPosVendedorState : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    std::unique_ptr<ViesStandIn> m_vies;

    BackOfficeWorld& world() { return m_office->server().world(); }

    QList<RecordedRequest> requestsOn(const QString& route) const {
        return m_office->server().requestsOn(route);
    }

    GlobalData session(const QString& level = u"1"_s, const QString& vendedor = {},
                       const QString& pos = {}) const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.nivel = level;
        fields.vendedor = vendedor;
        fields.pos = pos;
        fields.pais = u"PT"_s;
        return m_office->session(fields);
    }

    std::unique_ptr<PosVendedorState> makeState(GlobalData s) {
        PosVendedorState::Dependencies deps;
        deps.config = std::make_shared<ConfigService>(std::make_shared<MemoryPreferenceStore>());
        const QUrl vies = m_vies->endpoint();
        deps.taxIdService = [vies] { return std::make_unique<EntityTaxIdService>(vies); };
        return std::make_unique<PosVendedorState>(std::move(s), std::move(deps));
    }

    std::unique_ptr<PosVendedorState> openedState() {
        auto state = makeState(session());
        run(state->loadLookups());
        return state;
    }

  private slots:
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        m_vies = std::make_unique<ViesStandIn>();
        QVERIFY(m_vies->start());
        QVERIFY(m_office->server().start());
        BackOfficeActions::install(m_office->server());
        BackOfficeActions::seedSampleShop(world());
    }
    void cleanup() {
        m_office.reset();
        m_vies.reset();
    }

    void accessRule_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("vendedor");
        QTest::addColumn<QString>("pos");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("level 0 with blanks") << u" 0"_s << QString() << QString() << true;
        QTest::newRow("signed level") << u"+1"_s << QString() << u"0"_s << true;
        QTest::newRow("leading zero") << u"01"_s << QString() << QString() << true;
        QTest::newRow("level 2, S") << u"2"_s << u"S"_s << QString() << true;
        QTest::newRow("level 2, sim") << u"2"_s << u"sim"_s << QString() << true;
        QTest::newRow("level 2, no flag") << u"2"_s << QString() << QString() << false;
        QTest::newRow("level 3") << u"3"_s << u"1"_s << QString() << false;
        QTest::newRow("decimal level") << u"1.0"_s << QString() << QString() << false;
        QTest::newRow("word") << u"x"_s << QString() << QString() << false;
        QTest::newRow("point of sale") << u"1"_s << QString() << u" Yes "_s << false;
    }
    void accessRule() {
        QFETCH(QString, level);
        QFETCH(QString, vendedor);
        QFETCH(QString, pos);
        QFETCH(bool, allowed);
        auto state = makeState(session(level, vendedor, pos));
        QCOMPARE(state->canUseVendedor(), allowed);
        run(state->loadLookups());
        QCOMPARE(m_office->server().requests().isEmpty(), !allowed);
    }

    void backReturnsToCardFromOrderElseToMenu() {
        auto state = makeState(session());
        state->newClient();
        QCOMPARE(state->noticeText(), std::optional(u"Nova entidade."_s));
        state->showSection(VendorSection::encomenda);
        state->goBack();
        QCOMPARE(state->section(), VendorSection::criarEntidade);
        QVERIFY(!state->noticeText());
        state->goBack();
        QCOMPARE(state->section(), VendorSection::menu);
    }

    void typingSearchesOnceAfterThePause() {
        ManualClock clock;
        ScopedClock scoped(clock);
        auto state = makeState(session());
        state->editClientSearch(u"s"_s);
        clock.advance(100ms);
        state->editClientSearch(u"si"_s);
        clock.advance(100ms);
        state->editClientSearch(u"sil"_s);
        clock.advance(349ms);
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 0);
        clock.advance(1ms);
        POS_TRY_VERIFY(!state->searchingClients());
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 1);
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).first().query, u"sil"_s);
        QCOMPARE(state->clients().size(), 1);
        QCOMPARE(state->clients().first().name, u"Silva & Filhos, Lda"_s);
    }

    void aLateReplyAfterAnEditIsDropped() {
        ManualClock clock;
        ScopedClock scoped(clock);
        auto state = makeState(session());
        m_office->server().enqueue(
            tableRows(u"Mob"_s, {row({{u"Entidade"_s, u"9"_s}, {u"Nome"_s, u"Antigo"_s}})})
                .after(300ms),
            u"Mob:ReadEntity"_s);
        QCoro::Task<> first = state->searchClients(u"silva"_s);
        QVERIFY(state->searchingClients());
        state->editClientSearch(u"silva"_s);
        QCoro::waitFor(std::move(first));
        QVERIFY(state->clients().isEmpty());
        QVERIFY(state->searchingClients());

        // The edit's pause still runs: it ends with the state gone, asking nothing.
        state.reset();
        clock.advance(1s);
        QCOMPARE(clock.pendingDelays(), 0);
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 1);
    }

    void theRunningTermAgainSendsNothing() {
        auto state = makeState(session());
        m_office->server().enqueue(tableRows(u"Mob"_s, {}).after(200ms), u"Mob:ReadEntity"_s);
        QCoro::Task<> running = state->searchClients(u"Silva"_s);
        run(state->submitClientSearch(u"  sILVA "_s));
        QCoro::waitFor(std::move(running));
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 1);
    }

    void aSearchReplyThatCannotBeReadSaysSo_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("said");
        QTest::newRow("blank") << ScriptedReply::text(QString()) << true;
        QTest::newRow("blanks only") << ScriptedReply::text(u" \n "_s) << true;
        QTest::newRow("cut document") << ScriptedReply::text(u"<Table><Nome>"_s) << true;
        QTest::newRow("no reply") << ScriptedReply::closeConnection() << false;
        QTest::newRow("no rows") << tableRows(u"Mob"_s, {}) << false;
        // A fault is a failed search, never "no such customer".
        QTest::newRow("fault") << ScriptedReply::fault(u"Base de dados indisponível"_s) << true;
    }
    void aSearchReplyThatCannotBeReadSaysSo() {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, said);
        auto state = makeState(session());
        run(state->searchClients(u"silva"_s));
        QCOMPARE(state->clients().size(), 1);
        m_office->server().enqueue(reply, u"Mob:ReadEntity"_s);
        run(state->searchClients(u"silva"_s));
        QVERIFY(state->clients().isEmpty());
        QVERIFY(!state->searchingClients());
        QCOMPARE(state->noticeText(),
                 said ? std::optional(u"Não foi possível pesquisar clientes."_s) : std::nullopt);
    }

    void rowsOfCarriedDocuments_data() {
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("rows");
        QTest::newRow("plain") << 0 << 1;
        QTest::newRow("three levels") << 3 << 1;
        QTest::newRow("four levels") << 4 << 0;
    }
    void rowsOfCarriedDocuments() {
        QFETCH(int, levels);
        QFETCH(int, rows);
        QString text = u"<Table><Codigo>1</Codigo></Table>"_s;
        for (int i = 0; i < levels; ++i) {
            // A carried document is looked into only when it names a Table.
            text = u"<TableSet><s>"_s + text.toHtmlEscaped() + u"</s></TableSet>"_s;
        }
        QCOMPARE(backOfficeRows(text).size(), rows);
        // An Empresa holds rows only when it has children.
        QCOMPARE(backOfficeRows(u"<a><Empresa>01</Empresa></a>"_s).size(), 0);
    }

    void firstMatchDecidesEvenWhenEmpty() {
        const EntitySearchRows rows =
            backOfficeRows(u"<Table><Nome/><name>Ana</name><Morada1>A</Morada1></Table>"_s);
        QCOMPARE(VendorReply::first(rows.rows().first(), {u"Name"_s, u"Nome"_s}), QString());
        QCOMPARE(VendorReply::first(rows.rows().first(), {u"Morada"_s, u"Morada1"_s}), u"A"_s);
        QCOMPARE(VendorReply::first(rows.rows().first(), {u"Telefone"_s}), QString());
    }

    void selectionFillsTheCardAndChoosesTheFirstAddress() {
        auto state = openedState();
        m_office->server().enqueue(
            tableRows(u"Mob"_s, {row({{u"Entidade"_s, u"7"_s}, {u"Nome"_s, u"Outro"_s}}),
                                 row({{u"Entidade"_s, u"1"_s},
                                      {u"Nome"_s, u"Silva Detalhe"_s},
                                      {u"Pais"_s, u""_s},
                                      {u"Cor"_s, u""_s},
                                      {u"Telefone"_s, u"210000000"_s},
                                      {u"Estado"_s, u"lisboa"_s}})}),
            u"Mob:ReadEntity"_s);
        VendorEntity row0{.code = u"1"_s,
                          .name = u"Silva"_s,
                          .alias = u"Silvas"_s,
                          .country = u"ES"_s,
                          .color = u"Red"_s};
        run(state->selectClient(row0));
        QCOMPARE(state->entityName(), u"Silva Detalhe"_s);
        QCOMPARE(state->card().alias, u"Silvas"_s);
        QCOMPARE(state->card().phone, u"210000000"_s);
        QCOMPARE(state->country(), u"ES"_s);
        QCOMPARE(state->color(), u"Red"_s);
        QCOMPARE(state->section(), VendorSection::criarEntidade);
        QCOMPARE(state->noticeText(), std::optional(u"Pode alterar os dados do cliente."_s));
        QCOMPARE(state->addresses().size(), 2);
        QCOMPARE(state->addressCode(), std::optional(u"1"_s));
    }

    void aStateFoundByItsDescriptionLoadsItsCities() {
        auto state = openedState();
        VendorEntity row0{.code = u"1"_s, .name = u"Silva"_s};
        world().entities[1].fields.append({u"Estado_Descricao"_s, u"LISBOA"_s});
        world().entities[1].fields.append({u"Municipio_Descricao"_s, u"Lisboa"_s});
        run(state->selectClient(row0));
        QCOMPARE(state->stateCode(), u"11"_s);
        QCOMPARE(state->cityCode(), u"1106"_s);
        QCOMPARE(requestsOn(u"Mob:ReadCity"_s).last().element(u"State"), u"11"_s);
    }

    void aLaterSelectionWins() {
        auto state = openedState();
        m_office->server().enqueue(
            tableRows(u"Mob"_s, {row({{u"Entidade"_s, u"1"_s}, {u"Nome"_s, u"Silva"_s}})})
                .after(400ms),
            u"Mob:ReadEntity"_s);
        world().entities.append({u"5"_s, u"Costa"_s, u"123456789"_s});
        world().addresses.append({u"5"_s, u"9"_s, u"Rua da Costa"_s});
        QCoro::Task<> slow = state->selectClient({.code = u"1"_s, .name = u"Silva"_s});
        run(state->selectClient({.code = u"5"_s, .name = u"Costa"_s}));
        QCoro::waitFor(std::move(slow));
        QCOMPARE(state->entityCode(), u"5"_s);
        QCOMPARE(state->entityName(), u"Costa"_s);
        QCOMPARE(state->addresses(), (QList<VendorAddress>{{u"9"_s, u"Rua da Costa"_s}}));
    }

    void registrationsBelongToTheirCustomer() {
        auto state = openedState();
        state->editCard([](VendorCard& card) { card.stateRegistration = u"IE-1"_s; });
        run(state->selectClient({.code = u"1"_s, .name = u"Silva"_s}));
        QCOMPARE(state->card().stateRegistration, QString());
        world().entities[1].fields.append({u"Inscricao_Municipal"_s, u"IM-9"_s});
        run(state->selectClient({.code = u"1"_s, .name = u"Silva"_s}));
        QCOMPARE(state->card().municipalRegistration, u"IM-9"_s);
    }

    void lookupLists() {
        QStringList rows;
        for (int i = 0; i < 300; ++i) {
            rows.append(i % 30 == 0 ? row({{u"Descricao"_s, u"sem código"_s}})
                                    : row({{u"Actividade"_s, u"A%1"_s.arg(i, 3, 10, QChar(u'0'))},
                                           {u"Descricao"_s, u"Atividade"_s}}));
        }
        const EntitySearchRows parsed =
            backOfficeRows(u"<NewDataSet>"_s + rows.join(QString()) + u"</NewDataSet>"_s);
        const QList<VendorLookup> items =
            VendorReply::lookups(parsed, {u"Actividade"_s}, {u"Descricao"_s});
        QCOMPARE(items.size(), 250);
        QCOMPARE(items.first().code, u"A001"_s);

        const QList<VendorLookup> sorted = VendorLookups::sortedByCode(
            {{u"10"_s, u"Dez"_s}, {u"A1"_s, u"A"_s}, {u"02"_s, u"Dois"_s}});
        QCOMPARE(sorted.at(0).code, u"02"_s);
        QCOMPARE(sorted.at(2).code, u"A1"_s);
        const QList<VendorLookup> offered = VendorLookups::offered(
            {{u"PT"_s, u"Portugal"_s}, {u"PT"_s, u"Outro"_s}, {u"ES"_s, u"es"_s}});
        QCOMPARE(offered, (QList<VendorLookup>{{u"PT"_s, u"Portugal"_s}}));
        QCOMPARE(VendorLookups::withCurrent({{u"PT"_s, u"Portugal"_s}}, u"es"_s).first(),
                 (VendorLookup{u"ES"_s, u"ES"_s}));
    }

    void theCountryListIsCutUntilRefreshed() {
        world().countries.clear();
        for (int i = 0; i < 199; ++i) {
            world().countries.append({u"C%1"_s.arg(i), u"País %1"_s.arg(i)});
        }
        world().countries.append({u"PT"_s, u"Portugal"_s});
        auto state = openedState();
        QCOMPARE(state->countries(), (QList<VendorLookup>{{u"PT"_s, u"Portugal"_s}}));
        QSignalSpy notes(state.get(), &ScreenState::notification);
        run(state->refreshCountries());
        QCOMPARE(state->countries().size(), 200);
        QCOMPARE(notes.value(0).value(0).toString(), u"País: 200"_s);
        run(state->loadLookups());
        QCOMPARE(state->countries().size(), 200);
    }

    void aLateStatesReplyAfterACountryChangeIsDropped() {
        auto state = openedState();
        world().states.append({u"M"_s, u"Madrid"_s, u"ES"_s});
        m_office->server().enqueue(
            tableRows(u"Mob"_s, {row({{u"Estado"_s, u"11"_s}, {u"Descricao"_s, u"Lisboa"_s}})})
                .after(300ms),
            u"Mob:ReadState"_s);
        QCoro::Task<> late = state->loadStates();
        state->chooseCountry(u"ES"_s);
        QCoro::waitFor(std::move(late));
        POS_TRY_VERIFY(!state->loadingStates());
        QCOMPARE(state->states(), (QList<VendorLookup>{{u"M"_s, u"Madrid"_s}}));
    }

    void theTaxIdLine_data() {
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<ScriptedReply>("vies");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        const ScriptedReply registered = ScriptedReply::text(
            ViesStandIn::answer(u"PT"_s, u"501234560"_s, true, u"SILVA LDA"_s, u"RUA"_s));
        QTest::newRow("checked") << u"501234560"_s << registered << u"NIF validado."_s << false;
        QTest::newRow("not registered")
            << u"501234560"_s
            << ScriptedReply::text(ViesStandIn::answer(u"PT"_s, u"501234560"_s, false))
            << u"VIES: Sem resultados."_s << false;
        QTest::newRow("service down")
            << u"501234560"_s << ScriptedReply::text(u"<html>503</html>"_s, 503)
            << u"VIES: Falha ao conectar com o servidor"_s << false;
        QTest::newRow("wrong check digit")
            << u"123456780"_s << registered << u"NIF inválido."_s << true;
        QTest::newRow("blank") << QString() << registered << QString() << false;
    }
    void theTaxIdLine() {
        QFETCH(QString, taxId);
        QFETCH(ScriptedReply, vies);
        QFETCH(QString, text);
        QFETCH(bool, error);
        auto state = openedState();
        state->newClient();
        QVERIFY(!state->taxIdMessage());
        m_vies->enqueue(vies.after(200ms));
        state->editTaxId(taxId);
        QCoro::Task<bool> checking = state->validateVat();
        if (!taxId.isEmpty() && !error) {
            QCOMPARE(state->taxIdMessage(),
                     std::optional(PosVendedorState::TaxIdMessage{u"A validar o NIF…"_s}));
        }
        QCoro::waitFor(std::move(checking));
        QCOMPARE(state->taxIdMessage(),
                 text.isEmpty() ? std::nullopt
                                : std::optional(PosVendedorState::TaxIdMessage{text, error}));
        QVERIFY(PosVendedorState::taxIdMessages().contains(text) || text.isEmpty());
        // An edit takes the line away with the check it spoke of.
        state->editTaxId(taxId + u'1');
        QVERIFY(!state->taxIdMessage());
    }

    void aWrongCheckDigitBlocksSaveUntilAnEdit() {
        auto state = openedState();
        state->newClient();
        state->editCard([](VendorCard& card) { card.name = u"Ana"_s; });
        state->editTaxId(u"123456780"_s);
        run(state->saveClient());
        QCOMPARE(state->taxIdResult()->status, EntityTaxIdStatus::invalid);
        QVERIFY(!state->canSave());
        QCOMPARE(requestsOn(u"Mob:SaveEntity"_s).size(), 0);
        state->editTaxId(u"1234567801"_s);
        QVERIFY(state->canSave());
    }

    void aCheckedNumberFillsOnlyBlankFields() {
        m_vies->registerNumber(u"PT"_s, u"501234560"_s, u"SILVA LDA"_s, u"RUA AUGUSTA 10"_s);
        auto state = openedState();
        state->newClient();
        state->editCard([](VendorCard& card) { card.name = u"Silva"_s; });
        state->editTaxId(u"501234560"_s);
        QVERIFY(QCoro::waitFor(state->validateVat()));
        QCOMPARE(state->taxIdResult()->status, EntityTaxIdStatus::checked);
        QCOMPARE(state->card().name, u"Silva"_s);
        QCOMPARE(state->card().address, u"RUA AUGUSTA 10"_s);
    }

    void aCountryChangeDuringACheckDropsItsResult() {
        m_vies->enqueue(
            ScriptedReply::text(ViesStandIn::answer(u"PT"_s, u"501234560"_s, true)).after(300ms));
        auto state = openedState();
        state->newClient();
        state->editTaxId(u"501234560"_s);
        QCoro::Task<bool> first = state->validateVat();
        state->chooseCountry(u"US"_s);
        QVERIFY(!QCoro::waitFor(std::move(first)));
        POS_TRY_VERIFY(!state->taxIdChecking());
        QCOMPARE(state->taxIdResult()->status, EntityTaxIdStatus::unchecked);
    }

    void anUnavailableServiceLetsTheSaveGoOn() {
        m_vies->enqueue(ScriptedReply::text(u"<html>503</html>"_s, 503));
        auto state = openedState();
        state->newClient();
        state->editCard([](VendorCard& card) { card.name = u"Ana"_s; });
        state->editTaxId(u"501234560"_s);
        run(state->saveClient());
        QCOMPARE(state->taxIdResult()->status, EntityTaxIdStatus::unavailable);
        QCOMPARE(requestsOn(u"Mob:SaveEntity"_s).size(), 1);
    }

    void aNewCustomerSavedGetsItsCodeAndAddress() {
        auto state = openedState();
        state->newClient();
        state->editCard([](VendorCard& card) {
            card.name = u"Nova Loja"_s;
            card.address = u"Rua Nova"_s;
            card.number = u"3"_s;
            card.locality = u"Porto"_s;
            card.stateRegistration = u"IE"_s;
        });
        run(state->saveClient());
        const RecordedRequest sent = requestsOn(u"Mob:SaveEntity"_s).first();
        QCOMPARE(sent.query, u"0"_s);
        QCOMPARE(sent.element(u"Entity"), u"0"_s);
        QCOMPARE(sent.element(u"Inscricao_Estadual"), u"IE"_s);
        QCOMPARE(state->entityCode(), u"3"_s);
        QCOMPARE(state->entityName(), u"Nova Loja"_s);
        QCOMPARE(state->addresses(), (QList<VendorAddress>{{u"1"_s, u"Rua Nova, 3, Porto"_s}}));
        QCOMPARE(state->addressCode(), std::optional(u"1"_s));
        QCOMPARE(state->noticeText(), std::optional(u"Cliente gravado."_s));
        QVERIFY(!state->isSaving());
    }

    // A new customer with a tax number, the save's answer lost: the register
    // is asked for the number, and the customer it holds opens as saved.
    void aNewCustomerWhoseAnswerIsLostIsLookedUpByItsNif_data() {
        QTest::addColumn<LostReply>("lost");
        for (const auto& [name, lost] : lostReplies()) {
            QTest::newRow(name) << lost;
        }
    }
    void aNewCustomerWhoseAnswerIsLostIsLookedUpByItsNif() {
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = openedState();
        state->newClient();
        state->editCard([](VendorCard& card) { card.name = u"Nova Loja"_s; });
        state->editTaxId(u"123456789"_s);
        const QString route = u"Mob:SaveEntity"_s;
        loseNextReply(m_office->server(), lost, route);
        runLosing(m_office->server(), lost, route, clock, [&] { return state->saveClient(); });
        const bool acted = actedBeforeLosing(lost);
        QCOMPARE(world().executions.entitiesCreated, acted ? 1 : 0);
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).value(0).query, u"123456789"_s);
        QCOMPARE(state->entityCode(), acted ? u"3"_s : u"0"_s);
        QCOMPARE(
            state->noticeText(),
            std::optional(acted ? u"Cliente gravado."_s : u"Não foi possível gravar o cliente."_s));
        QVERIFY(!state->isSaving());

        // Saved again: the customer it is now, or once more the same creation.
        run(state->saveClient());
        QCOMPARE(world().executions.entitiesCreated, 1);
        QCOMPARE(state->entityCode(), u"3"_s);
        QCOMPARE(state->noticeText(), std::optional(u"Cliente gravado."_s));
        const QList<RecordedRequest> saves = requestsOn(route);
        QCOMPARE(saves.last().query, acted ? u"3"_s : u"0"_s);
        if (!acted) {
            QCOMPARE(saves.last().comId, saves.first().comId);
        }
        int withNif = 0;
        for (const BackOfficeWorld::Entity& entity : world().entities) {
            withNif += entity.vatNumber == u"123456789" ? 1 : 0;
        }
        QCOMPARE(withNif, 1);
    }

    // The register cannot be asked either: nobody can tell, and the repeat
    // asks it before it creates anything.
    void aLookupThatCannotTellLeavesTheOutcomeOpen() {
        auto state = openedState();
        state->newClient();
        state->editCard([](VendorCard& card) { card.name = u"Nova Loja"_s; });
        state->editTaxId(u"123456789"_s);
        m_office->server().enqueueAfterActing(ScriptedReply::closeConnection(),
                                              u"Mob:SaveEntity"_s);
        m_office->server().enqueue(ScriptedReply::fault(u"Tempo esgotado"_s), u"Mob:ReadEntity"_s);
        run(state->saveClient());
        QCOMPARE(state->noticeText(), std::optional(PosChangeUncertainException::kText));
        QCOMPARE(state->entityCode(), u"0"_s);

        run(state->saveClient());
        QCOMPARE(requestsOn(u"Mob:SaveEntity"_s).size(), 1);
        QCOMPARE(world().executions.entitiesCreated, 1);
        QCOMPARE(state->entityCode(), u"3"_s);
        QCOMPARE(state->entityName(), u"Nova Loja"_s);
        QCOMPARE(state->noticeText(), std::optional(u"Cliente gravado."_s));
    }

    // Without a tax number no read can tell: the repeat goes as the lost one.
    void aNewCustomerWithoutNifIsRepeatedAsTheLostSave_data() {
        QTest::addColumn<LostReply>("lost");
        for (const auto& [name, lost] : lostReplies()) {
            QTest::newRow(name) << lost;
        }
    }
    void aNewCustomerWithoutNifIsRepeatedAsTheLostSave() {
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = openedState();
        state->newClient();
        state->editCard([](VendorCard& card) { card.name = u"Sem NIF"_s; });
        const QString route = u"Mob:SaveEntity"_s;
        loseNextReply(m_office->server(), lost, route);
        runLosing(m_office->server(), lost, route, clock, [&] { return state->saveClient(); });
        QCOMPARE(state->noticeText(), std::optional(PosChangeUncertainException::kText));
        QCOMPARE(state->entityCode(), u"0"_s);
        QVERIFY(requestsOn(u"Mob:ReadEntity"_s).isEmpty());

        run(state->saveClient());
        QCOMPARE(world().executions.entitiesCreated, 1);
        QCOMPARE(state->entityCode(), u"3"_s);
        QCOMPARE(state->noticeText(), std::optional(u"Cliente gravado."_s));
        const QList<RecordedRequest> saves = requestsOn(route);
        QCOMPARE(saves.size(), 2);
        QCOMPARE(saves.at(1).comId, saves.at(0).comId);
    }

    void failedSaves_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("notice");
        const QString failed = u"Não foi possível gravar o cliente."_s;
        QTest::newRow("exception")
            << u"Ana"_s
            << ScriptedReply::result(u"Mob"_s, u"<r><Entidade>4</Entidade><m>Exception</m></r>"_s)
            << failed;
        // A gateway's page tells nothing of what the server behind it did.
        QTest::newRow("502 page") << u"Ana"_s
                                  << ScriptedReply::bytes(
                                         "<html><body><h1>502 Bad Gateway</h1></body></html>",
                                         "text/html", 502)
                                  << PosChangeUncertainException::kText;
        QTest::newRow("fault") << u"Ana"_s << ScriptedReply::fault(u"Recusado"_s) << failed;
        QTest::newRow("blank name")
            << u"   "_s << ScriptedReply::text(QString()) << u"Informe o nome do cliente."_s;
    }
    void failedSaves() {
        QFETCH(QString, name);
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, notice);
        auto state = openedState();
        state->newClient();
        m_office->server().enqueue(reply, u"Mob:SaveEntity"_s);
        state->editCard([&](VendorCard& card) { card.name = name; });
        run(state->saveClient());
        QCOMPARE(state->noticeText(), std::optional(notice));
        QCOMPARE(state->entityCode(), u"0"_s);
        QVERIFY(!state->isSaving());
    }

    void whereASaveShowsItsOutcome_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<PosVendedorState::SaveOutcomePlace>("place");
        QTest::addColumn<QString>("notice");
        using Place = PosVendedorState::SaveOutcomePlace;
        const ScriptedReply saved =
            ScriptedReply::result(u"Mob"_s, u"<r><Entidade>7</Entidade></r>"_s);
        QTest::newRow("saved") << u"Ana"_s << QString() << saved << Place::notice
                               << u"Cliente gravado."_s;
        QTest::newRow("refused") << u"Ana"_s << QString() << ScriptedReply::fault(u"Recusado"_s)
                                 << Place::notice << u"Não foi possível gravar o cliente."_s;
        QTest::newRow("blank name")
            << u" "_s << QString() << saved << Place::notice << u"Informe o nome do cliente."_s;
        QTest::newRow("wrong check digit")
            << u"Ana"_s << u"123456780"_s << saved << Place::taxId << QString();
    }
    void whereASaveShowsItsOutcome() {
        QFETCH(QString, name);
        QFETCH(QString, taxId);
        QFETCH(ScriptedReply, reply);
        QFETCH(PosVendedorState::SaveOutcomePlace, place);
        QFETCH(QString, notice);
        auto state = openedState();
        state->newClient();
        state->editCard([&](VendorCard& card) { card.name = name; });
        state->editTaxId(taxId);
        m_office->server().enqueue(reply, u"Mob:SaveEntity"_s);
        QSignalSpy shown(state.get(), &PosVendedorState::saveOutcomeShown);
        run(state->saveClient());
        QVERIFY(!shown.isEmpty());
        for (const QList<QVariant>& emitted : shown) {
            QCOMPARE(emitted.first().value<PosVendedorState::SaveOutcomePlace>(), place);
        }
        // The last word is the one left in sight.
        QCOMPARE(state->noticeText(),
                 notice.isEmpty() ? std::optional(u"Nova entidade."_s) : std::optional(notice));
    }

    void aCodeOnlyInCarriedTextIsNotTaken() {
        auto state = openedState();
        state->newClient();
        m_office->server().enqueue(
            ScriptedReply::result(u"Mob"_s, u"<r><Entidade>12</Entidade></r>"_s),
            u"Mob:SaveEntity"_s);
        state->editCard([](VendorCard& card) { card.name = u"Ana"_s; });
        run(state->saveClient());
        QCOMPARE(state->entityCode(), u"0"_s);
        QCOMPARE(state->noticeText(), std::optional(u"Cliente gravado."_s));
    }

    void saveTwiceSendsOnce() {
        auto state = openedState();
        state->newClient();
        state->editCard([](VendorCard& card) { card.name = u"Ana"_s; });
        QCoro::Task<> first = state->saveClient();
        run(state->saveClient());
        QCoro::waitFor(std::move(first));
        QCOMPARE(requestsOn(u"Mob:SaveEntity"_s).size(), 1);
    }

    void aCustomerStartedDuringASaveStaysBlank() {
        auto state = openedState();
        state->newClient();
        state->editCard([](VendorCard& card) { card.name = u"Primeira"_s; });
        QCoro::Task<> saving = state->saveClient();
        POS_TRY_VERIFY(state->isSaving());
        state->newClient();
        QCoro::waitFor(std::move(saving));
        QCOMPARE(state->entityCode(), u"0"_s);
        QCOMPARE(state->entityName(), QString());
        QVERIFY(state->addresses().isEmpty());
        QVERIFY(!state->isSaving());
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 0);
    }

    void replyCheck() {
        QVERIFY(PosReplyCheck::acceptsWrite(
            u"<soap:Envelope xmlns:soap=\"s\"><soap:Body><r/></soap:Body></soap:Envelope>"_s));
        QVERIFY(!PosReplyCheck::acceptsWrite(u"<html><body>502</body></html>"_s));
        QVERIFY(!PosReplyCheck::acceptsWrite(u"not xml"_s));
        const QString carried =
            u"<soap:Envelope xmlns:soap=\"s\"><soap:Body><r>"_s +
            u"<Fault><faultstring>Sem stock</faultstring></Fault>"_s.toHtmlEscaped() +
            u"</r></soap:Body></soap:Envelope>"_s;
        QVERIFY(!PosReplyCheck::acceptsWrite(carried));
        QCOMPARE(PosReplyCheck::check(carried)->text, u"Sem stock"_s);
    }
};

QTEST_GUILESS_MAIN(TstPosVendedorState)
#include "tst_pos_vendedor_state.moc"
