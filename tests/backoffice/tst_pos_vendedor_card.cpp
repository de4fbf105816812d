// The customer card against the test back office over TLS and the VIES
// stand-in: the check of the tax number and the save, also when its answer
// is lost.
#include "salesperson_state_test.h"

#include "client/pos_change_uncertain_exception.h"
#include "client/pos_reply_check.h"
#include "client/pos_vat_number_held_exception.h"
#include "support/backstop.h"
#include "support/lost_reply.h"
#include "support/manual_clock.h"
#include "support/task_outcome.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Lets the type travel in a QVariant, as a column of a test table and through QFETCH. The outcome
// place declared next also comes back that way from the signal spy.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(SalespersonCustomerCardState::SaveOutcomePlace)

namespace {

// Follows the usual notice when an unconfirmed save is sent again, whether or not the lost one had
// been carried out.
const QString kRepeated = u" Era a repetição de um pedido por confirmar."_s;

}  // namespace

class TstPosVendedorCard : public SalespersonStateTest {
    Q_OBJECT

  private slots:
    // A world that did not start fails here, and the test function is then not run.
    void init() { QVERIFY(startWorld()); }
    void cleanup() { stopWorld(); }

    void theTaxIdLine_data() {
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<ScriptedReply>("vies");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        // Every row carries a VIES reply because the test enqueues one without looking at the row.
        const ScriptedReply registered = ScriptedReply::text(
            ViesStandIn::answer(u"PT"_s, u"501234560"_s, true, u"SILVA LDA"_s, u"RUA"_s));
        QTest::newRow("checked") << u"501234560"_s << registered << u"NIF validado."_s << false;
        QTest::newRow("not registered")
            << u"501234560"_s
            << ScriptedReply::text(ViesStandIn::answer(u"PT"_s, u"501234560"_s, false))
            << u"VIES: Sem resultados."_s << false;
        // An unreachable service is not the salesperson's mistake, so the line is shown without
        // the error mark; only the wrong check digit sets it.
        QTest::newRow("service down")
            << u"501234560"_s << ScriptedReply::text(u"<html>503</html>"_s, 503)
            << u"VIES: Falha ao conectar com o servidor"_s << false;
        // The first eight digits weighted 9 down to 2 give 9+16+21+24+25+24+21+16 = 156. That
        // leaves 2 when divided by 11, so the ninth digit must be 11-2 = 9, not 0.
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
        QVERIFY(!state->card().taxId().message());
        // The delay keeps the check open long enough for the "A validar" line to be seen below.
        m_vies->enqueue(vies.after(200ms));
        state->card().taxId().edit(taxId);
        // The task runs up to its first wait as soon as it is called, so the line can be checked
        // before the task is awaited.
        QCoro::Task<bool> checking = state->card().taxId().validate();
        if (!taxId.isEmpty() && !error) {
            QCOMPARE(state->card().taxId().message(),
                     std::optional(SalespersonTaxIdCheck::Message{u"A validar o NIF…"_s}));
        }
        POS_AWAIT(std::move(checking));
        QCOMPARE(state->card().taxId().message(),
                 text.isEmpty() ? std::nullopt
                                : std::optional(SalespersonTaxIdCheck::Message{text, error}));
        // Every text the line shows must also be in messages(), so a new text has to be added
        // there too.
        QVERIFY(SalespersonTaxIdCheck::messages().contains(text) || text.isEmpty());
        // An edit takes the line away with the check it spoke of.
        state->card().taxId().edit(taxId + u'1');
        QVERIFY(!state->card().taxId().message());
    }

