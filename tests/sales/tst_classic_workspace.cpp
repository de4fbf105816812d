// The selling workspace against the test back office over HTTPS: its start
// per terminal kind, the serial queue of line changes, the command typed or
// submitted, and the router of the screen's actions with the views it opens.
#include "classic_workspace_fixture.h"
#include "client/shared_functions.h"
#include "sales/classic_article_search_dialog.h"
#include "sales/classic_keypad.h"
#include "sales/classic_pos_screen.h"
#include "sales/classic_terminal_selector_screen.h"
#include "sales/classic_vat_dialog.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/named_page.h"
#include "support/page_snapshot.h"
#include "support/reply_forms.h"
#include "support/task_outcome.h"
#include "ui/record_list_view.h"
#include "ui/routes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reads the flags once and does not wait, so callers poll it. An empty list counts as done,
// because all_of holds for no elements.
bool allDone(const QList<std::shared_ptr<RunningTask<void>>>& tasks) {
    return std::all_of(tasks.cbegin(), tasks.cend(),
                       [](const std::shared_ptr<RunningTask<void>>& task) { return task->done; });
}

}  // namespace

// Qt Test runs the private slots as tests, once per row where a slot with the same name and the
// suffix _data exists. One object serves them all, so init() must reset the members kept here.
// Most tests follow one pattern: script the server's replies, open a terminal kind, tap or act,
// wait until idle, then compare the recorded requests, the server's world and the workspace state.
class TstClassicWorkspace : public ClassicWorkspaceFixture {
    Q_OBJECT

    // The answers the server held as each line change arrived: a change sent
    // while an earlier one still waits for its answer arrives beside it.
    QList<int> m_heldAtChange;

    // Each line change as "command reference quantity", in arrival order.
    QStringList changes() const {
        // Built from the recorded requests on each call, so a test that clears the requests also
        // empties this list. It reads the Insert route and leaves out what goes through
        // Mob:POS.Entry.
        QStringList out;
        for (const RecordedRequest& request : requestsOf(u"Mob:POS.Insert"_s)) {
            // The parts are joined untrimmed and an empty one leaves its spaces in place: "Elim.
            // tudo" has no reference and quantity 0, which gives "R  0" with two spaces.
            out.append(request.element(u"Command") + u' ' + request.element(u"Reference") + u' ' +
                       request.element(u"Quantity"));
        }
        return out;
    }

    // Goes straight to the state instead of clicking an article, but hands over the real keypad,
    // so a quantity, price or discount pressed before the tap is used. The position is the text of
    // the command box; the default is an empty one.
    void tap(const ClassicArticle& article, const QString& position = {}) {
        state()._insert(article, keypad(), position);
    }
    // Taps the dialog's button of that text.
    void answer(const QString& text) {
        // A failed check here returns from this helper alone. The test that called it runs on, so
        // later failures in the same test can be mere consequences of this one.
        POS_TRY_VERIFY(m_navigator->currentDialog() != nullptr);
        for (auto* button : m_navigator->currentDialog()->findChildren<QPushButton*>()) {
            // The whole text must match and the first match wins. A title that equals a button's
            // text does no harm, as the search is limited to push buttons.
            if (button->text() == text) {
                button->click();
                // The click may close the dialog and take its buttons with it, so the list is not
                // walked any further.
                return;
            }
        }
        QFAIL(qPrintable(u"no button "_s + text));
    }
    // With no dialog, or one without a title label, the result is an empty string instead of a
    // failure. That lets a test poll it until the expected title comes up.
    QString dialogTitle() const {
        NavigatorDialog* dialog = m_navigator->currentDialog();
        auto* title = dialog ? dialog->findChild<QLabel*>(u"dialogTitle"_s) : nullptr;
        return title ? title->text() : QString();
    }

  private slots:
    // Qt Test calls this before each test and each data row. It hides the fixture's own init(), so
    // that one has to be called by name or there would be no server and no navigator to work with.
    void init() {
        ClassicWorkspaceFixture::init();
        // A failed check inside the fixture's init() returns from that function alone. Without
        // this test the lines below would go on with a setup that was left half done.
        if (QTest::currentTestFailed()) {
            return;
        }
        // The counts of the test before would otherwise stand in front of this one's, since the
        // same object runs every test.
        m_heldAtChange.clear();
        // The signal is sent while a request is being recorded, before that request is itself
        // held. A change that is about to be held therefore counts 0, and a number above 0 means
        // another answer was still outstanding when it arrived.
        connect(&server(), &TestBackOfficeServer::requestRecorded, this, [this](int index) {
            if (server().requests().at(index).route() == u"Mob:POS.Insert") {
                m_heldAtChange.append(server().heldCount());
            }
        });
        // The three places the workspace can lead to are plain pages known by their object name,
        // which is what the tests compare to see where the navigator went.
        m_navigator->registerRoute(Routes::login, [] { return namedPage(u"login"_s); });
        m_navigator->registerRoute(Routes::config, [] { return namedPage(u"config"_s); });
        m_navigator->registerRoute(Routes::barcodeScanner, [] { return namedPage(u"scanner"_s); });
    }

    // --- start ------------------------------------------------------------

    void startsPerKind_data() {
        // The columns must be declared before the rows, and with the types QFETCH asks for.
        // Declaring the texts as QString lets Qt Test convert the plain literals in the rows.
        QTest::addColumn<PosTerminal>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("selector");
        QTest::newRow("mesaZero") << PosTerminal::mesaZero << "Posição"
                                  << "00"
                                  << "1.0" << false;
        // Both restaurant kinds begin like mesaZero, with position "00" and version "1.0". What
        // sets them apart is the last column: they open the table selector first.
        QTest::newRow("restaurante") << PosTerminal::restaurante << "Posição"
                                     << "00"
                                     << "1.0" << true;
        QTest::newRow("restaurante2") << PosTerminal::restaurante2 << "Posição"
                                      << "00"
                                      << "1.0" << true;
        // The two command kinds begin without a command, shown by the code "-1", and send their
        // line changes as version "2.0".
        QTest::newRow("balcao") << PosTerminal::balcao << "Comanda"
                                << "-1"
                                << "2.0" << false;
        QTest::newRow("varejo") << PosTerminal::varejo << "Comanda"
                                << "-1"
                                << "2.0" << false;
    }
    void startsPerKind() {
        QFETCH(PosTerminal, kind);
        QFETCH(QString, label);
        QFETCH(QString, code);
        QFETCH(QString, version);
        QFETCH(bool, selector);
        open(kind);
        QCOMPARE(state().positionLabel(), label);
        QCOMPARE(state().positionCode(), code);
        QCOMPARE(state().insertVersion(), version);
        QCOMPARE(state().documentType(), u"FS"_s);
        QCOMPARE(state().error(), std::nullopt);
        QVERIFY(!state().categories().isEmpty());
        // The first family is the one selected at start, so the articles on show must belong to
        // it.
        QCOMPARE(state().articles().first().categoryId, state().categories().first().id);
        // Ticket reads: the selector's read of the open tables asks for every row.
        QList<RecordedRequest> reads = requestsOf(u"Mob:POS.Get"_s);
        // With the selector's reads dropped, what remains is reads of a single ticket. That lets
        // the restaurant kinds be checked for having read no ticket of their own.
        reads.removeIf([](const RecordedRequest& read) { return read.query == u"%"; });
        if (kind == PosTerminal::mesaZero) {
            // Table 0 is read at once.
            QCOMPARE(state()._activeMesa(), u"0"_s);
            QVERIFY(!reads.isEmpty());
            // Table 0 is read with version "0.1"; a typed command uses "0.3", as
            // commandsAreTheDigitsAsTyped checks.
            QCOMPARE(reads.first().version, u"0.1"_s);
        }
        if (selector) {
            // The this-> is needed: the fetched bool of the same name hides the fixture's
            // selector() in this function.
            POS_TRY_VERIFY(this->selector() != nullptr);
            // Leaving the selector without a choice leaves no table.
            QVERIFY(m_navigator->pop());
            // The navigator hands the workspace its empty answer from the event loop.
            runQueuedEvents();
            QCOMPARE(state()._activeMesa(), QString());
            QCOMPARE(m_navigator->currentPage(), m_workspace.data());
        } else {
            QCOMPARE(m_navigator->currentPage(), m_workspace.data());
        }
        // The list was copied before the selector was left, so this speaks of the start alone and
        // not of reads that leaving it might cause.
        if (kind != PosTerminal::mesaZero) {
            QVERIFY(reads.isEmpty());
        }
    }