    void aWrongCheckDigitBlocksSaveUntilAnEdit() {
        auto state = openedState();
        state->newClient();
        state->card().edit([](SalespersonCard& card) { card.name = u"Ana"_s; });
        state->card().taxId().edit(u"123456780"_s);
        // validate() is not called here: saveClient() checks the number itself, finds it invalid
        // and stops before any request goes out.
        run(state->card().saveClient());
        QCOMPARE(state->card().taxId().result()->status, EntityTaxIdStatus::invalid);
        QVERIFY(!state->card().canSave());
        QCOMPARE(requestsOn(u"Mob:SaveEntity"_s).size(), 0);
        // Ten digits make no valid NIF either. Saving is possible again because the verdict
        // belonged to the old text, not because the new one is right.
        state->card().taxId().edit(u"1234567801"_s);
        QVERIFY(state->card().canSave());
    }

    // The register's name is SILVA LDA, but the typed "Silva" stays; only the address, still
    // blank, is filled in.
    void aCheckedNumberFillsOnlyBlankFields() {
        m_vies->registerNumber(u"PT"_s, u"501234560"_s, u"SILVA LDA"_s, u"RUA AUGUSTA 10"_s);
        auto state = openedState();
        state->newClient();
        state->card().edit([](SalespersonCard& card) { card.name = u"Silva"_s; });
        state->card().taxId().edit(u"501234560"_s);
        QVERIFY(POS_AWAIT(state->card().taxId().validate()));
        QCOMPARE(state->card().taxId().result()->status, EntityTaxIdStatus::checked);
        QCOMPARE(state->card().fields().name, u"Silva"_s);
        QCOMPARE(state->card().fields().address, u"RUA AUGUSTA 10"_s);
    }

    void aCountryChangeDuringACheckDropsItsResult() {
        // Held back for 300 ms so that the country changes while the check is still waiting for
        // its answer.
        m_vies->enqueue(
            ScriptedReply::text(ViesStandIn::answer(u"PT"_s, u"501234560"_s, true)).after(300ms));
        auto state = openedState();
        state->newClient();
        state->card().taxId().edit(u"501234560"_s);
        QCoro::Task<bool> first = state->card().taxId().validate();
        state->lookups().chooseCountry(u"US"_s);
        // validate() gives false for a check that was overtaken, and the valid answer that was on
        // its way does not mark the number as checked.
        QVERIFY(!POS_AWAIT(std::move(first)));
        // Waits for any check still under way, so that the status read next is the settled one.
        POS_TRY_VERIFY(!state->card().taxId().checking());
        QCOMPARE(state->card().taxId().result()->status, EntityTaxIdStatus::unchecked);
    }

    void anUnavailableServiceLetsTheSaveGoOn() {
        m_vies->enqueue(ScriptedReply::text(u"<html>503</html>"_s, 503));
        auto state = openedState();
        state->newClient();
        state->card().edit([](SalespersonCard& card) { card.name = u"Ana"_s; });
        state->card().taxId().edit(u"501234560"_s);
        run(state->card().saveClient());
        // Unlike an invalid number, an unavailable check does not hold the save back: exactly one
        // SaveEntity goes out.
        QCOMPARE(state->card().taxId().result()->status, EntityTaxIdStatus::unavailable);
        QCOMPARE(requestsOn(u"Mob:SaveEntity"_s).size(), 1);
    }

    void aNewCustomerSavedGetsItsCodeAndAddress() {
        auto state = openedState();
        state->newClient();
        state->card().edit([](SalespersonCard& card) {
            card.name = u"Nova Loja"_s;
            card.address = u"Rua Nova"_s;
            card.number = u"3"_s;
            card.locality = u"Porto"_s;
            card.stateRegistration = u"IE"_s;
        });
        run(state->card().saveClient());
        const RecordedRequest sent = requestsOn(u"Mob:SaveEntity"_s).first();
        // Code 0 stands for a customer not yet created, both in the query and in the Entity
        // element. The real code, 3, is known only after the save.
        QCOMPARE(sent.query, u"0"_s);
        QCOMPARE(sent.element(u"Entity"), u"0"_s);
        QCOMPARE(sent.element(u"Inscricao_Estadual"), u"IE"_s);
        QCOMPARE(state->entityCode(), u"3"_s);
        QCOMPARE(state->entityName(), u"Nova Loja"_s);
        // The saved address gets code 1 and one line made of street, number and locality joined by
        // commas.
        QCOMPARE(state->addresses(),
                 (QList<SalespersonAddress>{{u"1"_s, u"Rua Nova, 3, Porto"_s}}));
        QCOMPARE(state->addressCode(), std::optional(u"1"_s));
        QCOMPARE(state->noticeText(), std::optional(u"Cliente gravado."_s));
        QVERIFY(!state->isSaving());
    }