    // The catalogue read at start holds every family's articles: a tap shows
    // its own at once, asks the server nothing, and the last tap is the one
    // shown.
    void categoryTapsShowTheirArticlesAtOnce() {
        open(PosTerminal::mesaZero);
        // The start has to be over before the requests are cleared. A late read of the start would
        // otherwise be counted against the taps.
        waitIdle();
        QVERIFY(state().categories().size() >= 2);
        server().clearRequests();
        const QString second = state().categories().at(1).id;
        // Both taps come without a turn of the event loop between them, so the second one meets
        // whatever the first left unfinished.
        state()._category(state().categories().first().id);
        state()._category(second);
        QVERIFY(!state().articles().isEmpty());
        for (const ClassicArticle& article : state().articles()) {
            QCOMPARE(article.categoryId, second);
        }
        QVERIFY(server().requests().isEmpty());
        // The state is compared at once above, while the screen is polled, because it takes over
        // new inputs at a later turn of the event loop.
        POS_TRY_COMPARE(m_workspace->screen()->state().inputs().articles, state().articles());
    }

    // Two ways to lack the document type: the configuration cannot be read at all, or it is read
    // and the field is empty. Each has its own message.
    void startFailuresShowOnTheErrorLine_data() {
        QTest::addColumn<bool>("noConfig");
        QTest::addColumn<QString>("error");
        QTest::newRow("no POS.Config reply")
            << true << "Bad state: Não foi possível ler Empresa.Tipo_Documento.";
        QTest::newRow("no document type")
            << false << "Bad state: Empresa.Tipo_Documento não está configurado.";
    }
    void startFailuresShowOnTheErrorLine() {
        QFETCH(bool, noConfig);
        QFETCH(QString, error);
        if (noConfig) {
            // A reply of blanks stands for a configuration with no content. It has to be queued
            // before open(), because the configuration is read during the start.
            server().enqueue(ScriptedReply::text(u"   "_s), u"Mob:POS.Config"_s);
        } else {
            world().documentType.clear();
        }
        open(PosTerminal::restaurante);
        // The error is already set when open() returns. The screen is polled after it, as it
        // follows the state with a delay.
        QCOMPARE(state().error(), std::optional<QString>(error));
        POS_TRY_COMPARE(m_workspace->screen()->state().inputs().error,
                        std::optional<QString>(error));
        // The selector opens all the same.
        POS_TRY_VERIFY(selector() != nullptr);
    }

    // --- line changes -----------------------------------------------------

    void queueSendsInTapOrderOneAtATime() {
        open(PosTerminal::mesaZero);
        // With the first answer held back, the later taps have to wait in the queue, which makes
        // their order and number visible.
        server().holdNext(u"Mob:POS.Insert"_s);
        tap(kCafe);
        // This arms the removal for one tap: kTosta goes out as "E", and kAgua after it is an "I"
        // again.
        act(u"Eliminar"_s);
        tap(kTosta);  // not on the ticket: the server refuses it
        tap(kAgua);
        // Checked before any event runs. The count covers the change about to be sent as well as
        // the two behind it.
        QCOMPARE(state().pendingCount(), 3);
        POS_TRY_COMPARE(server().heldCount(), 1);
        QCOMPARE(changes(), QStringList{u"I CAFE 1"_s});
        server().releaseHeld();
        waitIdle();
        // The refused removal in the middle does not stop the queue: the Água behind it is still
        // sent.
        QCOMPARE(changes(), (QStringList{u"I CAFE 1"_s, u"E TOSTA 1"_s, u"I AGUA 1"_s}));
        // Each went out once the one before had its answer.
        QCOMPARE(m_heldAtChange, (QList<int>{0, 0, 0}));
        // The error belongs to the refused Tosta and is still there after the Água went through,
        // so a later success in the queue does not wipe an earlier failure.
        QCOMPARE(state().error(),
                 std::optional<QString>(u"Bad state: O Soap_Mob devolveu um erro."_s));
        QCOMPARE(descriptions(state().lines()), (QStringList{u"Café"_s, u"Água 50cl"_s}));
        // The total of Café and Água, 0.80 and 1.00. The refused Tosta neither adds nor takes away
        // anything.
        QCOMPARE(state().total(), std::optional<double>(1.8));
        QCOMPARE(state().nextCommand(), u"I"_s);
    }