    // A new customer with a tax number, the save's answer lost: the register
    // is asked for the number, and the customer it holds opens as saved.
    void aNewCustomerWhoseAnswerIsLostIsLookedUpByItsNif_data() { addLostReplyRows(); }
    void aNewCustomerWhoseAnswerIsLostIsLookedUpByItsNif() {
        QFETCH(LostReply, lost);
        // Declared before the state and so destroyed after it: the state does not outlive the
        // clock it runs on.
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = openedState();
        state->newClient();
        state->card().edit([](SalespersonCard& card) { card.name = u"Nova Loja"_s; });
        state->card().taxId().edit(u"123456789"_s);
        const QString route = u"Mob:SaveEntity"_s;
        // The loss is tied to the save's route, so the ReadEntity that follows still gets its
        // answer.
        loseNextReply(m_office->server(), lost, route);
        runLosing(m_office->server(), lost, route, clock,
                  [&] { return state->card().saveClient(); });
        // True when the server did the work before the answer was lost. The lookup then finds the
        // customer; otherwise it finds none and the save counts as failed.
        const bool acted = actedBeforeLosing(lost);
        QCOMPARE(world().executions.entitiesCreated, acted ? 1 : 0);
        // value(0) gives an empty request when none was sent, so a missing lookup fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).value(0).query, u"123456789"_s);
        QCOMPARE(state->entityCode(), acted ? u"3"_s : u"0"_s);
        QCOMPARE(
            state->noticeText(),
            std::optional(acted ? u"Cliente gravado."_s : u"Não foi possível gravar o cliente."_s));
        QVERIFY(!state->isSaving());

        // Saved again: the customer it is now, or once more the same creation.
        run(state->card().saveClient());
        // When the lost save had acted, this second one changes customer 3 and the count stays at
        // 1. When it had not, the count goes from 0 to 1 here.
        QCOMPARE(world().executions.entitiesCreated, 1);
        QCOMPARE(state->entityCode(), u"3"_s);
        QCOMPARE(state->noticeText(),
                 std::optional(acted ? u"Cliente gravado."_s : u"Cliente gravado."_s + kRepeated));
        const QList<RecordedRequest> saves = requestsOn(route);
        QCOMPARE(saves.last().query, acted ? u"3"_s : u"0"_s);
        if (!acted) {
            // Sending the same comId again marks this as the lost request repeated, not a second
            // customer.
            QCOMPARE(saves.last().comId, saves.first().comId);
        }
        // entitiesCreated counts what was carried out; this counts what the register holds, so a
        // duplicate made in another way would show too.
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
        state->card().edit([](SalespersonCard& card) { card.name = u"Nova Loja"_s; });
        state->card().taxId().edit(u"123456789"_s);
        // The server creates the customer and then drops the connection, and the fault on the next
        // line stops the lookup from finding that out.
        m_office->server().enqueueAfterActing(ScriptedReply::closeConnection(),
                                              u"Mob:SaveEntity"_s);
        m_office->server().enqueue(ScriptedReply::fault(u"Tempo esgotado"_s), u"Mob:ReadEntity"_s);
        run(state->card().saveClient());
        QCOMPARE(state->noticeText(), std::optional(PosChangeUncertainException::kText));
        QCOMPARE(state->entityCode(), u"0"_s);

        run(state->card().saveClient());
        // Still one: the second call asks the register first, finds the customer by its number and
        // opens it without sending a save.
        QCOMPARE(requestsOn(u"Mob:SaveEntity"_s).size(), 1);
        QCOMPARE(world().executions.entitiesCreated, 1);
        QCOMPARE(state->entityCode(), u"3"_s);
        QCOMPARE(state->entityName(), u"Nova Loja"_s);
        QCOMPARE(state->noticeText(), std::optional(u"Cliente gravado."_s));
    }

    // Without a tax number no read can tell: the repeat goes as the lost one.
    void aNewCustomerWithoutNifIsRepeatedAsTheLostSave_data() { addLostReplyRows(); }
    void aNewCustomerWithoutNifIsRepeatedAsTheLostSave() {
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = openedState();
        state->newClient();
        state->card().edit([](SalespersonCard& card) { card.name = u"Sem NIF"_s; });
        const QString route = u"Mob:SaveEntity"_s;
        loseNextReply(m_office->server(), lost, route);
        runLosing(m_office->server(), lost, route, clock,
                  [&] { return state->card().saveClient(); });
        QCOMPARE(state->noticeText(), std::optional(PosChangeUncertainException::kText));
        QCOMPARE(state->entityCode(), u"0"_s);
        // With no number there is nothing to look the customer up by, so the outcome stays
        // uncertain for every kind of loss.
        QVERIFY(requestsOn(u"Mob:ReadEntity"_s).isEmpty());

        run(state->card().saveClient());
        QCOMPARE(world().executions.entitiesCreated, 1);
        QCOMPARE(state->entityCode(), u"3"_s);
        // Here the repeat note appears even when the lost save had acted, since the same request
        // is sent again in both cases.
        QCOMPARE(state->noticeText(), std::optional(u"Cliente gravado."_s + kRepeated));
        const QList<RecordedRequest> saves = requestsOn(route);
        QCOMPARE(saves.size(), 2);
        QCOMPARE(saves.at(1).comId, saves.at(0).comId);
    }