    void quantitiesAndPrices_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("sentQuantity");
        QTest::addColumn<QString>("sentPrice");
        QTest::addColumn<QString>("sentDiscount");
        // The first three columns are what is pressed on the keypad, the last three what must
        // arrive at the server. Fields left empty are sent as quantity 1, price 0 and discount 0.
        QTest::newRow("empty is 1") << ""
                                    << ""
                                    << ""
                                    << "1"
                                    << "0"
                                    << "0";
        // The typed price 5,5 arrives as 5.50, with a point and two decimals. The discount of the
        // next row gets the point too but keeps its digits: 2,5 becomes 2.5.
        QTest::newRow("price with a comma") << "2"
                                            << "5,5"
                                            << ""
                                            << "2"
                                            << "5.50"
                                            << "0";
        QTest::newRow("discount with a comma goes with a point") << ""
                                                                 << ""
                                                                 << "2,5"
                                                                 << "1"
                                                                 << "0"
                                                                 << "2.5";
        // Empty sent columns mean that no request may leave at all. The test takes an empty
        // sentQuantity as the sign for that.
        QTest::newRow("a decimal quantity is refused") << "1,5"
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "";
        QTest::newRow("zero is refused") << "0"
                                         << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "";
    }
    void quantitiesAndPrices() {
        QFETCH(QString, quantity);
        QFETCH(QString, value);
        QFETCH(QString, discount);
        QFETCH(QString, sentQuantity);
        QFETCH(QString, sentPrice);
        QFETCH(QString, sentDiscount);
        open(PosTerminal::mesaZero);
        // The quantity is pressed before any field is selected, so this also relies on the keypad
        // starting in the quantity field.
        for (const QChar key : quantity) {
            keypad().press(key);
        }
        keypad().select(ClassicField::value);
        for (const QChar key : value) {
            keypad().press(key);
        }
        keypad().select(ClassicField::discount);
        for (const QChar key : discount) {
            keypad().press(key);
        }
        tap(kCafe);
        waitIdle();
        const QList<RecordedRequest> sent = requestsOf(u"Mob:POS.Insert"_s);
        // A refused quantity is stopped in the workspace: there is no request to look at, just the
        // error and the keypad.
        if (sentQuantity.isEmpty()) {
            QVERIFY(sent.isEmpty());
            QCOMPARE(state().error(),
                     std::optional<QString>(u"Bad state: O contrato SOAP atual aceita quantidades "
                                            u"inteiras positivas."_s));
            // What was typed stays in the field after a refusal, so the user can correct it. After
            // a successful send the fields are emptied, as the end of this test checks.
            QCOMPARE(keypad().value(ClassicField::quantity), quantity);
            return;
        }
        QCOMPARE(sent.size(), 1);
        // The elements are compared trimmed, so blanks around a number in the envelope do not
        // matter.
        QCOMPARE(sent.first().element(u"Quantity").trimmed(), sentQuantity);
        QCOMPARE(sent.first().element(u"Price").trimmed(), sentPrice);
        QCOMPARE(sent.first().element(u"Discount").trimmed(), sentDiscount);
        // Emptied fields keep the price or discount of one article from being applied to the next
        // tap.
        QCOMPARE(keypad().value(ClassicField::quantity), QString());
        QCOMPARE(keypad().value(ClassicField::value), QString());
        QCOMPARE(keypad().value(ClassicField::discount), QString());
    }

    // A change whose answer is refused or lost, after or before the server
    // carried it out: the ticket is read back in the change's turn of the
    // queue, so the screen shows what the server has, with the error.
    void aFailedChangeReadsTheTicketBack_data() {
        // The first column names how the answer fails, the second whether the server had carried
        // out the change by then. Both cases expect the same error, since the workspace cannot
        // tell them apart from the lost answer.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("acted");
        QTest::addColumn<QString>("error");
        const QString lost =
            u"Bad state: Sem confirmação do Soap_Mob. Atualize o talão antes de "
            u"repetir."_s;
        // Here the line is on the server although the change counts as failed. Without the read
        // back the screen would miss a line that will be charged.
        QTest::newRow("dropped after the server added it") << u"dropped"_s << true << lost;
        QTest::newRow("silent after the server added it, up to the limit")
            << u"silent"_s << true << lost;
        QTest::newRow("dropped before the server acted") << u"dropped"_s << false << lost;
        QTest::newRow("refused") << u"fault"_s << false
                                 << u"Bad state: O Soap_Mob devolveu um erro."_s;
        // A fault past elements nested deeper than the reader goes: the
        // answer cannot be read to its end and says why.
        QTest::newRow("refused after nesting too deep to read")
            << u"deep"_s << false
            << u"FormatException: XML demasiado aninhado: mais de 256 níveis."_s;
    }
    void aFailedChangeReadsTheTicketBack() {
        QFETCH(QString, failure);
        QFETCH(bool, acted);
        QFETCH(QString, error);
        // The clock is installed before the workspace opens and stays until the test ends, so the
        // long wait of the silent rows passes by advancing it and not in real time.
        ManualClock clock;
        const ScopedClock installed(clock);
        // One line from another terminal is there from the start. The ticket read back then holds
        // one line if the change was not carried out and two if it was, and is not empty in either
        // case.
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s, kAguaSold);
        open(PosTerminal::mesaZero);
        // The row name "dropped" has no branch of its own and takes the last one. For "deep" the
        // fault comes after 300 nested levels, beyond the 256 the reader accepts, so the fault
        // itself is not reached.
        const ScriptedReply reply =
            failure == u"silent"  ? ScriptedReply::silence()
            : failure == u"fault" ? ScriptedReply::fault(u"Artigo bloqueado."_s)
            : failure == u"deep"
                ? ScriptedReply::text(
                      soapBody(nestedDeep(QString(), 300) + soapFault(u"Artigo bloqueado."_s)), 500)
                : ScriptedReply::closeConnection();
        // One call lets the server add the line and then replaces its answer; the other puts the
        // reply in place of the server's work, so the line is not added.
        if (acted) {
            server().enqueueAfterActing(reply, u"Mob:POS.Insert"_s);
        } else {
            server().enqueue(reply, u"Mob:POS.Insert"_s);
        }
        // Set after open(), whose own read of table 0 would otherwise be the one held.
        server().holdNext(u"Mob:POS.Get"_s);
        tap(kCafe);
        if (failure == u"silent") {
            // The clock may move only once the request is on its way. A request sent after the
            // jump would begin its wait at the new time and not run out.
            POS_TRY_COMPARE(requestsOf(u"Mob:POS.Insert"_s).size(), 1);
            clock.advance(SoapPostOptions::kDefaultTimeout);
        }
        // The read is the change's own: the queue holds it until the read is done.
        POS_TRY_COMPARE(server().heldCount(), 1);
        // The change has already failed here, yet it still counts as pending because its read is
        // not answered.
        QCOMPARE(state().pendingCount(), 1);
        server().releaseHeld();
        waitIdle();
        // A failed change is not sent again by itself. A repeat after a lost answer could add the
        // article twice.
        QCOMPARE(requestsOf(u"Mob:POS.Insert"_s).size(), 1);
        QCOMPARE(world().lines.size(), acted ? 2 : 1);
        const QStringList onServer =
            acted ? QStringList{u"Água 50cl"_s, u"Café"_s} : QStringList{u"Água 50cl"_s};
        QCOMPARE(descriptions(state().lines()), onServer);
        QCOMPARE(state().error(), std::optional<QString>(error));
    }

    // A change that met an expired session is not read back: the read would
    // only meet the expiry again. A refused change whose read fails too keeps
    // its own error on the screen, not the read's.
    void aChangeWhoseReadCannotHelpKeepsItsError_data() {
        // Both rows answer the change with a fault; its text decides what follows. "Sessão
        // expirada" leads to the message about the session and no read, another text to the
        // general error and one read.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("readDropped");
        QTest::addColumn<int>("reads");
        QTest::addColumn<QString>("error");
        QTest::newRow("the session expired")
            << u"Sessão expirada"_s << false << 0 << u"A sessão terminou. Volte a entrar."_s;
        QTest::newRow("refused, and the read dropped")
            << u"Artigo bloqueado."_s << true << 1 << u"Bad state: O Soap_Mob devolveu um erro."_s;
    }
    void aChangeWhoseReadCannotHelpKeepsItsError() {
        QFETCH(QString, fault);
        QFETCH(bool, readDropped);
        QFETCH(int, reads);
        QFETCH(QString, error);
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s, kAguaSold);
        open(PosTerminal::mesaZero);
        // The start has already read table 0 over the same route, so the reads after the change
        // are counted from here.
        const qsizetype before = requestsOf(u"Mob:POS.Get"_s).size();
        server().enqueue(ScriptedReply::fault(fault), u"Mob:POS.Insert"_s);
        if (readDropped) {
            // Queued after open(), so the dropped reply meets the read after the change and not
            // the one of the start.
            server().enqueue(ScriptedReply::closeConnection(), u"Mob:POS.Get"_s);
        }
        tap(kCafe);
        // The change's step, the read after it included, is over.
        waitIdle();
        QCOMPARE(requestsOf(u"Mob:POS.Insert"_s).size(), 1);
        QCOMPARE(requestsOf(u"Mob:POS.Get"_s).size() - before, reads);
        QCOMPARE(state().error(), std::optional<QString>(error));
        // With no read, or a failed one, the lines from the start stay on the screen. The refused
        // Café is not among them.
        QCOMPARE(descriptions(state().lines()), QStringList{u"Água 50cl"_s});
    }

    void commandsAreTheDigitsAsTyped() {
        // The open ticket belongs to 57, without zeros. It can be found only if the typed "0057"
        // is brought to the same form.
        BackOfficeActions::sellAsAnotherTerminal(world(), u"57"_s,
                                                 {.reference = u"AGUA"_s,
                                                  .description = u"Água 50cl"_s,
                                                  .quantity = u"1"_s,
                                                  .unitPrice = u"1.00"_s});
        open(PosTerminal::balcao);
        // After "C" the box is empty: no command.
        tap(kCafe, QString());
        QCOMPARE(state().error(),
                 std::optional<QString>(u"FormatException: Selecione a mesa ou comanda."_s));
        QVERIFY(requestsOf(u"Mob:POS.Insert"_s).isEmpty());
        // Typed with leading zeros, sent as 57, and its open ticket found.
        tap(kCafe, u"0057"_s);
        waitIdle();
        // The state keeps the text as typed, zeros included; the shorter form is used for the
        // request.
        QCOMPARE(state().tableText(), u"0057"_s);
        QCOMPARE(requestsOf(u"Mob:POS.Insert"_s).first().element(u"Table").trimmed(), u"57"_s);
        QCOMPARE(requestsOf(u"Mob:POS.Get"_s).first().version, u"0.3"_s);
        QCOMPARE(state().error(), std::nullopt);
        QVERIFY(!state().ticketNumber().isEmpty());
        // The Água was on the ticket before and the Café follows it, so the change went onto the
        // open ticket instead of starting another.
        QCOMPARE(descriptions(state().lines()), (QStringList{u"Água 50cl"_s, u"Café"_s}));
    }

    void theUntouchedCommandBoxIsCommand00() {
        open(PosTerminal::balcao);
        // The text is taken from the screen and not written out in the test, so what the box
        // really hands over is what gets sent.
        const QString box = m_workspace->screen()->state().position();
        QCOMPARE(box, u"00"_s);
        // "00" counts as a command, unlike the empty box of the test above, which is refused with
        // a message and sends nothing.
        tap(kCafe, box);
        waitIdle();
        QCOMPARE(state().tableText(), u"00"_s);
        QCOMPARE(requestsOf(u"Mob:POS.Insert"_s).size(), 1);
    }

    void queuedChangesOutliveTheWorkspace() {
        open(PosTerminal::mesaZero);
        server().holdNext(u"Mob:POS.Insert"_s);
        tap(kCafe);
        tap(kAgua);
        POS_TRY_COMPARE(server().heldCount(), 1);
        // The held first change is already recorded here, so the loop below looks at what is sent
        // from now on.
        const qsizetype before = server().requests().size();
        m_navigator->pushNamedAndRemoveAll(Routes::login);
        // The guarded pointer turns null when the workspace is destroyed. Releasing the answer
        // before that would let the queue go on with the workspace still there.
        POS_TRY_VERIFY(m_workspace.isNull());
        // The second change, held too, goes out only once the first one's step
        // is over, the read that would follow it included.
        server().holdNext(u"Mob:POS.Insert"_s);
        // Releasing one answer and holding the next change keeps the queue from running to its end
        // unseen.
        QVERIFY(server().releaseOne());
        POS_TRY_COMPARE(changes(), (QStringList{u"I CAFE 1"_s, u"I AGUA 1"_s}));
        POS_TRY_COMPARE(server().heldCount(), 1);
        // No ticket read follows a change once the workspace is gone.
        for (qsizetype i = before; i < server().requests().size(); ++i) {
            QCOMPARE(server().requests().at(i).route(), u"Mob:POS.Insert"_s);
        }
        // The second answer is still held, yet both lines exist: holding keeps back the answer,
        // not the server's work.
        QCOMPARE(world().lines.size(), 2);
        // The last answer is released and waited for before the test ends, so no request is left
        // open when the fixture is taken down.
        const int answered = server().answersSent();
        server().releaseHeld();
        POS_TRY_VERIFY(server().answersSent() > answered);
    }

    // --- "Elim. tudo" -----------------------------------------------------

    void eliminateAllWaitsForQueuedChanges() {
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s,
                                                 {.reference = u"CAFE"_s,
                                                  .description = u"Café"_s,
                                                  .quantity = u"1"_s,
                                                  .unitPrice = u"0.80"_s});
        open(PosTerminal::mesaZero);
        // The answer to the Água is held back, so the removal meets a queue that is not empty.
        server().holdNext(u"Mob:POS.Insert"_s);
        tap(kAgua);
        POS_TRY_COMPARE(server().heldCount(), 1);
        act(u"Elim. tudo"_s);
        POS_TRY_COMPARE(dialogTitle(), u"Eliminar todas as linhas?"_s);
        answer(u"Eliminar"_s);
        // The waiting notice uses the error line. It must be gone once the removal is done, which
        // the last checks cover.
        POS_TRY_COMPARE(state().error(),
                        std::optional<QString>(u"A terminar pedidos pendentes..."_s));
        QVERIFY(state().busy());
        // The removal has been confirmed but is not sent yet. Sent now, it could overtake the
        // Água, whose line would then survive it.
        QCOMPARE(changes(), QStringList{u"I AGUA 1"_s});
        server().releaseHeld();
        waitIdle();
        // The removal names no article and has quantity 0, hence the empty middle part of "R  0".
        QCOMPARE(changes(), (QStringList{u"I AGUA 1"_s, u"R  0"_s}));
        // "Elim. tudo" went out once the change before it had its answer.
        QCOMPARE(m_heldAtChange, (QList<int>{0, 0}));
        QCOMPARE(state().lines(), QList<ClassicTicketLine>());
        QCOMPARE(state().error(), std::nullopt);
        QVERIFY(world().lines.isEmpty());
    }

    // "Elim. tudo" whose answer is refused or lost, after or before the
    // server removed the lines: the ticket is read back and shows what the
    // server holds. Lines gone are the removal done; lines still there keep
    // the failure; a read that fails too leaves the outcome unknown. Then the
    // user's repeat, counted on the server.
    void eliminateAllReadsTheTicketBack_data() {
        // An empty error column means that the action ends without an error, even where its answer
        // was lost.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("acted");
        QTest::addColumn<bool>("readBack");
        QTest::addColumn<QString>("error");
        const QString lost =
            u"Bad state: Sem confirmação do Soap_Mob. Atualize o talão antes de repetir."_s;
        const QString unknown =
            u"Sem resposta do servidor: a alteração pode ter sido feita. Verifique antes de "
            u"repetir."_s;
        QTest::newRow("dropped after the server removed them")
            << u"dropped"_s << true << true << QString();
        QTest::newRow("silent after the server removed them, up to the limit")
            << u"silent"_s << true << true << QString();
        // The lines are still on the ticket after the read, so the removal did not happen and the
        // lost answer is reported.
        QTest::newRow("dropped before the server acted") << u"dropped"_s << false << true << lost;
        QTest::newRow("silent before the server acted, up to the limit")
            << u"silent"_s << false << true << lost;
        QTest::newRow("refused") << u"fault"_s << false << true
                                 << u"Bad state: O Soap_Mob devolveu um erro."_s;
        // Neither the removal nor the read brought an answer, so the message says the change may
        // have been made and asks for a check first.
        QTest::newRow("dropped after the server removed them, the read dropped")
            << u"dropped"_s << true << false << unknown;
    }
    void eliminateAllReadsTheTicketBack() {
        QFETCH(QString, failure);
        QFETCH(bool, acted);
        QFETCH(bool, readBack);
        QFETCH(QString, error);
        ManualClock clock;
        const ScopedClock installed(clock);
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s, kCafeSold);
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s, kAguaSold);
        open(PosTerminal::mesaZero);
        QCOMPARE(state().lines().size(), 2);
        // The removals the server carried out that took lines away.
        auto removals = std::make_shared<int>(0);
        // The present handler is fetched into the capture before the new one takes its place, so
        // the wrapper can call it. The counter is shared by pointer because the copy inside the
        // handler and the one in the test must see the same number.
        server().setHandler(u"Mob:POS.Insert"_s,
                            [insert = server().handler(u"Mob:POS.Insert"_s), removals](
                                const RecordedRequest& request, BackOfficeWorld& world) {
                                // The lines are counted before and after the real handler ran. A
                                // removal on an already empty ticket therefore does not count.
                                const qsizetype before = world.lines.size();
                                ScriptedReply reply = insert(request, world);
                                *removals += world.lines.size() < before ? 1 : 0;
                                return reply;
                            });
        const ScriptedReply reply = failure == u"silent" ? ScriptedReply::silence()
                                    : failure == u"fault"
                                        ? ScriptedReply::fault(u"Talão bloqueado."_s)
                                        : ScriptedReply::closeConnection();
        if (acted) {
            server().enqueueAfterActing(reply, u"Mob:POS.Insert"_s);
        } else {
            server().enqueue(reply, u"Mob:POS.Insert"_s);
        }
        // The dropped read is tied to the change before it, so it is the read back that fails.
        if (!readBack) {
            server().enqueueAfter(u"Mob:POS.Insert"_s, ScriptedReply::closeConnection(),
                                  u"Mob:POS.Get"_s);
        }
        act(u"Elim. tudo"_s);
        answer(u"Eliminar"_s);
        if (failure == u"silent") {
            POS_TRY_COMPARE(requestsOf(u"Mob:POS.Insert"_s).size(), 1);
            clock.advance(SoapPostOptions::kDefaultTimeout);
        }
        // Not being busy is not enough: that also holds before the action has begun. The recorded
        // request shows that it was started.
        POS_TRY_VERIFY(!state().busy() && !requestsOf(u"Mob:POS.Insert"_s).isEmpty());
        // The workspace does not send the removal again by itself after a lost answer; the second
        // one below comes from the user.
        QCOMPARE(requestsOf(u"Mob:POS.Insert"_s).size(), 1);
        QCOMPARE(*removals, acted ? 1 : 0);
        QCOMPARE(world().lines.size(), acted ? 0 : 2);
        // The screen shows the server's lines, or, unread, the ones it had.
        QCOMPARE(state().lines().size(), acted && readBack ? 0 : 2);
        QCOMPARE(state().error(), error.isEmpty() ? std::nullopt : std::optional<QString>(error));

        // The user's repeat: only where lines are still shown.
        act(u"Elim. tudo"_s);
        // With nothing left on the screen the action ends without a question, and no second
        // request is made.
        if (state().lines().isEmpty()) {
            QCOMPARE(m_navigator->dialogCount(), 0);
        } else {
            answer(u"Eliminar"_s);
            POS_TRY_COMPARE(requestsOf(u"Mob:POS.Insert"_s).size(), 2);
            waitSteps();
        }
        // Each row ends with a single effective removal. Where the first was carried out, a repeat
        // finds nothing to take away; where it was not, the repeat does the work.
        QCOMPARE(*removals, 1);
        QVERIFY(world().lines.isEmpty());
        QVERIFY(state().lines().isEmpty());
        QCOMPARE(state().error(), std::nullopt);
    }

    // On an entry-only terminal the entry's own answer is lost, on the send
    // and on its one repeat with the same identifier, after the server
    // emptied the entry: the entry is read back and shows it empty.
    void eliminateAllOnAnEntryReadsTheEntryBack() {
        // The entry 12 holds an Água before the terminal touches it, so the removal has to clear
        // more than the terminal's own line.
        world().entryLines.append({u"12"_s, 1, u"AGUA"_s, u"Água 50cl"_s, 1, u"1.00"_s, u"-1"_s});
        open(PosTerminal::varejo);
        tap(kCafe, u"12"_s);
        waitIdle();
        // The Água that was there and the Café just tapped. On this terminal the tap goes through
        // Mob:POS.Entry and not through Mob:POS.Insert.
        QCOMPARE(state().lines().size(), 2);
        // Two lost answers are needed: one for the removal and one for its repeat. With just one,
        // the repeat would be answered and no read would follow.
        server().enqueueAfterActing(ScriptedReply::closeConnection(), u"Mob:POS.Entry"_s);
        server().enqueueAfterActing(ScriptedReply::closeConnection(), u"Mob:POS.Entry"_s);
        act(u"Elim. tudo"_s);
        answer(u"Eliminar"_s);
        // The four are the tap, the removal, its repeat and the read back.
        POS_TRY_COMPARE(requestsOf(u"Mob:POS.Entry"_s).size(), 4);
        waitSteps();
        QStringList operations;
        for (const RecordedRequest& request : requestsOf(u"Mob:POS.Entry"_s)) {
            const QString operation = request.query.trimmed();
            operations.append(operation == u"Insert"
                                  ? operation + u' ' + request.element(u"Command")
                                  : operation);
        }
        QCOMPARE(operations, (QStringList{u"Insert I"_s, u"Insert R"_s, u"Insert R"_s, u"Read"_s}));
        // The repeat carried the lost one's identifier.
        const QList<RecordedRequest> entries = requestsOf(u"Mob:POS.Entry"_s);
        // Index 1 is the lost removal and index 2 its repeat. The same identifier marks them as
        // one request sent twice.
        QCOMPARE(entries[2].element(u"RequestId"), entries[1].element(u"RequestId"));
        QVERIFY(world().entryLines.isEmpty());
        QVERIFY(state().lines().isEmpty());
        // Both answers were lost, but the entry read back is empty. That counts as the removal
        // done, so no error remains.
        QCOMPARE(state().error(), std::nullopt);
    }

    void eliminateAllAsksOnlyWithLinesAndSendsNothingOnCancel() {
        open(PosTerminal::balcao);
        // Each action is followed to its end, and a change it queued to its answer.
        const auto noCommand = follow(u"Elim. tudo"_s);
        // Waits for either outcome, the action's end or a dialog. An unwanted dialog would keep
        // the action from ending, and the count below then names that failure instead of a
        // timeout.
        POS_TRY_VERIFY(noCommand->done || m_navigator->dialogCount() > 0);
        waitIdle();
        QCOMPARE(m_navigator->dialogCount(), 0);
        // Now there is a command, but without lines. This is the second case in which there is
        // nothing to ask about.
        run(state()._submitPosition(u"9"_s));
        waitIdle();
        const auto noLines = follow(u"Elim. tudo"_s);
        POS_TRY_VERIFY(noLines->done || m_navigator->dialogCount() > 0);
        waitIdle();
        QCOMPARE(m_navigator->dialogCount(), 0);
        tap(kCafe);
        waitIdle();
        const auto cancelled = follow(u"Elim. tudo"_s);
        // The question does come up now that a line exists; cancelling it must end the action
        // without a request.
        answer(u"Cancelar"_s);
        POS_TRY_VERIFY(cancelled->done);
        waitIdle();
        QCOMPARE(changes(), QStringList{u"I CAFE 1"_s});
    }

    // --- the router -------------------------------------------------------

    void busyIgnoresEveryLabel() {
        open(PosTerminal::mesaZero);
        server().holdNext(u"Mob:POS.Get"_s);
        // The read runs as a step of the workspace, which makes it busy for as long as the answer
        // is held.
        run(state()._run([this]() { return state()._ticket(); }));
        QVERIFY(state().busy());
        // The read must be held before it is released below: released early,
        // it would stay held until the transport gives up.
        POS_TRY_COMPARE(server().heldCount(), 1);
        // With a reference in the field, "Inserir" and "Eliminar" would have something to send if
        // they were not ignored.
        keypad().setReference(u"TOSTA"_s);
        QList<std::shared_ptr<RunningTask<void>>> actions;
        for (const QString& label :
             {u"Inserir"_s, u"Eliminar"_s, u"Inserir referência"_s, u"Elim. tudo"_s, u"Artigos"_s,
              u"Ler código de barras"_s, u"Copiar"_s, u"Outros"_s}) {
            actions.append(follow(label));
        }
        // The tax number has no label in the list, as it is opened from the customer box, so it is
        // started directly.
        actions.append(startTask(state()._editVat()));
        // Ignored actions end by themselves. One that got through would show as a dialog or as a
        // page on top of the workspace, and also ends the wait.
        POS_TRY_VERIFY(allDone(actions) || m_navigator->dialogCount() > 0 ||
                       m_navigator->depth() > 1);
        QCOMPARE(m_navigator->dialogCount(), 0);
        QCOMPARE(m_navigator->depth(), 1);
        QCOMPARE(state().nextCommand(), u"I"_s);
        server().releaseHeld();
        waitIdle();
        // Checked after the read is answered, so it also rules out that a tap was merely put off
        // until the workspace was free.
        QVERIFY(requestsOf(u"Mob:POS.Insert"_s).isEmpty());
    }

    void entryOnlyIgnoresCustomerAndDocumentActions() {
        open(PosTerminal::varejo);
        QList<std::shared_ptr<RunningTask<void>>> actions;
        for (const QString& label : {u"Copiar"_s, u"Entidades"_s, u"Quick"_s, u"Entrega"_s,
                                     u"Relatórios"_s, u"Histórico"_s}) {
            // Each action is started without waiting for the one before, so one that wrongly
            // opened a dialog does not keep the others from being tried.
            actions.append(follow(label));
        }
        actions.append(startTask(state()._editVat()));
        POS_TRY_VERIFY(allDone(actions) || m_navigator->dialogCount() > 0 ||
                       m_navigator->depth() > 1);
        waitIdle();
        QCOMPARE(m_navigator->dialogCount(), 0);
        QCOMPARE(m_navigator->depth(), 1);
    }

    void insertAndEliminateWithTheReference() {
        // The ticket needs a Café for the removal at the end to find.
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s,
                                                 {.reference = u"CAFE"_s,
                                                  .description = u"Café"_s,
                                                  .quantity = u"3"_s,
                                                  .unitPrice = u"0.80"_s});
        open(PosTerminal::mesaZero);
        // The 2 goes with the inserted Tosta and is used up by it, which is why the later removal
        // has quantity 1.
        keypad().press(u"2"_s);
        keypad().setReference(u"TOSTA"_s);
        act(u"Inserir"_s);
        waitIdle();
        QCOMPARE(keypad().value(ClassicField::reference), QString());
        // "Eliminar" without a reference arms the command for the next tap.
        act(u"Eliminar"_s);
        QCOMPARE(state().nextCommand(), u"E"_s);
        // The removal has just been armed and is not in the list: without a reference nothing is
        // sent.
        QCOMPARE(changes(), QStringList{u"I TOSTA 2"_s});
        tap(kCafe);
        // The armed command falls back to "I" with the tap itself, before the server has answered.
        QCOMPARE(state().nextCommand(), u"I"_s);
        waitIdle();
        QCOMPARE(changes(), (QStringList{u"I TOSTA 2"_s, u"E CAFE 1"_s}));
    }

    void barcodeLookup_data() {
        QTest::addColumn<int>("products");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("notice");
        // An empty notice means that no dialog may appear. For the single product the line change
        // is the result.
        QTest::newRow("one product") << 1 << false << QString();
        QTest::newRow("two products")
            << 2 << false << "Existe mais do que um artigo para este código de barras.";
        QTest::newRow("none") << 0 << false
                              << "Nenhum artigo encontrado para este código de barras.";
        // The product exists, but the lookup gets no answer. Nothing is inserted, and no notice
        // claims that the article is unknown.
        QTest::newRow("dropped reply") << 1 << true << QString();
    }
    void barcodeLookup() {
        QFETCH(int, products);
        QFETCH(bool, dropped);
        QFETCH(QString, notice);
        const QString code = u"5609999000001"_s;
        // The products share one barcode and differ in their reference, SUMO0 and SUMO1, so two of
        // them make the code ambiguous.
        for (int i = 0; i < products; ++i) {
            world().products.append({u"SUMO%1"_s.arg(i),
                                     u"Sumo %1"_s.arg(i),
                                     u"1.50"_s,
                                     u"Un"_s,
                                     u"Bebidas"_s,
                                     true,
                                     false,
                                     u"0"_s,
                                     u"23"_s,
                                     {},
                                     code});
        }
        if (dropped) {
            server().enqueue(ScriptedReply::closeConnection(), u"Mob:POS.ReadProduct"_s);
        }
        open(PosTerminal::mesaZero);
        const auto reading = follow(u"Ler código de barras"_s);
        POS_TRY_COMPARE(m_navigator->currentPage()->objectName(), u"scanner"_s);
        // Finishing the page with the code gives the waiting action its result, as a scan would.
        m_navigator->currentPage()->finish(code);
        // Over, or waiting on its notice; a change it queued has had its answer.
        POS_TRY_VERIFY(reading->done || m_navigator->dialogCount() > 0);
        waitIdle();
        if (!notice.isEmpty()) {
            POS_TRY_COMPARE(dialogTitle(), u"Código de barras"_s);
            QCOMPARE(m_navigator->currentDialog()->findChild<QLabel*>(u"dialogText"_s)->text(),
                     notice);
            answer(u"OK"_s);
        } else {
            QCOMPARE(m_navigator->dialogCount(), 0);
        }
        // A line is sent for exactly one match with an answer. An ambiguous code does not fall
        // back to the first product.
        QCOMPARE(changes(),
                 products == 1 && !dropped ? QStringList{u"I SUMO0 1"_s} : QStringList());
    }

    void articleSearchInsertsTheChosenArticle() {
        open(PosTerminal::mesaZero);
        act(u"Artigos"_s);
        POS_TRY_VERIFY(qobject_cast<ClassicArticleSearchDialog*>(m_navigator->currentDialog()));
        auto* dialog = qobject_cast<ClassicArticleSearchDialog*>(m_navigator->currentDialog());
        dialog->state().setQuery(u"Tosta"_s);
        POS_AWAIT(dialog->state().runSearch());
        RecordListView* list = dialog->results();
        // One row must be left before the click, so that row 0 is the Tosta that was searched for.
        POS_TRY_COMPARE(list->model()->rowCount(), 1);
        // The click goes to the viewport because visualRect() gives its coordinates there, and the
        // list itself takes no mouse events in that area.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        POS_TRY_COMPARE(changes(), QStringList{u"I TOSTA 1"_s});
        // The product's price is not sent.
        QCOMPARE(requestsOf(u"Mob:POS.Insert"_s).first().element(u"Price").trimmed(), u"0"_s);
    }

    void copyShowsTheDocumentAndSendsNothing() {
        open(PosTerminal::mesaZero);
        server().clearRequests();
        act(u"Copiar"_s);
        POS_TRY_VERIFY(m_navigator->currentDialog() != nullptr);
        const QList<QLineEdit*> fields = m_navigator->currentDialog()->findChildren<QLineEdit*>();
        QCOMPARE(fields.size(), 3);
        // The fields are filled by their order in the dialog. The lower-case ft comes back as FT
        // in the title, and the three parts are joined as "FT A/12".
        fields.at(0)->setText(u"ft"_s);
        fields.at(1)->setText(u"A"_s);
        fields.at(2)->setText(u"12"_s);
        answer(u"Copiar"_s);
        POS_TRY_COMPARE(dialogTitle(), u"Copiar FT A/12"_s);
        QVERIFY(m_navigator->currentDialog()
                    ->findChild<QLabel*>(u"dialogText"_s)
                    ->text()
                    .startsWith(u"A identificação do documento foi recolhida."_s));
        answer(u"OK"_s);
        // The requests were cleared before the action, so the empty list covers all of it, from
        // the first dialog to the closing OK.
        QVERIFY(server().requests().isEmpty());
    }

    void othersRefreshesOpensSettingsAndSignsOut() {
        open(PosTerminal::mesaZero);
        server().clearRequests();
        act(u"Outros"_s);
        answer(u"Atualizar talão"_s);
        // The list was cleared after the start, so any ticket read found here comes from the
        // refresh.
        POS_TRY_VERIFY(!requestsOf(u"Mob:POS.Get"_s).isEmpty());
        waitIdle();
        act(u"Outros"_s);
        answer(u"Configuração"_s);
        POS_TRY_COMPARE(m_navigator->currentPage()->objectName(), u"config"_s);
        // Back to the workspace, since the third round needs its "Outros" again.
        m_navigator->pop();
        act(u"Outros"_s);
        answer(u"Sair"_s);
        // Signing out must remove the workspace and not just cover it. The depth of 1 after it
        // shows that no page is left under the login.
        POS_TRY_VERIFY(m_workspace.isNull());
        QCOMPARE(m_navigator->depth(), 1);
        QCOMPARE(m_navigator->currentPage()->objectName(), u"login"_s);
    }

    void savingAnEmptyTaxNumber() {
        open(PosTerminal::balcao);
        // Without a command the number is kept and nothing is sent.
        run(state()._editVat());
        POS_TRY_VERIFY(qobject_cast<ClassicVatDialog*>(m_navigator->currentDialog()));
        auto* dialog = qobject_cast<ClassicVatDialog*>(m_navigator->currentDialog());
        QCOMPARE(dialog->field()->objectName(), u"customer-vat"_s);
        // Blanks are typed around the number on purpose: the state must keep it without them.
        QTest::keyClicks(dialog->field(), u" 501234567 "_s);
        // Return in the field saves like the button, so no "Gravar" is pressed in this half of the
        // test.
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        POS_TRY_COMPARE(state().taxId(), u"501234567"_s);
        QCOMPARE(state()._entityLabel(), u"501234567"_s);
        QVERIFY(requestsOf(u"Mob:Pos.Vat"_s).isEmpty());
        // On a command, "Gravar" with an empty field sends an empty number.
        run(state()._submitPosition(u"4"_s));
        waitIdle();
        run(state()._editVat());
        POS_TRY_VERIFY(qobject_cast<ClassicVatDialog*>(m_navigator->currentDialog()));
        qobject_cast<ClassicVatDialog*>(m_navigator->currentDialog())->field()->clear();
        answer(u"Gravar"_s);
        // An emptied field is a value to be saved, not a reason to skip the request. Otherwise a
        // number once set could not be taken off the ticket.
        POS_TRY_COMPARE(requestsOf(u"Mob:Pos.Vat"_s).size(), 1);
        waitIdle();
        const QList<RecordedRequest> saved = requestsOf(u"Mob:Pos.Vat"_s);
        // Compared untrimmed, so the element has to be truly empty and not a blank.
        QCOMPARE(saved.first().element(u"VatNumber"), QString());
        QCOMPARE(saved.first().element(u"Table").trimmed(), u"4"_s);
        QCOMPARE(state().taxId(), QString());
        QCOMPARE(state().error(), std::nullopt);
    }

    // Through the window, as a waiter types and taps: the keys reach the
    // tax number at once, Escape leaves it unsaved, and the next tap is the
    // keypad's, not one more that only closes the dialog.
    void escapeLeavesTheTaxNumberAndTheNextTapCounts() {
        open(PosTerminal::mesaZero);
        // Key events sent to a window reach its focus widget only while it is active, so the test
        // waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(m_navigator.get(), kBackstopMs));
        // Events go to the window and not to a widget. Qt then picks the receiver as it does for a
        // real user, which brings focus and anything lying on top into the test.
        QWindow* window = m_navigator->windowHandle();
        // The failing check inside returns from the lambda alone. The centre of the target is
        // mapped to the navigator, whose coordinates are those of the window.
        const auto tapAt = [&](const QString& name) {
            auto* target = m_workspace->screen()->findChild<QWidget*>(name);
            QVERIFY(target);
            QTest::mouseClick(window, Qt::LeftButton, {},
                              target->mapTo(m_navigator.get(), target->rect().center()));
        };
        tapAt(u"customerBox"_s);
        POS_TRY_VERIFY(qobject_cast<ClassicVatDialog*>(m_navigator->currentDialog()));
        auto* dialog = qobject_cast<ClassicVatDialog*>(m_navigator->currentDialog());
        // The field was not clicked before, so the 5 arrives only if the dialog gave it the focus
        // when opening.
        QTest::keyClick(window, '5');
        QCOMPARE(dialog->field()->text(), u"5"_s);
        QTest::keyClick(window, Qt::Key_Escape);
        POS_TRY_COMPARE(m_navigator->dialogCount(), 0);
        // The action that opened the dialog still has to run to its end, and it must not save the
        // 5 on the way.
        waitSteps();
        QCOMPARE(state().taxId(), QString());
        tapAt(u"key-7"_s);
        // A dialog layer left behind would have taken the tap, and the quantity would be empty.
        QCOMPARE(keypad().value(ClassicField::quantity), u"7"_s);
    }

    void aFailedCommandReadClearsTheOldCommand() {
        open(PosTerminal::balcao);
        // Command 3 gets a line first, so there is something old on the screen that could be left
        // standing.
        tap(kCafe, u"3"_s);
        waitIdle();
        QCOMPARE(state().lines().size(), 1);
        // An empty answer cannot confirm a ticket, neither its lines nor that there is none.
        server().enqueue(ScriptedReply::text(QString()), u"Mob:POS.Get"_s);
        run(state()._submitPosition(u"8"_s));
        waitIdle();
        QCOMPARE(state().error(),
                 std::optional<QString>(u"Bad state: Não foi possível confirmar o talão."_s));
        // Keeping the lines of command 3 under the number 8 would show the wrong ticket, so lines,
        // ticket number and total are all dropped.
        QCOMPARE(state().lines(), QList<ClassicTicketLine>());
        QCOMPARE(state().ticketNumber(), QString());
        QCOMPARE(state().total(), std::nullopt);
    }

    // Articles named like markup are names: the ticket is read, with the
    // lines the server holds, also after another terminal changed it.
    void articlesNamedLikeMarkupAreRead() {
        // One name has complete tags, one a lone opening bracket with no end, and one text behind
        // the closing tag. A reader that takes names for markup would lose part of each.
        const QStringList names = {u"<b>Negrito</b> e <i>itálico</i>"_s, u"<18 anos"_s,
                                   u"<b>Negrito</b> …"_s};
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s, kCafeSold);
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s, kCafeSold);
        open(PosTerminal::mesaZero);
        QCOMPARE(descriptions(state().lines()), (QStringList{u"Café"_s, u"Café"_s}));
        // Added after the workspace has read the ticket, so these lines first arrive with the read
        // that follows the tap.
        for (int i = 0; i < names.size(); ++i) {
            BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s,
                                                     {.reference = u"R%1"_s.arg(i),
                                                      .description = names.at(i),
                                                      .quantity = u"1"_s,
                                                      .unitPrice = u"1.90"_s});
        }
        tap(kAgua);
        waitIdle();
        QCOMPARE(state().error(), std::nullopt);
        // The order is the server's: the two from the start, the three of the other terminal, then
        // the one just tapped. The two equal Cafés stay separate lines.
        QCOMPARE(descriptions(state().lines()),
                 QStringList({u"Café"_s, u"Café"_s}) + names + QStringList{u"Água 50cl"_s});
        QVERIFY(state().total().has_value());
        // Two Cafés make 1.60, the three named articles 5.70 and the Água 1.00, together 8.30. The
        // comparison is fuzzy because such sums are not exact in binary.
        QVERIFY(qFuzzyCompare(*state().total(), 8.3));
        saveSnapshot(m_navigator.get(), m_navigator->size(), u"classic_markup_names"_s);
    }

    void serverTextShowsAsPlainText() {
        open(PosTerminal::mesaZero);
        server().enqueue(ScriptedReply::fault(u"<b>Artigo</b> bloqueado"_s), u"Mob:POS.Insert"_s);
        tap(kCafe);
        waitIdle();
        // The error line carries the workspace's own sentence for a refused request and not the
        // server's words.
        QCOMPARE(state().error(),
                 std::optional<QString>(u"Bad state: O Soap_Mob devolveu um erro."_s));
        auto* bar = m_navigator->findChild<QLabel*>(u"notificationBar"_s);
        QVERIFY(bar);
        // A QLabel guesses its format by default and would render tags in its text. The fixed
        // plain format shows them as characters, whatever message comes.
        QCOMPARE(bar->textFormat(), Qt::PlainText);
    }
};

// Creates the application object and runs the private slots. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstClassicWorkspace)
#include "tst_classic_workspace.moc"