    // A new customer typed with the NIF of one the register holds, the
    // save's answer lost: the one held is taken for it only when it carries
    // what was sent. Nothing of another opens or changes; saving again is
    // the repeat, which makes the new customer once.
    void anotherCustomersNifIsNotTakenForTheLostOne_data() {
        QTest::addColumn<LostReply>("lost");
        QTest::addColumn<QString>("heldName");
        QTest::addColumn<QString>("heldPhone");
        for (const auto& [name, lost] : lostReplies()) {
            // The card under test has the name Nova Loja and the phone 219999999. This row differs
            // from it only in the name and the next only in the phone, so each shows that one
            // difference is enough to refuse the match.
            QTest::addRow("another name, %s", name) << lost << u"Costa"_s << u"219999999"_s;
            QTest::addRow("the same name, another phone, %s", name)
                << lost << u"Nova Loja"_s << u"210000000"_s;
        }
    }
    void anotherCustomersNifIsNotTakenForTheLostOne() {
        QFETCH(LostReply, lost);
        QFETCH(QString, heldName);
        QFETCH(QString, heldPhone);
        ManualClock clock;
        const ScopedClock installed(clock);
        // Put straight into the register, not saved through the card, so entitiesCreated still
        // starts at 0. Its code 1002 is why the new customer becomes 1003.
        world().entities.append({u"1002"_s,
                                 heldName,
                                 u"503504564"_s,
                                 u"C"_s,
                                 {{u"Telefone"_s, heldPhone}, {u"Morada1"_s, u"Rua Velha, 2"_s}}});
        // A copy taken before the save, to compare the held customer with at the end.
        const BackOfficeWorld::Entity before = world().entities.last();
        auto state = openedState();
        state->newClient();
        state->card().edit([](SalespersonCard& card) {
            card.name = u"Nova Loja"_s;
            card.phone = u"219999999"_s;
        });
        state->card().taxId().edit(u"503504564"_s);
        const QString route = u"Mob:SaveEntity"_s;
        loseNextReply(m_office->server(), lost, route);
        runLosing(m_office->server(), lost, route, clock,
                  [&] { return state->card().saveClient(); });
        const bool acted = actedBeforeLosing(lost);
        QVERIFY(!state->isSaving());
        // Two customers now share the number, and the lookup has to pick the one whose name and
        // phone are those sent.
        if (acted) {
            // Its own is held beside the other: that one opens as saved.
            QCOMPARE(state->entityCode(), u"1003"_s);
            QCOMPARE(state->noticeText(), std::optional(u"Cliente gravado."_s));
        } else {
            // Only the other customer holds the number. The notice says so, and the card keeps the
            // typed data and code 0, so it can be saved again as it stands.
            QCOMPARE(state->noticeText(), std::optional(PosVatNumberHeldException::kText));
            QCOMPARE(state->entityCode(), u"0"_s);
            QCOMPARE(state->card().fields().name, u"Nova Loja"_s);
            QCOMPARE(state->card().taxId().text(), u"503504564"_s);

            // The salesperson saves it again: the repeat, which makes it once.
            run(state->card().saveClient());
            QCOMPARE(state->entityCode(), u"1003"_s);
            QCOMPARE(state->noticeText(), std::optional(u"Cliente gravado."_s + kRepeated));
            const QList<RecordedRequest> saves = requestsOn(route);
            QCOMPARE(saves.size(), 2);
            QCOMPARE(saves.at(1).comId, saves.at(0).comId);
        }
        QCOMPARE(world().executions.entitiesCreated, 1);
        // The customer held is as it was, and no save named it.
        QCOMPARE(world().entities.at(world().entities.size() - 2).name, before.name);
        QCOMPARE(world().entities.at(world().entities.size() - 2).fields, before.fields);
        for (const RecordedRequest& save : requestsOn(route)) {
            // A query of 1002 would mean that the held customer had been overwritten.
            QCOMPARE(save.query, u"0"_s);
        }
    }

    // A new customer whose save and NIF read were both lost, and the
    // salesperson signs in again or the application starts anew: the new
    // card says what is unconfirmed, and the same customer saved again is
    // the repeat, made once.
    void aLostNewCustomerIsMadeOnceAfterASignInOrARestart_data() {
        QTest::addColumn<LostReply>("lost");
        QTest::addColumn<bool>("restarted");
        for (const auto& [name, lost] : lostReplies()) {
            QTest::addRow("signed in again, %s", name) << lost << false;
            QTest::addRow("restarted, %s", name) << lost << true;
        }
    }
    void aLostNewCustomerIsMadeOnceAfterASignInOrARestart() {
        QFETCH(LostReply, lost);
        QFETCH(bool, restarted);
        ManualClock clock;
        const ScopedClock installed(clock);
        // Fills the card in the same way before and after the new sign-in, since the repeat is
        // meant for the same customer. It takes the state as a parameter because the first one is
        // destroyed in between.
        const auto type = [](PosVendedorScreenState& state) {
            state.card().edit([](SalespersonCard& card) {
                card.name = u"Nova Loja"_s;
                card.email = u"nova@loja.example.com"_s;
            });
            state.card().taxId().edit(u"123456789"_s);
        };
        auto state = openedState();
        state->newClient();
        type(*state);
        const QString route = u"Mob:SaveEntity"_s;
        loseNextReply(m_office->server(), lost, route);
        // The lookup loses its answer too; otherwise the first save would be settled at once and
        // leave nothing unconfirmed.
        m_office->server().enqueue(ScriptedReply::closeConnection(), u"Mob:ReadEntity"_s);
        runLosing(m_office->server(), lost, route, clock,
                  [&] { return state->card().saveClient(); });
        QCOMPARE(state->noticeText(), std::optional(PosChangeUncertainException::kText));
        // The old state goes first, so what the next one knows of the lost save cannot come from
        // its memory.
        state.reset();
        if (restarted) {
            restart();
        }

        state = makeState(signedInAgain());
        run(state->lookups().loadLookups());
        state->newClient();
        // The notice may arrive after newClient() has returned, so it is waited for. The hour can
        // be written out because the manual clock sets the time.
        POS_TRY_COMPARE(state->noticeText(),
                        std::optional(u"Por confirmar desde as 09:05: Nova Loja. "
                                      "Repeti-lo não o faz duas vezes."_s));
        type(*state);
        run(state->card().saveClient());
        // The repeat is recognised across the sign-in or restart, with the comId of the lost save,
        // and entitiesCreated stays at 1 even if that one had acted.
        QCOMPARE(state->noticeText(), std::optional(u"Cliente gravado."_s + kRepeated));
        QCOMPARE(state->entityCode(), u"3"_s);
        QCOMPARE(world().executions.entitiesCreated, 1);
        const QList<RecordedRequest> saves = requestsOn(route);
        QCOMPARE(saves.size(), 2);
        QCOMPARE(saves.at(1).comId, saves.at(0).comId);
        int withNif = 0;
        for (const BackOfficeWorld::Entity& entity : world().entities) {
            withNif += entity.vatNumber == u"123456789" ? 1 : 0;
        }
        QCOMPARE(withNif, 1);
    }

    void failedSaves_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("notice");
        const QString failed = u"Não foi possível gravar o cliente."_s;
        // The answer names code 4 but also carries "Exception", and the exception wins: the save
        // failed and the code stays 0.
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
        // A fault is the server's own refusal, so the failure is certain and the notice says so,
        // unlike the gateway page above.
        QTest::newRow("fault") << u"Ana"_s << ScriptedReply::fault(u"Recusado"_s) << failed;
        // A name of blanks only counts as no name.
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
        state->card().edit([&](SalespersonCard& card) { card.name = name; });
        run(state->card().saveClient());
        QCOMPARE(state->noticeText(), std::optional(notice));
        // Holds for every row: no failed or uncertain save may give the card a code.
        QCOMPARE(state->entityCode(), u"0"_s);
        QVERIFY(!state->isSaving());
    }

    void whereASaveShowsItsOutcome_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<SalespersonCustomerCardState::SaveOutcomePlace>("place");
        QTest::addColumn<QString>("notice");
        using Place = SalespersonCustomerCardState::SaveOutcomePlace;
        const ScriptedReply saved =
            ScriptedReply::result(u"Mob"_s, u"<r><Entidade>7</Entidade></r>"_s);
        QTest::newRow("saved") << u"Ana"_s << QString() << saved << Place::notice
                               << u"Cliente gravado."_s;
        QTest::newRow("refused") << u"Ana"_s << QString() << ScriptedReply::fault(u"Recusado"_s)
                                 << Place::notice << u"Não foi possível gravar o cliente."_s;
        QTest::newRow("blank name")
            << u" "_s << QString() << saved << Place::notice << u"Informe o nome do cliente."_s;
        // The outcome shows at the tax number, not as a notice, so the notice column is empty.
        QTest::newRow("wrong check digit")
            << u"Ana"_s << u"123456780"_s << saved << Place::taxId << QString();
    }
    void whereASaveShowsItsOutcome() {
        QFETCH(QString, name);
        QFETCH(QString, taxId);
        QFETCH(ScriptedReply, reply);
        QFETCH(SalespersonCustomerCardState::SaveOutcomePlace, place);
        QFETCH(QString, notice);
        auto state = openedState();
        state->newClient();
        state->card().edit([&](SalespersonCard& card) { card.name = name; });
        state->card().taxId().edit(taxId);
        m_office->server().enqueue(reply, u"Mob:SaveEntity"_s);
        // Set up just before the save, so that only what the save itself emits is counted.
        QSignalSpy shown(&state->card(), &SalespersonCustomerCardState::saveOutcomeShown);
        run(state->card().saveClient());
        QVERIFY(!shown.isEmpty());
        // A save may report its outcome more than once, but each time in the same place.
        for (const QList<QVariant>& emitted : shown) {
            QCOMPARE(emitted.first().value<SalespersonCustomerCardState::SaveOutcomePlace>(),
                     place);
        }
        // The last word is the one left in sight.
        QCOMPARE(state->noticeText(),
                 notice.isEmpty() ? std::optional(u"Nova entidade."_s) : std::optional(notice));
    }

    void aCodeOnlyInCarriedTextIsNotTaken() {
        auto state = openedState();
        state->newClient();
        // An exception in such a result makes the save fail, as in failedSaves(), but a code in it
        // is not taken: the notice says saved while the card stays at 0.
        m_office->server().enqueue(
            ScriptedReply::result(u"Mob"_s, u"<r><Entidade>12</Entidade></r>"_s),
            u"Mob:SaveEntity"_s);
        state->card().edit([](SalespersonCard& card) { card.name = u"Ana"_s; });
        run(state->card().saveClient());
        QCOMPARE(state->entityCode(), u"0"_s);
        QCOMPARE(state->noticeText(), std::optional(u"Cliente gravado."_s));
    }

    void saveTwiceSendsOnce() {
        auto state = openedState();
        state->newClient();
        state->card().edit([](SalespersonCard& card) { card.name = u"Ana"_s; });
        // Started but not awaited, so the second save runs into one still under way and must end
        // without sending anything.
        QCoro::Task<> first = state->card().saveClient();
        run(state->card().saveClient());
        POS_AWAIT(std::move(first));
        QCOMPARE(requestsOn(u"Mob:SaveEntity"_s).size(), 1);
    }

    void aCustomerStartedDuringASaveStaysBlank() {
        auto state = openedState();
        state->newClient();
        state->card().edit([](SalespersonCard& card) { card.name = u"Primeira"_s; });
        QCoro::Task<> saving = state->card().saveClient();
        // Makes sure the save is under way before the card is cleared; the answer then arrives for
        // a customer no longer on screen.
        POS_TRY_VERIFY(state->isSaving());
        state->newClient();
        POS_AWAIT(std::move(saving));
        // The late answer must not put its code, name or address on the blank card, yet it still
        // has to end the saving state.
        QCOMPARE(state->entityCode(), u"0"_s);
        QCOMPARE(state->entityName(), QString());
        QVERIFY(state->addresses().isEmpty());
        QVERIFY(!state->isSaving());
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 0);
    }

    // Tests the reply rules alone, without a save: a SOAP envelope with a plain result is
    // accepted, while a web page and text that is not XML are not.
    void replyCheck() {
        QVERIFY(PosReplyCheck::acceptsWrite(
            u"<soap:Envelope xmlns:soap=\"s\"><soap:Body><r/></soap:Body></soap:Envelope>"_s));
        QVERIFY(!PosReplyCheck::acceptsWrite(u"<html><body>502</body></html>"_s));
        QVERIFY(!PosReplyCheck::acceptsWrite(u"not xml"_s));
        // Escaping turns the fault into plain text inside the result element. A check that looked
        // only for a Fault element would miss it, so the carried text has to be read as well.
        const QString carried =
            u"<soap:Envelope xmlns:soap=\"s\"><soap:Body><r>"_s +
            u"<Fault><faultstring>Sem stock</faultstring></Fault>"_s.toHtmlEscaped() +
            u"</r></soap:Body></soap:Envelope>"_s;
        QVERIFY(!PosReplyCheck::acceptsWrite(carried));
        QCOMPARE(PosReplyCheck::check(carried)->text, u"Sem stock"_s);
    }
};

// The guiless main is enough because these tests drive the states directly and build no widget.
QTEST_GUILESS_MAIN(TstPosVendedorCard)
#include "tst_pos_vendedor_card.moc"
