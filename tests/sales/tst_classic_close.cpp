// The close of a ticket from "Fechar" and "Quick" against the test back office
// over HTTPS, with the real payment screen, partial-close view and preview, on
// a manual clock: what is sent in which order, the restart after a change on
// another terminal, the payments recorded and what the replies tell, the
// faults after an accepted close and what the reads after it tell, and the
// partial close and its attempt record.
#include "backoffice/entity_form_dialog.h"
#include "backoffice/pos_entity_search_screen.h"
#include "classic_workspace_fixture.h"
#include "client/pos_close_attempt_store.h"
#include "client/pos_close_uncertain_exception.h"
#include "client/pos_money.h"
#include "client/pos_session_navigation.h"
#include "client/shared_functions.h"
#include "documents/pos_invoice_preview_screen.h"
#include "i18n/pos_locale_controller.h"
#include "platform/keychain_secure_store.h"
#include "sales/classic_close_payments.h"
#include "sales/classic_keypad.h"
#include "sales/classic_partial_close_read_back.h"
#include "sales/classic_payment_screen.h"
#include "sales/classic_pos_screen.h"
#include "sales/classic_pos_screen_state.h"
#include "sales/classic_terminal_selector_screen.h"
#include "sales/pos_partial_close_screen.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/page_snapshot.h"
#include "support/task_outcome.h"
#include "ui/classic_button.h"
#include "ui/notification_bar.h"
#include "ui/routes.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The texts below are compared with the workspace's error as a whole, so the "Exception: " prefix
// belongs to them. This one ends a close that may have been carried out without the reads
// confirming it, as when the server accepts it but the ticket stays on the table, or when three
// confirmation reads are dropped.
const QString kPending = u"Exception: Fecho pendente de confirmação. Consulte o histórico."_s;
// Expected when the reply of a close was lost but the last confirmation read still shows the
// ticket with its lines, so the same ticket can be closed again.
const QString kNoReply = u"Exception: ClosePOS sem resposta"_s;
// Expected in two cases in which the document was issued: six fiscal reads that bring no identity,
// and a tax summary that cannot be parsed. No preview opens in either.
const QString kFiscal =
    u"Exception: Documento fechado, mas os dados fiscais definitivos ainda não estão disponíveis. "
    u"Consulte o histórico antes de imprimir."_s;

// The text for a partial close without an answer whose ticket does not show it as carried out, or
// could not be read back. Unlike the ones above it has no "Exception: " prefix.
const QString kUnknown =
    u"Sem resposta do servidor: a alteração pode ter sido feita. Verifique antes de repetir."_s;
// Comes as a notification and not as an error: the reply of the partial close was lost, but the
// ticket read back shows that its lines were taken off.
const QString kPartialIssued = u"Fecho parcial emitido. O documento está no histórico."_s;

// The sum of a document's line totals and its total, as the preview shows them.
std::pair<double, double> linesAndTotal(const PosInvoice& invoice) {
    // The two values are worked out independently, the sum from the rows and the other from the
    // invoice's own total, so a preview that mixes the lines of one reading with the total of
    // another gives a pair that differs.
    double lines = 0;
    for (const PosInvoiceItem& item : invoice.items) {
        lines += PosMoney::parseMoney(item.lineTotal);
    }
    // Rounded to cents because adding doubles can leave a residue: 8.00, 4.50 and 1.00 must
    // compare equal to the 13.50 parsed from the total.
    return {std::round(lines * 100) / 100, PosMoney::parseMoney(invoice.total)};
}

// Ticket lines written "number reference quantity; ...".
QList<LinhaPos> linesOf(const QString& text) {
    QList<LinhaPos> lines;
    for (const QString& entry : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList fields = entry.trimmed().split(u' ');
        // The entry's number goes into both line-number fields, so two entries with the same
        // number stand for two rows of one line.
        lines.append({.numeroLinha = fields[0],
                      .numeroLinhaDocumento = fields[0],
                      .referencia = fields[1],
                      .quantidade = fields[2]});
    }
    return lines;
}

// Keeps the order of the document, so a comparison with an expected list also checks the order in
// which the preview shows the lines.
QStringList referencesOf(const PosInvoice& invoice) {
    QStringList out;
    for (const PosInvoiceItem& item : invoice.items) {
        out.append(item.reference);
    }
    return out;
}

// The line number keeps its default here; snapshotOfTheTicket sets it by hand because the order of
// the numbers is what it tests. The reference also serves as the description.
BackOfficeWorld::Line line(const QString& reference, const QString& quantity,
                           const QString& price) {
    return {
        .reference = reference, .description = reference, .quantity = quantity, .unitPrice = price};
}

// What the payment screen is told, step by step: "N" "M" "V" select a
// payment type, "preview" the table preview, "type:FT" a document type,
// digits and "," type an amount, "+" makes it a part.
void onPaymentScreen(ClassicPaymentState& state, const QStringList& script) {
    // The order of the branches matters. The words are recognised before the rest, and a single
    // character counts as a payment type only when it is a letter, so "5" falls through to the
    // keypad. "7,5" is pressed as the three keys 7, comma and 5.
    for (const QString& step : script) {
        if (step == u"+") {
            state.addPaymentPart();
        } else if (step == u"preview") {
            state.selectPreview();
        } else if (step.startsWith(u"type:")) {
            state.selectDocumentType(step.mid(5));
        } else if (step.size() == 1 && step.at(0).isLetter()) {
            state.selectPaymentType(step);
        } else {
            for (const QChar key : step) {
                state.press(QString(key));
            }
        }
    }
}

// When the client made the request, by the process clock, in microseconds:
// its identifier ends in the time to the microsecond and a counter of three.
qint64 madeAtMicros(const RecordedRequest& request) {
    // The last 23 characters are 14 digits down to the second, 6 of microseconds and 3 of counter;
    // left(20) drops the counter. An identifier ending in 20260203090000123456007 gives 09:00:00
    // on that day plus 123456 microseconds.
    const QString stamp = request.comId.right(23).left(20);
    const QDateTime at = QDateTime::fromString(stamp.left(14), u"yyyyMMddHHmmss"_s);
    // The parsed part holds whole seconds, so the milliseconds are scaled by 1000 and the last six
    // digits are added on top. The result serves to compare two requests of one run with each
    // other.
    return at.toMSecsSinceEpoch() * 1000 + stamp.mid(14).toLongLong();
}
// The time-out of a close in the unit of madeAtMicros, so that the two can be added and compared
// directly.
constexpr qint64 kCloseTimeoutMicros =
    std::chrono::duration_cast<std::chrono::microseconds>(SoapPostOptions::kCloseTimeout).count();

}  // namespace

// Qt Test runs each test slot once per row of the function of the same name ending in _data. The
// private helpers work one side each: some press what a user would press, others read the request
// log of the test server or the state of its world. Most tests open a ticket, clear the log, run a
// close and then compare both sides, since a request in the log does not prove that the server
// acted on it.
class TstClassicClose : public ClassicWorkspaceFixture {
    Q_OBJECT

  public:
    // With the manual clock a test can stop one millisecond short of a limit and then step over
    // it, and can compare the pauses of a whole close with exact values such as 350 ms.
    TstClassicClose() : ClassicWorkspaceFixture(Clock::manual) {}

  private:
    // The requests that change the ticket or close it, in arrival order.
    QStringList writes() const {
        // Reads and POS.Insert are left out of this list. Sales made by a second terminal during a
        // test therefore do not show up among the writes, although both terminals share one
        // request log.
        static const QStringList routes{u"Mob:Pos.Vat"_s, u"Mob:POS.Payment.Clear"_s,
                                        u"Mob:POS.Payment.Add"_s, u"Mob:POS.Close"_s,
                                        u"Mob:POS.PartialClose"_s};
        QStringList out;
        for (const RecordedRequest& request : m_office->server().requests()) {
            if (!routes.contains(request.route())) {
                continue;
            }
            // Drops the "Mob:" in front of the route. Pos.Vat, POS.Payment.Clear and
            // POS.PartialClose stay as the bare name; the two routes below get their fields
            // appended.
            QString text = request.route().mid(4);
            // Gives for example "POS.Payment.Add N Dinheiro 5.00": code, label and amount as they
            // went over the wire.
            if (request.route() == u"Mob:POS.Payment.Add") {
                text += u' ' + request.element(u"Payment_Type") + u' ' +
                        request.element(u"Method") + u' ' + request.element(u"Amount");
            } else if (request.route() == u"Mob:POS.Close") {
                // Gives for example "POS.Close FS A N 12.50": document type, series, payment code
                // and amount. The amount is "0" when the payments were recorded beforehand.
                text += u' ' + request.element(u"Doc_Type") + u' ' + request.element(u"Serie") +
                        u' ' + request.element(u"Payment_Type") + u' ' + request.element(u"Amount");
            }
            out.append(text);
        }
        return out;
    }
    int fiscalReads() const {
        // POS.Get serves several reads that differ by version; 2.0 is the one that brings the
        // fiscal data of an issued document. The count covers the log since it was last cleared.
        int reads = 0;
        for (const RecordedRequest& request : requestsOf(u"Mob:POS.Get"_s)) {
            reads += request.version.trimmed() == u"2.0" ? 1 : 0;
        }
        return reads;
    }
    // The reads of the table's ticket that followed the first POS.Close: each
    // asks first for the open ticket of the table.
    int readsAfterTheClose() const {
        // A read of the ticket takes more than one POS.Get. Counting version 0.1 with the query
        // "-0", the table of the single till, counts each such read once, whatever it asks for
        // afterwards.
        int reads = 0;
        // Once set, the flag stays set, so reads that belong to a second close are counted too.
        // Tests that close again must compare this number before they do so.
        bool closed = false;
        for (const RecordedRequest& request : m_office->server().requests()) {
            closed = closed || request.route() == u"Mob:POS.Close";
            reads += closed && request.route() == u"Mob:POS.Get" &&
                             request.version.trimmed() == u"0.1" && request.query.trimmed() == u"-0"
                         ? 1
                         : 0;
        }
        return reads;
    }
    // The requests on the route that came after the first POS.Close.
    QList<RecordedRequest> requestsAfterTheClose(const QString& route) const {
        // Works on the order of arrival in the log. The flag is set before the route is compared,
        // so asking for POS.Close itself would return the first close as well.
        QList<RecordedRequest> found;
        bool closed = false;
        for (const RecordedRequest& request : m_office->server().requests()) {
            closed = closed || request.route() == u"Mob:POS.Close";
            if (closed && request.route() == route) {
                found.append(request);
            }
        }
        return found;
    }
    // The tickets the server closed: each POS.Close it carried out.
    int closedTickets() {
        // Looks at the server's world and not at the request log. In lostCloseReply two POS.Close
        // requests may stand beside a single closed ticket, because the first was lost before the
        // server acted.
        return int(
            std::count_if(world().tickets.cbegin(), world().tickets.cend(),
                          [](const BackOfficeWorld::Ticket& ticket) { return ticket.closed; }));
    }

    ClassicPaymentScreen* paymentScreen() {
        // Gives null when no payment screen comes up in time, so callers verify the pointer first.
        // After a restarted close they call this again and do not go on with the earlier pointer,
        // since the totals and parts belong to the new screen.
        return settle([this] { return page<ClassicPaymentScreen>() != nullptr; })
                   ? page<ClassicPaymentScreen>()
                   : nullptr;
    }
    // "Inserir/Fechar" on the payment screen.
    void pay(ClassicPaymentScreen* screen) {
        // The button is found by its visible label. Clicking it finishes what was entered on the
        // screen, so the script of the payment must have run before.
        for (auto* button : screen->findChildren<ClassicButton*>()) {
            if (button->label() == u"Inserir/Fechar") {
                button->click();
                return;
            }
        }
        // QFAIL records the failure and returns from this helper alone; the calling test goes on
        // to its next check.
        QFAIL("no Inserir/Fechar");
    }
    // Chooses the first line's whole quantity in the partial-close view.
    void choosePartial(ClassicPaymentScreen* screen, int steps) {
        // Started and not awaited, since it opens the view that is worked in the lines below.
        // steps is the number of units taken from the first line: 2 takes all of TOSTA, 1 takes
        // one CAFE out of three.
        run(screen->state().selectPartial(*m_navigator));
        QVERIFY(settle([this] { return page<PosPartialCloseScreen>() != nullptr; }));
        PosPartialCloseScreen* view = page<PosPartialCloseScreen>();
        for (int i = 0; i < steps; ++i) {
            view->state().change(0, +1);
        }
        // The confirming button is recognised by its role property, so the helper does not depend
        // on the text it shows.
        for (auto* button : view->findChildren<QPushButton*>()) {
            if (button->property("role").toString() == u"primary") {
                button->click();
            }
        }
        // The payment screen takes over the chosen lines some time after the click. Without this
        // wait pay() could press the button while no partial lines are set.
        QVERIFY(settle([&] { return !screen->state().partialLines().isEmpty(); }));
    }
    // Waits for the preview and closes it; shown gets the document it showed.
    bool closePreview(PosInvoice* shown = nullptr) {
        // Returns false instead of failing, so that the caller's QVERIFY names the test line at
        // which no preview came up.
        if (!settle([this] { return page<PosInvoicePreviewScreen>() != nullptr; })) {
            return false;
        }
        // The close waits for its preview inside its step.
        if (!state().busy()) {
            qWarning("the workspace is not busy under the preview");
            return false;
        }
        // The invoice is copied while the page is still up, so the caller can examine it after the
        // preview has closed.
        if (shown) {
            *shown = page<PosInvoicePreviewScreen>()->state().invoice();
        }
        // Finishing the preview lets the waiting close end its step. The checks that follow in the
        // tests read the state after it, hence the wait until the workspace is no longer busy.
        page<PosInvoicePreviewScreen>()->finish();
        return settle([this] { return !state().busy(); });
    }
    void setTaxId(const QString& taxId) {
        // Goes through the real dialog. The tax id must not be empty, because the last wait ends
        // only when the state holds one. Callers clear the request log afterwards, so that a
        // Pos.Vat they find there belongs to the close.
        run(state()._editVat());
        QVERIFY(settle([this] { return m_navigator->currentDialog() != nullptr; }));
        auto* field = m_navigator->currentDialog()->findChild<QLineEdit*>(u"customer-vat"_s);
        QVERIFY(field);
        field->setText(taxId);
        for (auto* button : m_navigator->currentDialog()->findChildren<QPushButton*>()) {
            if (button->text() == u"Gravar") {
                button->click();
            }
        }
        QVERIFY(settle([this] { return !state().busy() && state().taxId() != QString(); }));
    }
    // The partial-close record the store keeps for that ticket of this server.
    std::optional<QString> attemptRecord(const QString& ticket) const {
        // Rebuilds the key under which the record is kept: the prefix and the hex SHA-256 of
        // server override, company and ticket joined by "|". It must follow the store exactly. If
        // the two parted, the checks for a missing record would pass by themselves, and the checks
        // that a record exists are the ones that would fail.
        const GlobalData session = m_office->session();
        const QByteArray scope =
            (session.apiOverride().value_or(QString()) + u'|' + session.empresa() + u'|' + ticket)
                .toUtf8();
        const QString key =
            PosCloseAttemptStore::kKeyPrefix +
            QString::fromLatin1(
                QCryptographicHash::hash(scope, QCryptographicHash::Sha256).toHex());
        // Reads the key store directly, under the application's name, and not through the attempt
        // store, so the tests see what was really written. Without a record the result is nullopt.
        KeychainSecureStore vault(QCoreApplication::applicationName());
        return POS_AWAIT(vault.read(key));
    }
    // The customer chosen in the entity search, on the active table.
    void chooseCustomer(const PosEntitySearchResult& customer) {
        // The entity search is opened as a user would, but its result is handed over directly,
        // which spares the test a search. The customer counts as chosen once the workspace is
        // back, idle and holding it.
        act(u"Entidades"_s);
        QVERIFY(settle([this] { return page<PosEntitySearchScreen>() != nullptr; }));
        page<PosEntitySearchScreen>()->finish(QVariant::fromValue(customer));
        QVERIFY(settle([this] {
            return page<ClassicWorkspace>() != nullptr && !state().busy() &&
                   state().customer().has_value();
        }));
    }
    // A second terminal on the single till, signed in with a session and a
    // screen of its own, once it has read the ticket; none when it could not.
    struct OtherTerminal {
        // The second terminal has a navigator of its own, so its pages never mix with those
        // page<>() finds on the first. The workspace is pushed onto it and only watched through
        // the QPointer, not owned here.
        Navigator screen;
        QPointer<ClassicWorkspace> workspace;
        ClassicWorkspaceState& state() { return workspace->state(); }
    };
    // The table must already hold a ticket with lines, because the wait below asks for lines. The
    // reads this terminal makes go to the same server and land in the same request log as those of
    // the first.
    std::unique_ptr<OtherTerminal> openOtherTerminal() {
        auto other = std::make_unique<OtherTerminal>();
        other->screen.resize(1280, 800);
        other->screen.show();
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        // Another session key and user than those of the first terminal, so that the two are
        // signed in side by side.
        fields.sessao = u"KEY-2"_s;
        fields.utilizador = u"rui"_s;
        other->workspace = new ClassicWorkspace(m_office->session(fields), PosTerminal::mesaZero);
        other->screen.push(other->workspace);
        if (!settle([&] { return !other->state().busy() && !other->state().lines().isEmpty(); })) {
            return nullptr;
        }
        return other;
    }
    // The second terminal sells the article ("I") or takes one of it off
    // ("E"); true once the server took it and the terminal read it back.
    bool otherChanges(OtherTerminal& other, const QString& command, const ClassicArticle& article) {
        // The wait asks for exactly one more POS.Insert than before, so no other insert may be
        // under way on either terminal while this runs. No pending request and an idle state mean
        // that the change was answered and the ticket read again.
        const qsizetype before = requestsOf(u"Mob:POS.Insert"_s).size();
        // The command holds for the insert that follows, so it has to be set first.
        other.state().setNextCommand(command);
        other.state()._insert(article, other.workspace->screen()->state().keypad(), {});
        return settle([&] {
            return requestsOf(u"Mob:POS.Insert"_s).size() == before + 1 &&
                   other.state().pendingCount() == 0 && !other.state().busy();
        });
    }
    // The payment parts the server holds for the single till's open ticket.
    QList<BackOfficeWorld::Payment> heldOnTheServer() {
        // Takes the first ticket still open on table "0". An empty list can mean an open ticket
        // without payments or no open ticket at all, as after a whole close.
        for (const BackOfficeWorld::Ticket& ticket : world().tickets) {
            if (!ticket.closed && ticket.table == u"0") {
                return ticket.payments;
            }
        }
        return {};
    }
    // The last document the server issued.
    const BackOfficeWorld::Ticket* lastIssued() {
        // Searches from the newest ticket backwards, since an open remainder can stand beside the
        // closed ones. The pointer leads into the world's own list, so it is meant to be used at
        // once, before another sale or close changes that list.
        for (auto ticket = world().tickets.crbegin(); ticket != world().tickets.crend(); ++ticket) {
            if (ticket->closed) {
                return &*ticket;
            }
        }
        return nullptr;
    }
    // What the server billed for the document: the sum of its lines.
    double billedOnTheServer(const BackOfficeWorld::Ticket& issued) {
        // Computed from the lines the server filed under the document's number, not from anything
        // the client sent. Two TOSTA at 4.00 and two CAFE at 1.50 give 11.00.
        double sum = 0;
        for (const BackOfficeWorld::Line& line : world().lines) {
            if (line.ticket == issued.number) {
                sum += PosMoney::parseMoney(line.quantity) * PosMoney::parseMoney(line.unitPrice);
            }
        }
        return std::round(sum * 100) / 100;
    }
    // What the server took as paid for a document it closed whole: the parts
    // it held for the ticket and the amount the close carried.
    double paidOnTheServer(const BackOfficeWorld::Ticket& issued) {
        // Adding both sources catches a payment counted twice. A close by Quick carries 12.50 and
        // has no parts; a close with recorded parts carries 0 and has the 12.50 in them. Leftover
        // parts from an abandoned close would push the sum above the total.
        double sum = PosMoney::parseMoney(issued.amount);
        for (const BackOfficeWorld::Payment& part : issued.payments) {
            sum += PosMoney::parseMoney(part.amount);
        }
        return std::round(sum * 100) / 100;
    }

    // A ticket of 12.50 on the single till, read by the workspace.
    void openWithTicket() {
        // 2 × 4.00 and 3 × 1.50 make 12.50. Both lines are on the server before the workspace
        // opens, so its first read brings them, and the log is cleared at the end so that what a
        // test counts starts from its own first action.
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s,
                                                 line(u"TOSTA"_s, u"2"_s, u"4.00"_s));
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s,
                                                 line(u"CAFE"_s, u"3"_s, u"1.50"_s));
        open(PosTerminal::mesaZero);
        QCOMPARE(state().total(), std::optional<double>(12.5));
        server().clearRequests();
    }

  private slots:
    // The hook set by sessionExpiresAfterTheClose refers to a local counter. When a check fails,
    // that test returns before it takes the hook back, so it is dropped here, ahead of the
    // fixture's own cleanup.
    void cleanup() {
        PosSessionNavigation::setWarningHook({});
        ClassicWorkspaceFixture::cleanup();
    }

    // --- what a close sends -------------------------------------------------

    void sendsTheClose_data() {
        // Each row pairs what the user does with the exact list of writes. Reads are not part of
        // it, so a row fails on a changed order, a missing write or an extra one, but not on
        // another read.
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("expected");
        // How the document shows its payment: the amount of the ticket, not
        // the "0" that the close carries once the payments are recorded.
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("parts");
        QTest::newRow("Quick: the company's type, series A, cash, the total")
            << true << QString() << QStringList() << QStringList{u"POS.Close FS A N 12.50"_s}
            << u"Dinheiro"_s << 0;
        // "preview" sends the type VM in place of the default FS and records no payment
        // beforehand, so the amount travels on the close itself.
        QTest::newRow("Previsão: no payment, the amount on the close")
            << false << QString() << QStringList{u"preview"_s}
            << QStringList{u"POS.Close VM A N 12.50"_s} << u"Dinheiro"_s << 0;
        // The two parts of 5.00 and 7.50 cover the 12.50. The Add requests follow the order of
        // entry, the close then carries 0 and the code of the first part, and the document names
        // its payment "Multiplos" and lists both.
        QTest::newRow("two parts in the order entered, the close with 0 and the first code")
            << false << QString() << QStringList{u"N"_s, u"5"_s, u"+"_s, u"M"_s, u"7,5"_s, u"+"_s}
            << QStringList{u"POS.Payment.Clear"_s, u"POS.Payment.Add N Dinheiro 5.00"_s,
                           u"POS.Payment.Add M Multibanco 7.50"_s, u"POS.Close FS A N 0"_s}
            << u"Multiplos"_s << 2;
        // One Add is sent although the user entered no part. The document still lists no parts,
        // because a single payment appears by its method alone.
        QTest::newRow("no part, Visa: one part of the whole amount")
            << false << QString() << QStringList{u"V"_s}
            << QStringList{u"POS.Payment.Clear"_s, u"POS.Payment.Add V Visa 12.50"_s,
                           u"POS.Close FS A V 0"_s}
            << u"Cartao credito"_s << 0;
        // A payment recorded without an entered part is labelled "Numerário", while a cash part
        // entered on the screen goes as "Dinheiro", as in the row of two parts. The document shows
        // "Dinheiro" for both the recorded and the direct cash payment.
        QTest::newRow("no part, cash: one part in Numerário")
            << false << QString() << QStringList{u"N"_s}
            << QStringList{u"POS.Payment.Clear"_s, u"POS.Payment.Add N Numerário 12.50"_s,
                           u"POS.Close FS A N 0"_s}
            << u"Dinheiro"_s << 0;
        QTest::newRow("a tax id goes with Pos.Vat first, also on Quick")
            << true << u"503504564"_s << QStringList()
            << QStringList{u"Pos.Vat"_s, u"POS.Close FS A N 12.50"_s} << u"Dinheiro"_s << 0;
        // The preview wins over the type chosen before it: FT is selected, and VM goes on the
        // close. The tax id is still sent first.
        QTest::newRow("a tax id goes with Pos.Vat first, whatever the document")
            << false << u"503504564"_s << QStringList{u"type:FT"_s, u"preview"_s}
            << QStringList{u"Pos.Vat"_s, u"POS.Close VM A N 12.50"_s} << u"Dinheiro"_s << 0;
    }
    void sendsTheClose() {
        QFETCH(bool, quick);
        QFETCH(QString, taxId);
        QFETCH(QStringList, script);
        QFETCH(QStringList, expected);
        QFETCH(QString, method);
        QFETCH(int, parts);
        openWithTicket();
        // Kept now because the workspace drops the number once the ticket is closed, while the
        // query of the POS.Close is compared with it at the end.
        const QString ticket = state().ticketNumber();
        // Entering the tax id may cause requests of its own. Clearing the log here leaves the
        // Pos.Vat of the close as the one the expected list refers to.
        if (!taxId.isEmpty()) {
            setTaxId(taxId);
            server().clearRequests();
        }
        act(quick ? u"Quick"_s : u"Fechar"_s);
        if (!quick) {
            ClassicPaymentScreen* screen = paymentScreen();
            QVERIFY(screen);
            // The workspace waits for the payment screen without holding busy.
            QVERIFY(!state().busy());
            // 12.50 is the ticket's whole total; parts entered by the script do not change what is
            // payable.
            QCOMPARE(screen->state().payableTotal(), 12.5);
            onPaymentScreen(screen->state(), script);
            pay(screen);
        }
        PosInvoice shown;
        // Once the preview has closed, the whole sequence has run, so the list of writes compared
        // next is complete.
        QVERIFY(closePreview(&shown));
        QCOMPARE(writes(), expected);
        QCOMPARE(shown.items.size(), 2);
        QCOMPARE(shown.table, std::optional<QString>(u"0"_s));
        QVERIFY(shown.payment.has_value());
        QCOMPARE(shown.payment->methodLabel, method);
        QCOMPARE(shown.payment->amountPaid, u"12,50"_s);
        QCOMPARE(shown.payment->parts.size(), parts);
        QCOMPARE(state().error(), std::nullopt);
        // The same table and tax id wait for the next ticket.
        QCOMPARE(state()._activeMesa(), u"0"_s);
        // The customer's tax id survives the close, while lines and ticket number do not: the
        // table starts its next ticket with the same client data.
        QCOMPARE(state().taxId(), taxId);
        QVERIFY(state().lines().isEmpty());
        QVERIFY(state().ticketNumber().isEmpty());
        QCOMPARE(requestsOf(u"Mob:POS.Close"_s).first().query.trimmed(), ticket);
        // The ticket left the table at the first read: one pause of 350 ms,
        // and a fiscal read with a number needs no other.
        QCOMPARE(fiscalReads(), 1);
        QCOMPARE(advanced(), 350ms);
    }

    // What the payment screen opens with; going back from it sends nothing.
    void paymentScreenInputs_data() {
        QTest::addColumn<PosTerminal>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("label");
        // The position text is both typed for "Fechar" and expected back on the payment screen:
        // "00" for table 0 of the single till, "0012" for command 12 at the counter. The label
        // next to it depends on the kind of terminal.
        QTest::newRow("single till") << PosTerminal::mesaZero << u"0"_s << u"00"_s << u"Posição"_s;
        QTest::newRow("counter command")
            << PosTerminal::balcao << u"12"_s << u"0012"_s << u"Comanda"_s;
    }
    void paymentScreenInputs() {
        QFETCH(PosTerminal, kind);
        QFETCH(QString, table);
        QFETCH(QString, position);
        QFETCH(QString, label);
        BackOfficeActions::sellAsAnotherTerminal(world(), table,
                                                 line(u"TOSTA"_s, u"2"_s, u"4.00"_s));
        // Seller and warehouse are set to values of their own, so that the comparison shows they
        // come from the session.
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.vendedor = u"V1"_s;
        fields.stock = u"A2"_s;
        open(kind, m_office->session(fields));
        server().clearRequests();
        act(u"Fechar"_s, position);
        ClassicPaymentScreen* screen = paymentScreen();
        QVERIFY(screen);
        const ClassicPaymentInputs& in = screen->state().inputs();
        QCOMPARE(in.total, 8.0);
        // The payment screen gets the raw lines as read from the server, not the ones prepared for
        // display; 2 × 4.00 makes the 8.00 above.
        QCOMPARE(in.lines, state().rawLines());
        QCOMPARE(in.lines.size(), 1);
        QCOMPARE(in.positionText, position);
        QCOMPARE(in.positionLabel, label);
        QCOMPARE(in.sellerText, u"V1"_s);
        QCOMPARE(in.warehouseText, u"A2"_s);
        QCOMPARE(in.defaultDocumentType, world().documentType);
        QCOMPARE(in.brand, state().brand());
        // The single till has one fixed table, so its position is hidden; the counter shows the
        // command.
        QCOMPARE(in.hidePosition, kind == PosTerminal::mesaZero);
        QCOMPARE(in.user, u"ana"_s);
        // Finishing without a payment is the way back. The ticket must come out of it untouched:
        // no Pos.Vat, no clearing, no close, and its line still there.
        screen->finish();
        QVERIFY(settle([this] { return page<ClassicWorkspace>() != nullptr && !state().busy(); }));
        QCOMPARE(writes(), QStringList());
        QCOMPARE(state().lines().size(), 1);
    }

    // FT needs a tax id and the ticket has none. The client refuses by itself before the first
    // write, so nothing has to be undone on the server and both lines stay.
    void documentNeedingTaxIdStopsFirst() {
        openWithTicket();
        act(u"Fechar"_s);
        ClassicPaymentScreen* screen = paymentScreen();
        QVERIFY(screen);
        onPaymentScreen(screen->state(), {u"type:FT"_s});
        pay(screen);
        QVERIFY(settle([this] { return state().error().has_value() && !state().busy(); }));
        QCOMPARE(*state().error(), u"FormatException: O documento requer contribuinte válido."_s);
        QCOMPARE(writes(), QStringList());
        QCOMPARE(state().lines().size(), 2);
    }

    // Quick works on a command that was not opened before: the blanks around " 12 " are removed,
    // its ticket is read, and the close carries the 1.00 found there.
    void commandTypedInThePositionBox() {
        BackOfficeActions::sellAsAnotherTerminal(world(), u"12"_s,
                                                 line(u"AGUA"_s, u"1"_s, u"1.00"_s));
        open(PosTerminal::balcao);
        act(u"Quick"_s, u" 12 "_s);
        QVERIFY(closePreview());
        QCOMPARE(state().tableText(), u"12"_s);
        QCOMPARE(writes(), QStringList{u"POS.Close FS A N 1.00"_s});
    }

    // The name on the close: the one typed on the payment screen, else the
    // chosen customer's; the customer and its tax id stay for the next ticket.
    void customerOnTheClose_data() {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // Quick asks for nothing, so the name can come only from the chosen customer.
        QTest::newRow("Quick: the customer's name") << true << QString() << u"Maria Silva"_s;
        QTest::newRow("a typed name wins, trimmed") << false << u"  Rui Lopes "_s << u"Rui Lopes"_s;
        QTest::newRow("a blank name leaves the customer's")
            << false << u"   "_s << u"Maria Silva"_s;
    }
    void customerOnTheClose() {
        QFETCH(bool, quick);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        openWithTicket();
        const PosEntitySearchResult maria{u"C7"_s, u"Maria Silva"_s, u"503504564"_s};
        chooseCustomer(maria);
        // Choosing a customer sends a Pos.Vat of its own. It has to be in the log before the log
        // is cleared; arriving later, it would be counted with the one the close sends and make
        // two where one is expected.
        QVERIFY(settle([this] { return !requestsOf(u"Mob:Pos.Vat"_s).isEmpty(); }));
        server().clearRequests();
        act(quick ? u"Quick"_s : u"Fechar"_s);
        if (!quick) {
            ClassicPaymentScreen* screen = paymentScreen();
            QVERIFY(screen);
            // Set with its blanks on purpose, since the client does the trimming. A name of blanks
            // counts as none and must not replace the customer's.
            screen->state().setName(typed);
            pay(screen);
        }
        QVERIFY(closePreview());
        const QList<RecordedRequest> closes = requestsOf(u"Mob:POS.Close"_s);
        QCOMPARE(closes.size(), 1);
        // Name and tax id are read from the close itself and not from the state, so the test
        // covers what the document is issued with.
        QCOMPARE(closes.first().element(u"Nome"), sent);
        QCOMPARE(closes.first().element(u"Contribuinte"), maria.vatNumber);
        QCOMPARE(requestsOf(u"Mob:Pos.Vat"_s).size(), 1);
        QCOMPARE(state().customer()->name, maria.name);
        QCOMPARE(state().taxId(), maria.vatNumber);
        QCOMPARE(state()._entityLabel(), u"Maria Silva · 503504564"_s);
    }

    // Neither a table without a ticket nor a ticket still open whose lines are
    // all gone goes to payment or to the close.
    void nothingToClose_data() {
        // named tells the two empty cases apart: false leaves the table without a ticket, true
        // puts an open ticket without lines on it. The outcome must be the same.
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("label");
        QTest::newRow("no ticket, Fechar") << false << u"Fechar"_s;
        QTest::newRow("no ticket, Quick") << false << u"Quick"_s;
        QTest::newRow("a ticket without lines, Fechar") << true << u"Fechar"_s;
        QTest::newRow("a ticket without lines, Quick") << true << u"Quick"_s;
    }
    void nothingToClose() {
        QFETCH(bool, named);
        QFETCH(QString, label);
        if (named) {
            // Written straight into the server's world, because selling an article would give the
            // ticket a line.
            world().tickets.append({u"1001"_s, u"0"_s, false, u"2026-02-03 09:00:00"_s});
        }
        open(PosTerminal::mesaZero);
        QCOMPARE(state().ticketNumber(), named ? u"1001"_s : QString());
        QVERIFY(state().lines().isEmpty());
        act(label);
        // The refusal comes as a dialog and not as an error of the workspace, so the dialog is
        // what ends the wait.
        QVERIFY(settle([this] { return m_navigator->currentDialog() != nullptr; }));
        auto* title = m_navigator->currentDialog()->findChild<QLabel*>(u"dialogTitle"_s);
        QVERIFY(title);
        QCOMPARE(title->text(), u"Documento"_s);
        auto* text = m_navigator->currentDialog()->findChild<QLabel*>(u"dialogText"_s);
        QVERIFY(text);
        QCOMPARE(text->text(), u"Selecione um talão com artigos."_s);
        QCOMPARE(page<ClassicPaymentScreen>(), nullptr);
        QVERIFY(requestsOf(u"Mob:POS.Close"_s).isEmpty());
    }

    // The snapshot the close compares and the partial close's attempt names:
    // the lines as JSON texts in code-unit order ("10" before "9"), non-ASCII
    // text as it is, the total with two decimals.
    void snapshotOfTheTicket() {
        // The numbers 10 and 9 are chosen so that the order as text and the order as numbers
        // differ: as text "10" comes before "9". The accented reference shows that the text is not
        // escaped.
        BackOfficeWorld::Line tosta = line(u"TOSTA"_s, u"2"_s, u"4.00"_s);
        tosta.number = 10;
        BackOfficeWorld::Line agua = line(u"ÁGUA"_s, u"1"_s, u"1.00"_s);
        agua.number = 9;
        const QString ticket = BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s, tosta);
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s, agua);
        open(PosTerminal::mesaZero);
        // Written out: each line is a JSON text, itself written as a JSON string.
        const QString expected =
            u"[\"0\",\""_s + ticket +
            u"\",9.00,[\"[\\\"10\\\",\\\"TOSTA\\\",\\\"2\\\",\\\"4.00\\\",\\\"8.00\\\"]\","
            u"\"[\\\"9\\\",\\\"ÁGUA\\\",\\\"1\\\",\\\"1.00\\\",\\\"1.00\\\"]\"]]"_s;
        // 2 × 4.00 and 1 × 1.00 give the 9.00 in the expected text. Each line holds number,
        // reference, quantity, unit price and line total.
        QCOMPARE(state().close()._paymentTicketSnapshot(), expected);
        QCOMPARE(state().rawLines().first().referencia, tosta.reference);

        // The server's order of the lines does not count.
        std::reverse(world().lines.begin(), world().lines.end());
        // Reads the ticket again inside a step of the workspace, so that the state holds the lines
        // in the reversed order.
        run(state()._run([this] { return state()._ticket(); }));
        QVERIFY(settle([this] { return !state().busy(); }));
        // Proves that the reversed order reached the client. Without this check an unchanged
        // snapshot would say nothing about the sorting.
        QCOMPARE(state().rawLines().first().referencia, agua.reference);
        QCOMPARE(state().close()._paymentTicketSnapshot(), expected);

        // Any of the five fields of a line does, also with the same total.
        world().lines.first().quantity = u"5"_s;
        // After the reversal the first line is ÁGUA, now 5 × 1.00, and the last is TOSTA, now 1 ×
        // 4.00. The total is 9.00 as before, so a comparison of totals alone would miss the change
        // and the snapshot must not.
        world().lines.last().quantity = u"1"_s;
        run(state()._run([this] { return state()._ticket(); }));
        QVERIFY(settle([this] { return !state().busy(); }));
        QCOMPARE(state().total(), std::optional<double>(9));
        QVERIFY(state().close()._paymentTicketSnapshot() != expected);
    }

    // A restaurant terminal begins with the choice of a table, so nothing has been read. The
    // snapshot is still well formed: empty table and ticket, null for the missing total and no
    // lines.
    void snapshotBeforeAnyRead() {
        open(PosTerminal::restaurante);
        QVERIFY(settle([this] { return page<ClassicTerminalSelectorScreen>() != nullptr; }));
        QCOMPARE(state().close()._paymentTicketSnapshot(), u"[\"\",\"\",null,[]]"_s);
    }

    // The label of the one payment recorded for a close without parts.
    void paymentLabels_data() {
        // The code is trimmed and upper-cased before it is looked up. A code without a label of
        // its own comes back in that form, so " tr " gives "TR", and blanks alone give the general
        // "Pagamento".
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("cash, any case and blanks") << u" n "_s << u"Numerário"_s;
        QTest::newRow("debit card") << u"M"_s << u"Multibanco"_s;
        QTest::newRow("cheque") << u"c"_s << u"Cheque"_s;
        QTest::newRow("another code as it is, upper-cased") << u" tr "_s << u"TR"_s;
        QTest::newRow("no code") << u"  "_s << u"Pagamento"_s;
    }
    void paymentLabels() {
        QFETCH(QString, code);
        QFETCH(QString, label);
        QCOMPARE(ClassicClosePayments::_paymentLabel(code), label);
    }

    // --- the ticket changes meanwhile -------------------------------------

    void changedOnAnotherTerminal_data() {
        QTest::addColumn<bool>("quick");
        QTest::newRow("Fechar") << false;
        QTest::newRow("Quick") << true;
    }
    void changedOnAnotherTerminal() {
        QFETCH(bool, quick);
        openWithTicket();
        // The restart is told by a notification, so the spy has to listen before the close begins.
        QSignalSpy notices(&state(), &ScreenState::notification);
        if (quick) {
            // Between the read before the close and the one that starts it.
            const auto lines = server().handler(u"Mob:POS.Lines"_s);
            // The server's own handler is kept and called from the new one, which adds a single
            // sale and otherwise answers as before.
            const auto get = server().handler(u"Mob:POS.Get"_s);
            auto sold = std::make_shared<bool>(false);
            server().setHandler(u"Mob:POS.Get"_s, [get, sold](const RecordedRequest& request,
                                                              BackOfficeWorld& world) {
                // The reply is made before the sale. The read that triggers it still shows 12.50,
                // and the next one shows 13.50, which is the change between two reads that the
                // close has to notice.
                ScriptedReply reply = get(request, world);
                // Version 1.0 is the read that brings the lines. The flag limits the sale to the
                // first of them, or each later read would add another AGUA and the new total would
                // not be 13.50.
                if (!*sold && request.version.trimmed() == u"1.0") {
                    *sold = true;
                    BackOfficeActions::sellAsAnotherTerminal(world, u"0"_s,
                                                             line(u"AGUA"_s, u"1"_s, u"1.00"_s));
                }
                return reply;
            });
            act(u"Quick"_s);
        } else {
            // On this road the sale happens while the payment screen is open. The parts entered
            // there add up to the old 12.50.
            act(u"Fechar"_s);
            ClassicPaymentScreen* screen = paymentScreen();
            QVERIFY(screen);
            BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s,
                                                     line(u"AGUA"_s, u"1"_s, u"1.00"_s));
            onPaymentScreen(screen->state(), {u"N"_s, u"5"_s, u"+"_s, u"M"_s, u"7,5"_s, u"+"_s});
            pay(screen);
        }
        QVERIFY(settle([&] { return notices.size() > 0; }));
        QCOMPARE(notices.last().first().toString(),
                 u"O talão foi alterado noutro posto. As parcelas indicadas foram limpas. Novo "
                 u"total: 13,50."_s);
        ClassicPaymentScreen* again = paymentScreen();
        QVERIFY(again);
        // 12.50 and the AGUA at 1.00. The screen opens afresh, without the parts or the typed
        // amount of the first try, because they were meant for another total.
        QCOMPARE(again->state().payableTotal(), 13.5);
        QVERIFY(again->state().parts().isEmpty());
        QVERIFY(again->state().typedText().isEmpty());
        // Not even a POS.Payment.Clear: the ticket is compared before the first write, so a change
        // found at that point leaves nothing on the server.
        QCOMPARE(writes(), QStringList());
        QVERIFY(!state().busy());
    }

    // Two terminals signed in on one table: the second sells while the first
    // records its payment. The first compares the ticket once more before it
    // closes, and opens the payment screen again on the new total.
    void aSecondTerminalSellsWhileThePaymentIsRecorded() {
        // The ticket comes first, because the second terminal waits for lines on the table before
        // it counts as ready.
        openWithTicket();
        const std::unique_ptr<OtherTerminal> other = openOtherTerminal();
        QVERIFY(other);
        QCOMPARE(other->state().lines().size(), 2);
        QSignalSpy notices(&state(), &ScreenState::notification);

        act(u"Fechar"_s);
        ClassicPaymentScreen* screen = paymentScreen();
        QVERIFY(screen);
        onPaymentScreen(screen->state(), {u"N"_s});
        // Keeps the first terminal waiting in the middle of its payment. The comparison before the
        // first write has passed by then, so only a second comparison, just before the close, can
        // find the sale.
        server().holdNext(u"Mob:POS.Payment.Add"_s);
        pay(screen);
        QVERIFY(settle([this] { return server().heldCount() == 1; }));
        // The change is complete, read back by the second terminal included, before the held
        // answer is released. Released earlier, the first might compare the ticket before the sale
        // is in it.
        QVERIFY(otherChanges(*other, u"I"_s, kAgua));
        QCOMPARE(other->state().lines().size(), 3);
        QVERIFY(server().releaseOne());

        QVERIFY(settle([&] { return notices.size() > 0; }));
        QCOMPARE(notices.last().first().toString(),
                 u"O talão foi alterado noutro posto. As parcelas indicadas foram limpas. Novo "
                 u"total: 13,50."_s);
        ClassicPaymentScreen* again = paymentScreen();
        QVERIFY(again);
        QCOMPARE(again->state().payableTotal(), 13.5);
        // The old payment was recorded, but no close went out: the new total must be confirmed by
        // the user first.
        QCOMPARE(requestsOf(u"Mob:POS.Close"_s).size(), 0);
        QCOMPARE(closedTickets(), 0);

        // The second try starts from the fresh screen, with cash chosen again, and has no change
        // to find.
        onPaymentScreen(again->state(), {u"N"_s});
        pay(again);
        PosInvoice shown;
        QVERIFY(closePreview(&shown));
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(requestsOf(u"Mob:POS.Close"_s).size(), 1);
        QCOMPARE(closedTickets(), 1);
        QCOMPARE(referencesOf(shown), (QStringList{u"TOSTA"_s, u"CAFE"_s, u"AGUA"_s}));
        QCOMPARE(shown.total, u"13,50"_s);
        const auto [lines, total] = linesAndTotal(shown);
        // 8.00, 4.50 and 1.00 add up to the total of 13.50, so the preview shows one consistent
        // reading of the document.
        QCOMPARE(lines, total);
        QCOMPARE(shown.payment->amountPaid, u"13,50"_s);
        QCOMPARE(shown.payment->status, u"Totalmente pago"_s);
        // The payment the server keeps for the document is the second one.
        const BackOfficeWorld::Ticket& issued =
            *std::find_if(world().tickets.cbegin(), world().tickets.cend(),
                          [](const BackOfficeWorld::Ticket& ticket) { return ticket.closed; });
        // The 12.50 recorded in the first try must be gone. If it had stayed, the ticket would
        // hold two payments, 26.00 against a total of 13.50.
        QCOMPARE(issued.payments.size(), 1);
        QCOMPARE(issued.payments.first().amount, u"13.50"_s);
    }

    // Two terminals on one table: the second takes a line off while the
    // first records its payment, so the close starts again. The parts already
    // recorded are cleared on the server before the first says so, and
    // whatever close follows, after "Voltar", issues its own payment only:
    // when the clearing failed, that close clears them first.
    void aRestartedCloseLeavesNoPaymentBehind_data() {
        // clearing says how the server answers the clearing after the change is found, then says
        // what the user does next, and writes is the whole list from the first attempt on.
        QTest::addColumn<QString>("clearing");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QStringList>("writes");
        // The three writes common to all rows: the clearing before the payment, the payment of the
        // old total, and the clearing that follows once the change is found. The last is sent in
        // each row, whatever its answer.
        const QStringList recorded{u"POS.Payment.Clear"_s, u"POS.Payment.Add N Numerário 12.50"_s,
                                   u"POS.Payment.Clear"_s};
        // The server took the clearing, so it holds nothing and Quick may go straight to the
        // close. The total is 8.00 and 2 × 1.50, since one CAFE was taken off.
        QTest::newRow("cleared, then Quick")
            << u"taken"_s << u"Quick"_s << recorded + QStringList{u"POS.Close FS A N 11.00"_s};
        // A close that records a payment clears beforehand in any case, so this row shows a fourth
        // clearing step even though the earlier one was taken.
        QTest::newRow("cleared, then Fechar with cash")
            << u"taken"_s << u"Fechar"_s
            << recorded + QStringList{u"POS.Payment.Clear"_s,
                                      u"POS.Payment.Add N Numerário 11.00"_s,
                                      u"POS.Close FS A N 0"_s};
        // Quick normally clears nothing. Here the old 12.50 is still on the server, so the debt
        // left by the failed clearing is settled first; otherwise the document would carry it as
        // well as the 11.00.
        QTest::newRow("the clearing refused, then Quick clears first")
            << u"refused"_s << u"Quick"_s
            << recorded + QStringList{u"POS.Payment.Clear"_s, u"POS.Close FS A N 11.00"_s};
        QTest::newRow("the clearing dropped, then Previsão clears first")
            << u"dropped"_s << u"Previsão"_s
            << recorded + QStringList{u"POS.Payment.Clear"_s, u"POS.Close VM A N 11.00"_s};
        // The debt also counts for a partial close, which would otherwise meet the old payment on
        // the server.
        QTest::newRow("the clearing refused, then a partial close clears first")
            << u"refused"_s << u"partial"_s
            << recorded + QStringList{u"POS.Payment.Clear"_s, u"POS.PartialClose"_s};
    }
    void aRestartedCloseLeavesNoPaymentBehind() {
        QFETCH(QString, clearing);
        QFETCH(QString, then);
        QFETCH(QStringList, writes);
        openWithTicket();
        const std::unique_ptr<OtherTerminal> other = openOtherTerminal();
        QVERIFY(other);
        QSignalSpy notices(&state(), &ScreenState::notification);
        act(u"Fechar"_s);
        ClassicPaymentScreen* screen = paymentScreen();
        QVERIFY(screen);
        onPaymentScreen(screen->state(), {u"N"_s});
        server().holdNext(u"Mob:POS.Payment.Add"_s);
        // The scripted reply is set for the clearing that comes after the Add. The clearing before
        // it gets its normal answer; failing that one would stop the close before any payment was
        // recorded.
        if (clearing != u"taken") {
            server().enqueueAfter(u"Mob:POS.Payment.Add"_s,
                                  clearing == u"refused"
                                      ? ScriptedReply::text(u"<Status>NOK</Status>"_s)
                                      : ScriptedReply::closeConnection(),
                                  u"Mob:POS.Payment.Clear"_s);
        }
        pay(screen);
        QVERIFY(settle([this] { return server().heldCount() == 1; }));
        // Takes one CAFE off: 12.50 less 1.50 is the 11.00 expected from here on.
        QVERIFY(otherChanges(*other, u"E"_s, kCafe));
        QCOMPARE(other->state().total(), std::optional<double>(11));
        QVERIFY(server().releaseOne());

        // The notice alone does not end the step; the workspace must also be idle before its
        // payment screen is used.
        QVERIFY(settle([&] { return notices.size() > 0 && !state().busy(); }));
        ClassicPaymentScreen* again = paymentScreen();
        QVERIFY(again);
        QCOMPARE(again->state().payableTotal(), 11.0);
        QCOMPARE(requestsOf(u"Mob:POS.Close"_s).size(), 0);
        if (clearing == u"taken") {
            QCOMPARE(notices.last().first().toString(),
                     u"O talão foi alterado noutro posto. As parcelas indicadas foram limpas. "
                     u"Novo total: 11,00."_s);
            // With the clearing taken, the server holds nothing even though no further close has
            // been started.
            QCOMPARE(heldOnTheServer().size(), 0);
        } else {
            QCOMPARE(notices.last().first().toString(),
                     u"O talão foi alterado noutro posto. Não foi possível limpar as parcelas "
                     u"indicadas no servidor; são limpas antes do próximo fecho. Novo total: "
                     u"11,00."_s);
            // The old payment is still there, and the notice says so instead of claiming that the
            // parts were cleared. It also announces the clearing that the next close makes.
            QCOMPARE(heldOnTheServer().size(), 1);
        }
        // Goes back without paying. The debt must outlast the payment screen, since the next close
        // starts from the workspace.
        again->finish();
        QVERIFY(settle([this] { return page<ClassicWorkspace>() != nullptr && !state().busy(); }));

        act(then == u"Quick" ? u"Quick"_s : u"Fechar"_s);
        if (then != u"Quick") {
            screen = paymentScreen();
            QVERIFY(screen);
            // Two units of the first line, TOSTA, come to 8.00; the two CAFE left stay open on the
            // table.
            if (then == u"partial") {
                choosePartial(screen, 2);
            } else {
                onPaymentScreen(screen->state(), {then == u"Fechar" ? u"N"_s : u"preview"_s});
            }
            pay(screen);
        }
        PosInvoice shown;
        QVERIFY(closePreview(&shown));
        QCOMPARE(state().error(), std::nullopt);
        // The fetched list hides the member function of the same name, hence the explicit this.
        QCOMPARE(this->writes(), writes);
        // What the server issued carries the payment the preview shows, no
        // other, and it holds none for what stays open.
        const BackOfficeWorld::Ticket* issued = lastIssued();
        QVERIFY(issued);
        // What the document should bill: the two TOSTA alone for the partial close, else the whole
        // 11.00.
        const double total = then == u"partial" ? 8.0 : 11.0;
        QCOMPARE(billedOnTheServer(*issued), total);
        if (then == u"partial") {
            // A partial close is judged by the one payment its document carries. paidOnTheServer
            // is meant for documents closed whole.
            QCOMPARE(issued->payments.size(), 1);
            QCOMPARE(PosMoney::parseMoney(issued->payments.first().amount), total);
        } else {
            QCOMPARE(paidOnTheServer(*issued), total);
            // Fechar with cash recorded one part; Quick and Previsão put the amount on the close
            // and must leave no part, the old 12.50 included.
            QCOMPARE(issued->payments.size(), then == u"Fechar" ? 1 : 0);
        }
        QCOMPARE(PosMoney::parseMoney(shown.total), total);
        QCOMPARE(PosMoney::parseMoney(shown.payment->amountPaid), total);
        QCOMPARE(heldOnTheServer().size(), 0);
    }

    // A close with a tax id checks it with Pos.Vat first. A ticket changed on
    // another terminal meanwhile is caught before the close goes, also on the
    // roads that record no payment.
    void aTicketChangedWhileItsTaxIdIsChecked_data() {
        // The three roads send no POS.Payment request, so the check of the tax id is the one
        // request between the first comparison and the close.
        QTest::addColumn<QString>("road");
        QTest::newRow("Quick") << u"Quick"_s;
        QTest::newRow("a partial close") << u"partial"_s;
        QTest::newRow("Previsão") << u"Previsão"_s;
    }
    void aTicketChangedWhileItsTaxIdIsChecked() {
        QFETCH(QString, road);
        openWithTicket();
        setTaxId(u"503504564"_s);
        server().clearRequests();
        const std::unique_ptr<OtherTerminal> other = openOtherTerminal();
        QVERIFY(other);
        QSignalSpy notices(&state(), &ScreenState::notification);
        // The sale is placed while the answer to Pos.Vat is held back. The ticket has been
        // compared by then, so the change is found only if it is compared again after the answer.
        server().holdNext(u"Mob:Pos.Vat"_s);
        act(road == u"Quick" ? u"Quick"_s : u"Fechar"_s);
        if (road != u"Quick") {
            ClassicPaymentScreen* screen = paymentScreen();
            QVERIFY(screen);
            if (road == u"partial") {
                // The same two units as elsewhere; here the choice must come to nothing, because
                // the ticket it was made on has changed.
                choosePartial(screen, 2);
            } else {
                onPaymentScreen(screen->state(), {u"preview"_s});
            }
            pay(screen);
        }
        QVERIFY(settle([this] { return server().heldCount() == 1; }));
        QVERIFY(otherChanges(*other, u"I"_s, kAgua));
        QVERIFY(server().releaseOne());

        // Told, or the document previewed instead.
        QVERIFY(settle(
            [&] { return notices.size() > 0 || page<PosInvoicePreviewScreen>() != nullptr; }));
        // The wait above ends on either outcome, so a document issued by mistake fails here at
        // once and not through a time-out.
        QCOMPARE(page<PosInvoicePreviewScreen>(), nullptr);
        QCOMPARE(notices.last().first().toString(),
                 u"O talão foi alterado noutro posto. As parcelas indicadas foram limpas. Novo "
                 u"total: 13,50."_s);
        ClassicPaymentScreen* again = paymentScreen();
        QVERIFY(again);
        QCOMPARE(again->state().payableTotal(), 13.5);
        // The tax id went out and nothing after it, neither a close nor a partial close nor a
        // clearing.
        QCOMPARE(writes(), QStringList{u"Pos.Vat"_s});
        QCOMPARE(closedTickets(), 0);
        QCOMPARE(world().partialCloses.size(), 0);
    }

    // The preview lists the lines of the document the server issued, read
    // back with its fiscal data; the client's own only when the read-back
    // carries none. An issued total other than the one paid is told.
    void thePreviewShowsTheIssuedLines_data() {
        // soldLate puts a sale between the last comparison and the billing; readBackLines decides
        // whether the fiscal reply names the lines. The two together settle which lines and which
        // total the preview can know.
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("soldLate");
        QTest::addColumn<bool>("readBackLines");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("error");
        const QStringList held{u"TOSTA"_s, u"CAFE"_s};
        const QStringList issued{u"TOSTA"_s, u"CAFE"_s, u"AGUA"_s};
        // The difference is 13.50 less 12.50, so 1.00 is left to collect.
        const QString differs =
            u"O documento emitido tem o total 13,50, diferente do valor registado (12,50). "
            u"Falta cobrar 1,00 €."_s;
        QTest::newRow("a line sold after the last read")
            << false << true << true << issued << u"13,50"_s << differs;
        QTest::newRow("Quick, a line sold after the last read")
            << true << true << true << issued << u"13,50"_s << differs;
        QTest::newRow("a read-back without line rows")
            << false << false << false << held << u"12,50"_s << QString();
        // The client has its two lines and the server's total, so the preview lists 12.50 worth of
        // lines under a total of 13,50. This is the one row in which lines and total do not agree.
        QTest::newRow("a read-back without line rows, a line sold after the last read")
            << false << true << false << held << u"13,50"_s << differs;
    }
    void thePreviewShowsTheIssuedLines() {
        QFETCH(bool, quick);
        QFETCH(bool, soldLate);
        QFETCH(bool, readBackLines);
        QFETCH(QStringList, listed);
        QFETCH(QString, total);
        QFETCH(QString, error);
        openWithTicket();
        world().fiscalWithoutLines = !readBackLines;
        if (soldLate) {
            // Sold on another terminal as the close is on its way.
            server().setHandler(u"Mob:POS.Close"_s,
                                [close = server().handler(u"Mob:POS.Close"_s)](
                                    const RecordedRequest& request, BackOfficeWorld& world) {
                                    // The sale comes first and the close is handled after it, so
                                    // the server bills three lines while the request still carries
                                    // the payment for two.
                                    BackOfficeActions::sellAsAnotherTerminal(
                                        world, u"0"_s, line(u"AGUA"_s, u"1"_s, u"1.00"_s));
                                    return close(request, world);
                                });
        }
        QSignalSpy notices(&state(), &ScreenState::notification);
        act(quick ? u"Quick"_s : u"Fechar"_s);
        if (!quick) {
            ClassicPaymentScreen* screen = paymentScreen();
            QVERIFY(screen);
            onPaymentScreen(screen->state(), {u"N"_s});
            pay(screen);
        }
        QVERIFY(settle([this] { return page<PosInvoicePreviewScreen>() != nullptr; }));
        // The error is set while the preview is still open, and is checked once more after it has
        // closed.
        QCOMPARE(state().error(), error.isEmpty() ? std::nullopt : std::optional<QString>(error));
        if (!error.isEmpty()) {
            QVERIFY(!notices.isEmpty());
            QCOMPARE(notices.last().first().toString(), error);
        }
        // The preview warns of the difference, and of nothing else.
        QCOMPARE(page<PosInvoicePreviewScreen>()->warningLine()->isVisible(), !error.isEmpty());
        QCOMPARE(page<PosInvoicePreviewScreen>()->warningLine()->text(), error);
        PosInvoice shown;
        QVERIFY(closePreview(&shown));
        QCOMPARE(referencesOf(shown), listed);
        QCOMPARE(shown.total, total);
        // Left out for the row in which the lines are the client's own and the total is the
        // server's, since those differ by the AGUA at 1.00.
        if (readBackLines || !soldLate) {
            const auto [lines, sum] = linesAndTotal(shown);
            QCOMPARE(lines, sum);
        }
        QCOMPARE(shown.payment->amountPaid, u"12,50"_s);
        // The payment of 12,50 covers the whole document or, after the late sale, only part of the
        // 13,50; the status must follow the issued total.
        QCOMPARE(shown.payment->status, soldLate ? u"Pagamento parcial"_s : u"Totalmente pago"_s);
        QCOMPARE(requestsOf(u"Mob:POS.Close"_s).size(), 1);
        QCOMPARE(closedTickets(), 1);
        // The message stays with the workspace once the preview is closed.
        QCOMPARE(state().error(), error.isEmpty() ? std::nullopt : std::optional<QString>(error));
    }

    // Two terminals on one table: the second sells a line or takes one off
    // while the first's close is on its way. The server bills the ticket as
    // it then stands; the first says what is left to settle and which way,
    // in money, on the notification bar and on the preview until it closes.
    void aLineChangedWhileTheCloseIsOnItsWay_data() {
        // billed is the server's total after the change and left the sentence on the money. The
        // payment is 12.50 in each row: 13.50 leaves 1.00 to collect, 11.00 leaves 1.50 to give
        // back.
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QString>("command");
        QTest::addColumn<double>("billed");
        QTest::addColumn<QString>("left");
        QTest::newRow("a line sold") << false << u"I"_s << 13.5 << u"Falta cobrar 1,00 €."_s;
        QTest::newRow("Quick, a line sold") << true << u"I"_s << 13.5 << u"Falta cobrar 1,00 €."_s;
        QTest::newRow("a line taken off") << false << u"E"_s << 11.0 << u"A devolver 1,50 €."_s;
    }
    void aLineChangedWhileTheCloseIsOnItsWay() {
        QFETCH(bool, quick);
        QFETCH(QString, command);
        QFETCH(double, billed);
        QFETCH(QString, left);
        openWithTicket();
        const std::unique_ptr<OtherTerminal> other = openOtherTerminal();
        QVERIFY(other);
        QSignalSpy notices(&state(), &ScreenState::notification);
        // The close is stopped before the server acts on it, so the other terminal can still
        // change the ticket. Held after acting, the document would already be billed and the
        // change would belong to the next ticket.
        server().holdNextBeforeActing(u"Mob:POS.Close"_s);
        act(quick ? u"Quick"_s : u"Fechar"_s);
        if (!quick) {
            ClassicPaymentScreen* screen = paymentScreen();
            QVERIFY(screen);
            onPaymentScreen(screen->state(), {u"N"_s});
            pay(screen);
        }
        QVERIFY(settle([this] { return server().heldCount() == 1; }));
        // "I" sells an AGUA at 1.00, "E" takes a CAFE at 1.50 off; both are done before the close
        // goes on.
        QVERIFY(otherChanges(*other, command, command == u"I" ? kAgua : kCafe));
        QCOMPARE(other->state().total(), std::optional<double>(billed));
        QVERIFY(server().releaseOne());

        QVERIFY(settle([this] { return page<PosInvoicePreviewScreen>() != nullptr; }));
        // The placeholder is filled before the sentence on the money is appended. formatMoney
        // writes the comma, as in "13,50".
        const QString told =
            u"O documento emitido tem o total %1, diferente do valor registado "
            u"(12,50). "_s.arg(PosMoney::formatMoney(billed)) +
            left;
        QVERIFY(!notices.isEmpty());
        QCOMPARE(notices.last().first().toString(), told);
        // Searched under the first terminal's navigator, so a bar of the second terminal cannot be
        // mistaken for it.
        auto* bar = m_navigator->findChild<NotificationBar*>();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->text(), told);
        PosInvoicePreviewScreen* preview = page<PosInvoicePreviewScreen>();
        QVERIFY(preview->warningLine()->isVisible());
        QCOMPARE(preview->warningLine()->text(), told);
        // It stays with the document, whatever the user does there.
        preview->widePill()->click();
        QCOMPARE(preview->state().layout(), PreviewLayout::mm80);
        QVERIFY(preview->warningLine()->isVisible());
        QCOMPARE(preview->warningLine()->text(), told);
        // Quick with a line sold has the same command as the first row and would overwrite its
        // pictures under the same name.
        if (!quick) {
            const QString name = u"classic_close_issued_for_another_total_"_s + command;
            saveSnapshot(m_navigator.get(), QSize(1280, 800), name);
            // The configured language is kept and put back below, along with the layout direction,
            // so the pictures in Arabic leave no trace in the tests that run afterwards.
            const std::optional<QString> configured = PosLocaleController::configuredCode();
            PosLocaleController::useConfiguredCode(u"ar"_s);
            m_navigator->setLayoutDirection(Qt::RightToLeft);
            preview->retranslate();
            saveSnapshot(m_navigator.get(), QSize(1280, 800), name + u"_ar"_s);
            PosLocaleController::useConfiguredCode(configured);
            m_navigator->setLayoutDirection(Qt::LeftToRight);
            // The warning must read as it did when it was told, also after the preview was
            // translated again.
            QCOMPARE(preview->warningLine()->text(), told);
        }

        PosInvoice shown;
        QVERIFY(closePreview(&shown));
        QCOMPARE(PosMoney::parseMoney(shown.total), billed);
        QCOMPARE(shown.payment->amountPaid, u"12,50"_s);
        // The message stays with the workspace after the preview has closed, because the money
        // still has to be settled.
        QCOMPARE(state().error(), std::optional<QString>(told));
        // The server billed the ticket as the second terminal left it, and
        // took what the first recorded.
        const BackOfficeWorld::Ticket* issued = lastIssued();
        QVERIFY(issued);
        QCOMPARE(billedOnTheServer(*issued), billed);
        // The client recorded 12.50 and no more: the difference is reported to the user, not
        // corrected by a second payment.
        QCOMPARE(paidOnTheServer(*issued), 12.5);
        QCOMPARE(requestsOf(u"Mob:POS.Close"_s).size(), 1);
        QCOMPARE(closedTickets(), 1);
    }

    // Taps not yet answered belong to the ticket. Opening the payment screen before them would
    // offer a total that is already out of date.
    void fecharWaitsForPendingTaps() {
        openWithTicket();
        // One hold for each of the three taps, so each answer has to be released by hand.
        for (int i = 0; i < 3; ++i) {
            server().holdNext(u"Mob:POS.Insert"_s);
        }
        for (int i = 0; i < 3; ++i) {
            state()._insert(ClassicArticle{u"CAFE"_s, u"Café"_s, u"Bebidas"_s}, keypad(), {});
        }
        act(u"Fechar"_s);
        for (int i = 0; i < 3; ++i) {
            // One request is held at a time, which shows that the inserts go out one after the
            // other. The waiting text must still stand and no payment screen be open while any of
            // the three is out.
            QVERIFY(settle([this] { return server().heldCount() == 1; }));
            QCOMPARE(state().error(), std::optional<QString>(u"A terminar pedidos pendentes..."_s));
            QVERIFY(state().busy());
            QCOMPARE(page<ClassicPaymentScreen>(), nullptr);
            QVERIFY(server().releaseOne());
        }
        ClassicPaymentScreen* screen = paymentScreen();
        QVERIFY(screen);
        // Each tap adds a CAFE at 0.80, so the screen opens on 14.90. A total of 12.50 or one in
        // between would mean that it opened too early.
        QCOMPARE(screen->state().payableTotal(), 12.5 + 3 * 0.8);
        QCOMPARE(state().error(), std::nullopt);
        screen->finish();
        QVERIFY(settle([this] { return !state().busy() && page<ClassicWorkspace>(); }));
        QCOMPARE(writes(), QStringList());
    }

    // A refused or unanswered request before the close stops it there: the
    // close is not sent, later payment parts neither, and the ticket stays.
    void failsBeforeTheClose_data() {
        // Each row names the request that fails and lists the writes up to and including it.
        // Anything after the failure would make the list longer.
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("sent");
        // The server's refusal is appended to the message, so the rows reuse the text of the
        // reply.
        const QString nok = u"<Status>NOK</Status>"_s;
        QTest::newRow("Pos.Vat refused")
            << QStringList{u"N"_s} << u"Mob:Pos.Vat"_s << false
            << u"Exception: Pos.Vat retornou erro: "_s + nok << QStringList{u"Pos.Vat"_s};
        QTest::newRow("Pos.Vat unanswered")
            << QStringList{u"N"_s} << u"Mob:Pos.Vat"_s << true
            << u"Exception: Pos.Vat retornou erro: sem resposta"_s << QStringList{u"Pos.Vat"_s};
        QTest::newRow("payments not cleared")
            << QStringList{u"N"_s} << u"Mob:POS.Payment.Clear"_s << false
            << u"Exception: Não foi possível limpar os pagamentos do talão. "_s + nok
            << QStringList{u"Pos.Vat"_s, u"POS.Payment.Clear"_s};
        // "second Add" is a mark for the test body and not a route: the first part of 5.00 is
        // taken and the one of 7.50 refused.
        QTest::newRow("the second part refused")
            << QStringList{u"N"_s, u"5"_s, u"+"_s, u"M"_s, u"7,5"_s, u"+"_s} << u"second Add"_s
            << false << u"Exception: Não foi possível adicionar o pagamento Multibanco. "_s + nok
            << QStringList{u"Pos.Vat"_s, u"POS.Payment.Clear"_s,
                           u"POS.Payment.Add N Dinheiro 5.00"_s,
                           u"POS.Payment.Add M Multibanco 7.50"_s};
        // No reply came, so nothing follows the message and the expected text ends with its blank.
        QTest::newRow("the one part unanswered")
            << QStringList{u"V"_s} << u"Mob:POS.Payment.Add"_s << true
            << u"Exception: Não foi possível adicionar o pagamento Visa. "_s
            << QStringList{u"Pos.Vat"_s, u"POS.Payment.Clear"_s, u"POS.Payment.Add V Visa 12.50"_s};
    }
    void failsBeforeTheClose() {
        QFETCH(QStringList, script);
        QFETCH(QString, failing);
        QFETCH(bool, dropped);
        QFETCH(QString, expected);
        QFETCH(QStringList, sent);
        openWithTicket();
        setTaxId(u"503504564"_s);
        server().clearRequests();
        const ScriptedReply reply = dropped ? ScriptedReply::closeConnection()
                                            : ScriptedReply::text(u"<Status>NOK</Status>"_s);
        if (failing == u"second Add") {
            // Lets the first Add through and answers the one after it with the scripted reply. A
            // plain enqueue would meet the first part.
            server().enqueueAfter(u"Mob:POS.Payment.Add"_s, reply, u"Mob:POS.Payment.Add"_s);
        } else {
            server().enqueue(reply, failing);
        }
        act(u"Fechar"_s);
        ClassicPaymentScreen* screen = paymentScreen();
        QVERIFY(screen);
        onPaymentScreen(screen->state(), script);
        pay(screen);
        QVERIFY(settle([this] { return !state().busy() && state().error().has_value(); }));
        QCOMPARE(*state().error(), expected);
        QCOMPARE(writes(), sent);
        // The failure leaves the ticket on the screen with its two lines, so the close can be
        // tried again.
        QCOMPARE(state().lines().size(), 2);
        QCOMPARE(page<ClassicWorkspace>(), m_workspace.data());
    }

    // --- after the close was sent -----------------------------------------

    void closeFaults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("expected");
        QTest::newRow("series fault") << u"series"_s
                                      << u"Exception: Série/numeração deste documento não "
                                         u"configurada no servidor."_s;
        QTest::newRow("accepted, still on the table") << u"kept"_s << kPending;
        QTest::newRow("accepted, three dropped reads") << u"dropped"_s << kPending;
        QTest::newRow("six fiscal reads without identity") << u"fiscal"_s << kFiscal;
        QTest::newRow("unreadable tax summary") << u"iva"_s << kFiscal;
        QTest::newRow("a blank close reply") << u"blank"_s << u"Exception: ClosePOS sem resposta"_s;
        QTest::newRow("another close fault")
            << u"other"_s << u"Exception: Erro do servidor ao fechar o documento."_s;
    }
    void closeFaults() {
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        openWithTicket();
        if (fault == u"series") {
            // The scripted reply takes the place of the server's own, so the close is not carried
            // out. The known fault code gives a message of its own, unlike the free text of the
            // "other" row.
            server().enqueue(ScriptedReply::fault(u"ERRO_TALAO_SERIE_NULA"_s), u"Mob:POS.Close"_s);
        } else if (fault == u"kept") {
            // The server accepts the close but the table goes on showing the ticket with its
            // lines. The client may not claim success, nor that nothing happened.
            world().closeKeepsTicketOpen = true;
        } else if (fault == u"dropped") {
            // Three drops for the three confirmation reads a close makes; with fewer, the last
            // read would answer and confirm it.
            for (int i = 0; i < 3; ++i) {
                server().enqueueAfter(u"Mob:POS.Close"_s, ScriptedReply::closeConnection(),
                                      u"Mob:POS.Get"_s);
            }
        } else if (fault == u"fiscal") {
            // One short reply for each of the six fiscal reads. A seventh read would bring the
            // identity, so the fault also checks that the client stops at six.
            world().fiscalReadsWithoutIdentity = 6;
        } else if (fault == u"blank") {
            // The server did nothing, and the blank reply tells nothing, so the confirmation reads
            // decide: the ticket is still there, which ends in the text of a missing answer.
            server().enqueue(ScriptedReply::text(u"  "_s), u"Mob:POS.Close"_s);
        } else if (fault == u"other") {
            server().enqueue(ScriptedReply::fault(u"Documento bloqueado"_s), u"Mob:POS.Close"_s);
        } else {
            // Reached for the row with the unreadable tax summary: the XML breaks off in the
            // middle, after the document was issued and identified.
            server().enqueue(ScriptedReply::text(u"<soap:Envelope><NewDataSet"_s),
                             u"Mob:Pos.IVA"_s);
        }
        act(u"Quick"_s);
        // The request log is part of the condition, so that an error from before the close cannot
        // end the wait.
        QVERIFY(settle([&] {
            return !state().busy() && !requestsOf(u"Mob:POS.Close"_s).isEmpty() &&
                   state().error().has_value();
        }));
        QCOMPARE(*state().error(), expected);
        QCOMPARE(page<PosInvoicePreviewScreen>(), nullptr);
        if (fault == u"fiscal") {
            QCOMPARE(fiscalReads(), 6);
        }
    }

    // After an accepted close an expired session ends the close as itself,
    // at once: no further read, no message that sends to the history.
    void sessionExpiresAfterTheClose_data() {
        // where holds the route and, after a blank, the version of the read that expires; the tax
        // summary has no version to tell apart. fiscal is the number of version 2.0 reads made by
        // then.
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("fiscal");
        QTest::newRow("confirmation read") << u"Mob:POS.Get 0.1"_s << 0;
        QTest::newRow("fiscal read") << u"Mob:POS.Get 2.0"_s << 1;
        QTest::newRow("tax summary") << u"Mob:Pos.IVA"_s << 1;
    }
    void sessionExpiresAfterTheClose() {
        QFETCH(QString, where);
        QFETCH(int, fiscal);
        int warnings = 0;
        // Counts how often the user is told that the session ended. It refers to the local
        // counter, so it must be taken back before the test returns.
        PosSessionNavigation::setWarningHook([&warnings]() -> QCoro::Task<> {
            ++warnings;
            co_return;
        });
        openWithTicket();
        const QStringList parts = where.split(u' ');
        const auto answer = server().handler(parts.first());
        auto closed = std::make_shared<bool>(false);
        // Marks the moment of the close, since reads of the same version are also made before it
        // and must get normal answers.
        server().setHandler(u"Mob:POS.Close"_s,
                            [close = server().handler(u"Mob:POS.Close"_s), closed](
                                const RecordedRequest& request, BackOfficeWorld& world) {
                                *closed = true;
                                return close(request, world);
                            });
        auto expired = std::make_shared<bool>(false);
        const QString version = parts.value(1);
        server().setHandler(parts.first(),
                            [answer, closed, expired, version](const RecordedRequest& request,
                                                               BackOfficeWorld& world) {
                                // Expires a single request: the first of the wanted version after
                                // the close. Later ones would be answered normally, so a client
                                // that tried again would succeed and be found out by the counts
                                // below.
                                if (*closed && !*expired &&
                                    (version.isEmpty() || request.version.trimmed() == version)) {
                                    *expired = true;
                                    return ScriptedReply::fault(u"Sessão expirada"_s);
                                }
                                return answer(request, world);
                            });
        act(u"Quick"_s);
        QVERIFY(settle([&] { return *expired && !state().busy() && state().error(); }));
        PosSessionNavigation::setWarningHook({});
        // One warning, although the expiry passes through several layers of the close on its way
        // out.
        QCOMPARE(warnings, 1);
        QCOMPARE(*state().error(), u"A sessão terminou. Volte a entrar."_s);
        QCOMPARE(fiscalReads(), fiscal);
        QCOMPARE(page<PosInvoicePreviewScreen>(), nullptr);
        if (where == u"Mob:POS.Get 0.1") {
            // The two reads of the close and one after it; no second one.
            int reads = 0;
            for (const RecordedRequest& request : requestsOf(u"Mob:POS.Get"_s)) {
                reads += request.version.trimmed() == u"0.1" ? 1 : 0;
            }
            // A fourth read of version 0.1 would mean that the expired session was treated like a
            // dropped read and tried again.
            QCOMPARE(reads, 3);
        }
    }

    // The reply of a refused close is for whoever asks for it, not for the
    // log of every day.
    void closeFaultLoggedOnlyWhenAsked_data() {
        QTest::addColumn<bool>("asked");
        QTest::newRow("by default") << false;
        QTest::newRow("with pos.sales.close.debug") << true;
    }
    void closeFaultLoggedOnlyWhenAsked() {
        QFETCH(bool, asked);
        // Rules from the environment would decide by themselves what is logged, so the row for the
        // default could not be judged.
        if (!asked && (qEnvironmentVariableIsSet("QT_LOGGING_RULES") ||
                       qEnvironmentVariableIsSet("QT_LOGGING_CONF"))) {
            QSKIP("the environment sets its own logging rules");
        }
        // A Qt message handler is a plain function and can capture nothing, hence the static
        // variables. They outlive the row, so the list is emptied before use.
        static QStringList logged;
        static QtMessageHandler previous = nullptr;
        logged.clear();
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (QByteArrayView(context.category) == "pos.sales.close") {
                    logged.append(text);
                }
                // Passes each message on to the handler that was installed before, so the normal
                // output of the test run is kept.
                previous(type, context, text);
            });
        if (asked) {
            QLoggingCategory::setFilterRules(u"pos.sales.close.debug=true"_s);
        }
        openWithTicket();
        server().enqueue(ScriptedReply::fault(u"ERRO_TALAO_SERIE_NULA"_s), u"Mob:POS.Close"_s);
        act(u"Quick"_s);
        // The outcome is stored and checked later: a failing QVERIFY returns at once and would
        // leave the logging rules and the handler changed for the tests that follow.
        const bool ended = settle([this] { return !state().busy() && state().error(); });
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QVERIFY(ended);
        if (asked) {
            QCOMPARE(logged.size(), 1);
            // The raw reply is logged, fault code included, while the user sees the translated
            // message.
            QVERIFY(logged.first().startsWith(u"Classic POS.Close erro: <"_s));
            QVERIFY(logged.first().contains(u"ERRO_TALAO_SERIE_NULA"_s));
        } else {
            QCOMPARE(logged, QStringList());
        }
    }

    // Faults after an accepted close that the client must overcome by itself. confirmations is the
    // number of reads of the table it takes until the close counts as confirmed.
    void closeRecovers_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("confirmations");
        QTest::newRow("a dropped first confirmation read") << u"dropped"_s << 2;
        QTest::newRow("two dropped confirmation reads, the third confirms")
            << u"dropped twice"_s << 3;
        QTest::newRow("the ticket still named, without lines") << u"named"_s << 1;
        QTest::newRow("an unreadable first fiscal reply") << u"unreadable"_s << 1;
        QTest::newRow("identity at the third fiscal read") << u"late"_s << 1;
    }
    void closeRecovers() {
        QFETCH(QString, fault);
        QFETCH(int, confirmations);
        openWithTicket();
        const QString ticket = state().ticketNumber();
        if (fault.startsWith(u"dropped")) {
            // Starts at 1 for a single drop and at 0 for two, so "dropped" queues one broken read
            // and "dropped twice" two. A third would end the close as pending.
            for (int i = fault == u"dropped" ? 1 : 0; i < 2; ++i) {
                server().enqueueAfter(u"Mob:POS.Close"_s, ScriptedReply::closeConnection(),
                                      u"Mob:POS.Get"_s);
            }
        } else if (fault == u"named") {
            // The table still names the closed ticket, which has no lines left.
            const auto close = server().handler(u"Mob:POS.Close"_s);
            // The close handler is wrapped to mark its moment, and the read handler to answer
            // differently from then on; before the close both work as usual.
            const auto get = server().handler(u"Mob:POS.Get"_s);
            auto closed = std::make_shared<bool>(false);
            server().setHandler(u"Mob:POS.Close"_s, [close, closed](const RecordedRequest& request,
                                                                    BackOfficeWorld& world) {
                *closed = true;
                return close(request, world);
            });
            server().setHandler(
                u"Mob:POS.Get"_s,
                [get, closed, ticket](const RecordedRequest& request, BackOfficeWorld& world) {
                    const QString version = request.version.trimmed();
                    // The table still names the ticket. Whether it was closed must therefore be
                    // judged by its lines, which the next answer leaves empty.
                    if (*closed && version == u"0.1") {
                        return ScriptedReply::result(
                            u"Mob"_s,
                            u"<NewDataSet><Table><Talao>%1</Talao><Mesa>0</Mesa>"
                            u"<Tipo_Documento>%2</Tipo_Documento></Table></NewDataSet>"_s.arg(
                                ticket, world.documentType));
                    }
                    if (*closed && version == u"1.0") {
                        return ScriptedReply::result(u"Mob"_s, u"<NewDataSet/>"_s);
                    }
                    // The fiscal read has version 2.0 and reaches the real handler, so the
                    // document itself is complete.
                    return get(request, world);
                });
        } else if (fault == u"unreadable") {
            const auto get = server().handler(u"Mob:POS.Get"_s);
            auto spoiled = std::make_shared<bool>(false);
            server().setHandler(u"Mob:POS.Get"_s, [get, spoiled](const RecordedRequest& request,
                                                                 BackOfficeWorld& world) {
                // Spoils the first fiscal reply and lets the second through, so an unreadable
                // reply must be tried again like one without identity.
                if (!*spoiled && request.version.trimmed() == u"2.0") {
                    *spoiled = true;
                    return ScriptedReply::text(u"<soap:Envelope><NewDataSet"_s);
                }
                return get(request, world);
            });
        } else {
            // Two replies without identity; the third fiscal read brings it.
            world().fiscalReadsWithoutIdentity = 2;
        }
        act(u"Quick"_s);
        QVERIFY(closePreview());
        QCOMPARE(state().error(), std::nullopt);
        // One read when the first is good, two after an unreadable one, three when the identity
        // arrives late.
        QCOMPARE(fiscalReads(), fault == u"unreadable" ? 2 : fault == u"late" ? 3 : 1);
        QCOMPARE(readsAfterTheClose(), confirmations);
        QCOMPARE(requestsOf(u"Mob:POS.Close"_s).size(), 1);
    }

    // A close whose reply is lost, or answered by a gateway in its place,
    // after or before the server carried it out: the reads that confirm a
    // close tell which, and the close is never sent again on its own.
    void lostCloseReply_data() {
        // lost is the way the answer goes missing, acted whether the server issued the document
        // before that. The client cannot see acted; it has to find out from the reads.
        QTest::addColumn<QString>("lost");
        QTest::addColumn<bool>("acted");
        // Empty: the document is previewed.
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("reads");
        QTest::newRow("dropped after the document was issued")
            << u"dropped"_s << true << QString() << 1;
        QTest::newRow("blank after the document was issued")
            << u"blank"_s << true << QString() << 1;
        QTest::newRow("silent after the document was issued, up to the limit")
            << u"silent"_s << true << QString() << 1;
        // Nothing was issued, and each of the three reads shows the ticket with its lines, so the
        // close ends as unanswered and not as pending.
        QTest::newRow("dropped before the server acted") << u"dropped"_s << false << kNoReply << 3;
        QTest::newRow("silent before the server acted, up to the limit")
            << u"silent"_s << false << kNoReply << 3;
        // Issued, but no read answers. The client knows nothing either way and may not invite the
        // user to close again.
        QTest::newRow("dropped after the document was issued, every read dropped")
            << u"unread"_s << true << kPending << 3;
        QTest::newRow("a gateway's page after the document was issued")
            << u"gateway"_s << true << QString() << 1;
        // The reads show the ticket as it was, just as after a dropped connection, but a gateway's
        // page ends as pending: it is no proof that the request was not passed on.
        QTest::newRow("a gateway's page before the server acted")
            << u"gateway"_s << false << kPending << 3;
    }
    void lostCloseReply() {
        QFETCH(QString, lost);
        QFETCH(bool, acted);
        QFETCH(QString, error);
        QFETCH(int, reads);
        openWithTicket();
        const ScriptedReply reply = lost == u"silent"  ? ScriptedReply::silence()
                                    : lost == u"blank" ? ScriptedReply::text(u"  "_s)
                                    : lost == u"gateway"
                                        ? ScriptedReply::bytes(
                                              "<html><head><title>502 Bad Gateway</title>"
                                              "</head><body><h1>502 Bad Gateway</h1><hr>"
                                              "</body></html>",
                                              "text/html", 502)
                                        : ScriptedReply::closeConnection();
        // Either the server does its work and its answer is replaced, or the scripted reply comes
        // instead of the work.
        if (acted) {
            server().enqueueAfterActing(reply, u"Mob:POS.Close"_s);
        } else {
            server().enqueue(reply, u"Mob:POS.Close"_s);
        }
        if (lost == u"unread") {
            for (int i = 0; i < 3; ++i) {
                server().enqueueAfter(u"Mob:POS.Close"_s, ScriptedReply::closeConnection(),
                                      u"Mob:POS.Get"_s);
            }
        }
        act(u"Quick"_s);
        // Keeps the time at which the close was made, so the reads can be compared with it further
        // down.
        qint64 closeMade = 0;
        if (lost == u"silent") {
            QVERIFY(settle([this] { return !requestsOf(u"Mob:POS.Close"_s).isEmpty(); }));
            closeMade = madeAtMicros(requestsOf(u"Mob:POS.Close"_s).constFirst());
            // Stops one millisecond short of the limit, where the close must still be waiting, and
            // then steps over it.
            m_clock->advance(SoapPostOptions::kCloseTimeout - 1ms);
            QVERIFY(state().busy());
            m_clock->advance(1ms);
        }
        if (error.isEmpty()) {
            // Gone from the table: the document as for an accepted reply.
            PosInvoice shown;
            QVERIFY(closePreview(&shown));
            QCOMPARE(state().error(), std::nullopt);
            QCOMPARE(shown.items.size(), 2);
            QCOMPARE(shown.total, u"12,50"_s);
            // Once the ticket is gone from the table, the fiscal data is read as after a normal
            // reply.
            QCOMPARE(fiscalReads(), 1);
            QVERIFY(state().lines().isEmpty());
        } else {
            QVERIFY(settle([this] { return !state().busy() && state().error().has_value(); }));
            QCOMPARE(*state().error(), error);
            QCOMPARE(page<PosInvoicePreviewScreen>(), nullptr);
            // Without confirmation there is no document to ask for, so no fiscal read may go out.
            QCOMPARE(fiscalReads(), 0);
        }
        // One POS.Close in the log: a lost answer leads to reads, not to a second close that could
        // issue a second document.
        QCOMPARE(requestsOf(u"Mob:POS.Close"_s).size(), 1);
        QCOMPARE(closedTickets(), acted ? 1 : 0);
        // Compared before the ticket is closed again below, because that close adds reads of its
        // own to the count.
        QCOMPARE(readsAfterTheClose(), reads);
        if (lost == u"silent") {
            // Each read was made once the close's whole time-out had passed.
            for (const RecordedRequest& read : requestsAfterTheClose(u"Mob:POS.Get"_s)) {
                QVERIFY2(madeAtMicros(read) >= closeMade + kCloseTimeoutMicros,
                         qPrintable(read.comId));
            }
        }
        if (!acted) {
            // Nothing was done: the ticket shows as it is, and closing it again is safe.
            QCOMPARE(state().lines().size(), 2);
            act(u"Quick"_s);
            QVERIFY(closePreview());
            // Two requests and one document: the first close left nothing behind.
            QCOMPARE(closedTickets(), 1);
            QCOMPARE(requestsOf(u"Mob:POS.Close"_s).size(), 2);
        }
    }

    // A close whose reply was lost before the server acted: "ClosePOS sem
    // resposta" (a new close is safe) only when the last confirmation read
    // answered and showed the ticket with its lines; otherwise the close may
    // still be carried out, and it ends as pending.
    void theLastConfirmationReadDecides_data() {
        // One character for each confirmation read in turn: "+" is answered, "-" dropped.
        QTest::addColumn<QString>("reads");
        QTest::addColumn<QString>("error");
        QTest::newRow("answered, dropped, dropped") << u"+--"_s << kPending;
        // Two answers showed the open ticket, yet the last read failed, and the close may have
        // been carried out since. The outcome is pending.
        QTest::newRow("answered, answered, dropped") << u"++-"_s << kPending;
        QTest::newRow("answered, dropped, answered") << u"+-+"_s << kNoReply;
        // Two drops do not matter once the last read answers and shows the lines.
        QTest::newRow("dropped, dropped, answered") << u"--+"_s << kNoReply;
        QTest::newRow("answered three times") << u"+++"_s << kNoReply;
    }
    void theLastConfirmationReadDecides() {
        QFETCH(QString, reads);
        QFETCH(QString, error);
        openWithTicket();
        // The close is dropped unread; each confirmation read after it
        // begins with the table's open ticket, answered or dropped in turn.
        auto closed = std::make_shared<bool>(false);
        // Counts the confirmation reads; shared by pointer because the handler is copied into the
        // server.
        auto read = std::make_shared<qsizetype>(0);
        server().setHandler(u"Mob:POS.Close"_s, [closed](const RecordedRequest&, BackOfficeWorld&) {
            *closed = true;
            return ScriptedReply::closeConnection();
        });
        server().setHandler(u"Mob:POS.Get"_s,
                            [get = server().handler(u"Mob:POS.Get"_s), closed, read, reads](
                                const RecordedRequest& request, BackOfficeWorld& world) {
                                // The counter moves only when the tests before it hold, so other
                                // reads do not use up a character. For "+-+" the second read takes
                                // the counter from 1 to 2 and looks at position 1, a "-". Reads
                                // beyond the text are answered normally.
                                if (*closed && request.version.trimmed() == u"0.1" &&
                                    request.query.trimmed() == u"-0" && (*read)++ < reads.size() &&
                                    reads.at(*read - 1) == u'-') {
                                    return ScriptedReply::closeConnection();
                                }
                                return get(request, world);
                            });
        act(u"Quick"_s);
        QVERIFY(settle([this] { return !state().busy() && state().error().has_value(); }));
        QCOMPARE(*state().error(), error);
        QCOMPARE(requestsOf(u"Mob:POS.Close"_s).size(), 1);
        // Three reads in each row, also when the first one answered: an open ticket is no final
        // answer until the last.
        QCOMPARE(readsAfterTheClose(), 3);
        QCOMPARE(closedTickets(), 0);
        QCOMPARE(page<PosInvoicePreviewScreen>(), nullptr);
    }

    // A close that the server leaves unanswered says so, over the veil, a
    // few seconds in; the answer takes the words away with the veil.
    void aSilentCloseSaysItWaitsForTheServer() {
        openWithTicket();
        // The close is held without an answer, so the time that passes is the test's to decide.
        server().holdNext(u"Mob:POS.Close"_s);
        const std::chrono::milliseconds before = advanced();
        act(u"Quick"_s);
        QVERIFY(settle([this] { return server().heldCount() == 1; }));
        const std::chrono::milliseconds slow(ClassicPosScreenState::kSlowReplyMs);
        // Time that has passed since the press on Quick already counts towards the wait, so it is
        // taken off below. The check that it is short of the limit keeps the step from turning
        // negative.
        const std::chrono::milliseconds waited = advanced() - before;
        QVERIFY(waited < slow);
        auto* words = m_workspace->screen()->findChild<QWidget*>(u"serverWait"_s);
        QVERIFY(words);
        QVERIFY(state().busy());
        QVERIFY(!words->isVisible());
        // Brings the wait to one millisecond before the limit, with the words still hidden; the
        // next millisecond must show them.
        m_clock->advance(slow - waited - 1ms);
        QVERIFY(!words->isVisible());
        m_clock->advance(1ms);
        QVERIFY(words->isVisible());
        // The words are also given to screen readers, so the accessible name is compared.
        QCOMPARE(words->accessibleName(), u"A aguardar resposta do servidor…"_s);
        saveSnapshot(m_navigator.get(), QSize(1280, 800), u"classic_close_waiting"_s);
        QVERIFY(server().releaseOne());
        QVERIFY(closePreview());
        // The screen draws the end of the step on its next frame.
        QVERIFY(settle([words] { return !words->isVisible(); }));
        QCOMPARE(closedTickets(), 1);
    }

    // Pos.Vat has a limit of 15 seconds of its own. When it runs out the close stops there, since
    // nothing was sent that could have issued a document.
    void vatWithoutAnswerTimesOut() {
        openWithTicket();
        setTaxId(u"503504564"_s);
        server().clearRequests();
        server().enqueue(ScriptedReply::silence(), u"Mob:Pos.Vat"_s);
        act(u"Quick"_s);
        QVERIFY(settle([this] { return !requestsOf(u"Mob:Pos.Vat"_s).isEmpty(); }));
        // The limit resumes the close from the event loop: what it queued has run.
        runQueuedEvents();
        QVERIFY(state().busy());
        // One millisecond short of the 15 seconds the step must still hold. The queued events run
        // first, so an early time-out would already be visible in the check.
        m_clock->advance(14999ms);
        runQueuedEvents();
        QVERIFY(state().busy());
        m_clock->advance(1ms);
        QVERIFY(settle([this] { return !state().busy(); }));
        QCOMPARE(state().error(),
                 std::optional<QString>(
                     u"Exception: Tempo esgotado: Pos.Vat não respondeu em 15 segundos."_s));
        QCOMPARE(writes(), QStringList{u"Pos.Vat"_s});
    }

    // --- the partial close ------------------------------------------------

    void partialCloseOfTheRest_data() {
        // The rows differ in what happens after the first partial close was accepted. In each of
        // them the attempt record must be gone, so that the rest of the ticket can be closed in
        // part afterwards.
        QTest::addColumn<QString>("first");
        QTest::newRow("previewed") << u"previewed"_s;
        QTest::newRow("previewed, the fiscal reply without a total") << u"no total"_s;
        QTest::newRow("fiscal read failed") << u"fiscal"_s;
        QTest::newRow("workspace gone") << u"gone"_s;
    }
    void partialCloseOfTheRest() {
        QFETCH(QString, first);
        openWithTicket();
        const QString ticket = state().ticketNumber();
        if (first == u"fiscal") {
            world().fiscalReadsWithoutIdentity = 6;
        } else if (first == u"no total") {
            // The fiscal reply lacks the total, and the preview must still show the 8,00 of the
            // chosen lines.
            world().fiscalWithoutTotal = true;
        } else if (first == u"gone") {
            // Leaves the read after the partial close without an answer, so the workspace can be
            // removed while it waits for the fiscal data.
            server().enqueueAfter(u"Mob:POS.PartialClose"_s, ScriptedReply::silence(),
                                  u"Mob:POS.Get"_s);
        }
        act(u"Fechar"_s);
        ClassicPaymentScreen* screen = paymentScreen();
        QVERIFY(screen);
        // Both TOSTA, 8.00 of the 12.50; the three CAFE stay on the ticket.
        choosePartial(screen, 2);
        // The attempt is on record while its answer is under way.
        server().holdNext(u"Mob:POS.PartialClose"_s);
        pay(screen);
        QVERIFY(settle([this] { return server().heldCount() == 1; }));
        // The record is written before the answer is known. If it were written afterwards, a lost
        // answer would leave no trace of an attempt that may have been carried out.
        const std::optional<QString> pending = attemptRecord(ticket);
        QVERIFY(pending.has_value());
        QVERIFY(pending->startsWith(u"{\"fingerprint\":"_s));
        QVERIFY(server().releaseOne());
        const bool previewed = first == u"previewed" || first == u"no total";
        if (previewed) {
            // The document holds the chosen lines only, with their total.
            PosInvoice shown;
            QVERIFY(closePreview(&shown));
            QCOMPARE(state().error(), std::nullopt);
            QCOMPARE(shown.items.size(), 1);
            QCOMPARE(shown.items.first().reference, u"TOSTA"_s);
            QCOMPARE(shown.total, u"8,00"_s);
        } else if (first == u"fiscal") {
            // Six reads without identity bring the fiscal message; the document exists all the
            // same, so the record goes here as well.
            QVERIFY(settle([this] { return !state().busy() && fiscalReads() == 6; }));
            QCOMPARE(state().error(), std::optional<QString>(kFiscal));
        } else {
            QVERIFY(settle([this] { return fiscalReads() == 1; }));
            // Gone as soon as the document was acknowledged, before its fiscal data.
            QCOMPARE(attemptRecord(ticket), std::nullopt);
            // Removes the workspace in the middle of its step and opens a new one, which has to
            // find the rest of the ticket from the server alone.
            m_navigator->remove(m_workspace);
            QVERIFY(settle([this] { return m_workspace.isNull(); }));
            open(PosTerminal::mesaZero);
        }
        // One partial close on the server whatever became of the screen.
        QCOMPARE(world().partialCloses.size(), 1);
        QCOMPARE(attemptRecord(ticket), std::nullopt);
        // The partial close confirmed at once and without any pause.
        QCOMPARE(advanced(), first == u"fiscal" ? 5 * 700ms : 0ms);
        // The previewed rows have read the ticket again by themselves; in the others the user
        // refreshes it from the menu.
        if (!previewed) {
            // The workspace shows what is left once it reads again.
            run(state()._action(u"Outros"_s, keypad(), {}));
            QVERIFY(settle([this] { return m_navigator->currentDialog() != nullptr; }));
            for (auto* button : m_navigator->currentDialog()->findChildren<QPushButton*>()) {
                if (button->text() == u"Atualizar talão") {
                    button->click();
                }
            }
            QVERIFY(settle([this] { return !state().busy() && state().error() == std::nullopt; }));
        }
        QCOMPARE(state().lines().size(), 1);
        QCOMPARE(state().lines().first().reference, u"CAFE"_s);

        // Ends the fault before the second partial close, which must run normally whatever the
        // first went through.
        world().fiscalReadsWithoutIdentity = 0;
        act(u"Fechar"_s);
        screen = paymentScreen();
        QVERIFY(screen);
        // Two of the three CAFE. One stays, so the ticket keeps a single line, and the second
        // attempt leaves no record either.
        choosePartial(screen, 2);
        pay(screen);
        QVERIFY(closePreview());
        QCOMPARE(state().error(), std::nullopt);
        QCOMPARE(world().partialCloses.size(), 2);
        QCOMPARE(state().lines().size(), 1);
        QCOMPARE(attemptRecord(ticket), std::nullopt);
    }

    // A partial close whose reply is lost, after or before the server issued
    // the document: the ticket read back tells which. Issued, the record goes
    // and the rest of the ticket can be closed in part again; not issued, the
    // outcome is unknown and the same close goes again with the same ComId.
    void lostPartialCloseReply_data() {
        // As for the whole close, acted tells what the server did and the client must find it out,
        // here from the quantities on the ticket read back.
        QTest::addColumn<QString>("lost");
        QTest::addColumn<bool>("acted");
        QTest::newRow("dropped after the server issued it") << u"dropped"_s << true;
        QTest::newRow("silent after the server issued it, up to the limit") << u"silent"_s << true;
        QTest::newRow("dropped before the server acted") << u"dropped"_s << false;
        QTest::newRow("silent before the server acted, up to the limit") << u"silent"_s << false;
    }
    void lostPartialCloseReply() {
        QFETCH(QString, lost);
        QFETCH(bool, acted);
        openWithTicket();
        const QString ticket = state().ticketNumber();
        act(u"Fechar"_s);
        ClassicPaymentScreen* screen = paymentScreen();
        QVERIFY(screen);
        choosePartial(screen, 2);
        const ScriptedReply reply =
            lost == u"silent" ? ScriptedReply::silence() : ScriptedReply::closeConnection();
        if (acted) {
            server().enqueueAfterActing(reply, u"Mob:POS.PartialClose"_s);
        } else {
            server().enqueue(reply, u"Mob:POS.PartialClose"_s);
        }
        // Set up before the payment, because a partial close found to be carried out is told by a
        // notification and leaves no error.
        QSignalSpy notices(&state(), &ScreenState::notification);
        pay(screen);
        if (lost == u"silent") {
            QVERIFY(settle([this] { return !requestsOf(u"Mob:POS.PartialClose"_s).isEmpty(); }));
            m_clock->advance(SoapPostOptions::kCloseTimeout);
        }
        // Ends on an error or on a notice, whichever the row leads to, so a wrong outcome fails at
        // the checks below.
        QVERIFY(settle([&] {
            return !requestsOf(u"Mob:POS.PartialClose"_s).isEmpty() && !state().busy() &&
                   (state().error().has_value() || !notices.isEmpty());
        }));
        QCOMPARE(requestsOf(u"Mob:POS.PartialClose"_s).size(), 1);
        QCOMPARE(world().partialCloses.size(), acted ? 1 : 0);
        // Without the reply the client has no document to show, so not even the confirmed case
        // opens a preview.
        QCOMPARE(page<PosInvoicePreviewScreen>(), nullptr);
        QCOMPARE(page<ClassicWorkspace>(), m_workspace.data());
        if (acted) {
            // The ticket as the server holds it: the toast went on the document.
            QCOMPARE(state().error(), std::nullopt);
            QVERIFY(!notices.isEmpty());
            QCOMPARE(notices.last().first().toString(), kPartialIssued);
            QCOMPARE(state().lines().size(), 1);
            QCOMPARE(state().lines().first().reference, u"CAFE"_s);
            QCOMPARE(attemptRecord(ticket), std::nullopt);

            // The rest closes in part as any ticket does.
            act(u"Fechar"_s);
            screen = paymentScreen();
            QVERIFY(screen);
            // Three CAFE at 1.50. The 8.00 already issued are no longer payable.
            QCOMPARE(screen->state().payableTotal(), 4.5);
            choosePartial(screen, 1);
            pay(screen);
            PosInvoice shown;
            QVERIFY(closePreview(&shown));
            QCOMPARE(state().error(), std::nullopt);
            QCOMPARE(referencesOf(shown), QStringList{u"CAFE"_s});
            QCOMPARE(shown.total, u"1,50"_s);
            QCOMPARE(world().partialCloses.size(), 2);
            QCOMPARE(state().lines().size(), 1);
            // One of the three was closed, and the line stays with the rest.
            QCOMPARE(state().lines().first().quantity, u"2"_s);
        } else {
            QCOMPARE(state().error(), std::optional<QString>(kUnknown));
            QCOMPARE(state().lines().size(), 2);
            // The record has to stay, since the repeated close takes its identity from it.
            QVERIFY(attemptRecord(ticket).has_value());

            // The same close again: the same ComId, carried out once.
            act(u"Fechar"_s);
            screen = paymentScreen();
            QVERIFY(screen);
            // The same choice on an unchanged ticket, which is what makes it the same attempt.
            choosePartial(screen, 2);
            pay(screen);
            PosInvoice shown;
            QVERIFY(closePreview(&shown));
            QCOMPARE(state().error(), std::nullopt);
            const QList<RecordedRequest> sent = requestsOf(u"Mob:POS.PartialClose"_s);
            QCOMPARE(sent.size(), 2);
            // With the same ComId the two requests count as one close, and the server's list holds
            // one partial close.
            QCOMPARE(sent.last().comId, sent.first().comId);
            QCOMPARE(world().partialCloses.size(), 1);
            QCOMPARE(referencesOf(shown), QStringList{u"TOSTA"_s});
            QCOMPARE(state().lines().size(), 1);
            QCOMPARE(attemptRecord(ticket), std::nullopt);
        }
    }

    // Whether a ticket read back shows a partial close carried out.
    void partialCloseReadBack_data() {
        // The read-back compares the ticket before, the chosen quantities and the ticket after. It
        // may say yes only when the difference is exactly the choice, so each row that deviates
        // must give false.
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("carriedOut");
        // Before: 1 TOSTA 2, 2 CAFE 3, 3 AGUA 1; chosen: TOSTA 2 and CAFE 1.
        QTest::newRow("the chosen quantities off, a line chosen whole gone")
            << u"2 CAFE 2; 3 AGUA 1"_s << true;
        // Quantities are compared as numbers: "2,000" is 2 and "1,0" is 1.
        QTest::newRow("quantities written with a comma") << u"2 CAFE 2,000; 3 AGUA 1,0"_s << true;
        QTest::newRow("unchanged") << u"1 TOSTA 2; 2 CAFE 3; 3 AGUA 1"_s << false;
        QTest::newRow("a line sold besides") << u"2 CAFE 2; 3 AGUA 1; 4 AGUA 1"_s << false;
        QTest::newRow("another line changed besides") << u"2 CAFE 2; 3 AGUA 2"_s << false;
        QTest::newRow("only part of it") << u"1 TOSTA 2; 2 CAFE 2; 3 AGUA 1"_s << false;
        // AGUA was not chosen and is gone as well, so the ticket may have been closed as a whole
        // by someone else.
        QTest::newRow("every line gone") << QString() << false;
    }
    void partialCloseReadBack() {
        QFETCH(QString, after);
        QFETCH(bool, carriedOut);
        const QList<LinhaPos> before = linesOf(u"1 TOSTA 2; 2 CAFE 3; 3 AGUA 1"_s);
        // Chosen are 2 of 2 TOSTA, so the line disappears, and 1 of 3 CAFE, so 2 remain.
        const QList<PosPartialCloseLine> chosen{PosPartialCloseLine::fromLinha(before[0], 2),
                                                PosPartialCloseLine::fromLinha(before[1], 1)};
        QCOMPARE(ClassicPartialCloseReadBack::carriedOut(before, chosen, linesOf(after)),
                 carriedOut);
    }

    // A line the server lists in several rows (its options and notes repeat
    // its number, reference and quantity) is one line to the read-back: the
    // partial-close view returns each of its rows with the quantity chosen,
    // and the server takes that quantity off the line once.
    void partialCloseReadBackOfRepeatedRows_data() {
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("carriedOut");
        // Before: TOSTA 3 in two rows of line 1, CAFE 1; chosen: TOSTA 1.
        QTest::newRow("both rows left with the rest")
            << u"1 TOSTA 2; 1 TOSTA 2; 2 CAFE 1"_s << true;
        QTest::newRow("unchanged") << u"1 TOSTA 3; 1 TOSTA 3; 2 CAFE 1"_s << false;
        // 3 less 1 is 2. A 1 in both rows would mean that the choice was counted for each row, 3
        // less 1 less 1, which the server does not do.
        QTest::newRow("taken off once per row") << u"1 TOSTA 1; 1 TOSTA 1; 2 CAFE 1"_s << false;
        QTest::newRow("the line gone") << u"2 CAFE 1"_s << false;
    }
    void partialCloseReadBackOfRepeatedRows() {
        QFETCH(QString, after);
        QFETCH(bool, carriedOut);
        const QList<LinhaPos> before = linesOf(u"1 TOSTA 3; 1 TOSTA 3; 2 CAFE 1"_s);
        const QList<PosPartialCloseLine> chosen{PosPartialCloseLine::fromLinha(before[0], 1),
                                                PosPartialCloseLine::fromLinha(before[1], 1)};
        QCOMPARE(ClassicPartialCloseReadBack::carriedOut(before, chosen, linesOf(after)),
                 carriedOut);
        // The whole line chosen: both rows go.
        const QList<PosPartialCloseLine> whole{PosPartialCloseLine::fromLinha(before[0], 3),
                                               PosPartialCloseLine::fromLinha(before[1], 3)};
        QCOMPARE(ClassicPartialCloseReadBack::carriedOut(before, whole, linesOf(after)),
                 after == u"2 CAFE 1");
    }

    // A partial close whose reply is lost after the server took its lines
    // off, and whose ticket cannot be read back: its record refuses every
    // other partial close of the ticket, and goes once a whole close of the
    // ticket is confirmed.
    void lostPartialCloseEndsWithTheWholeClose() {
        openWithTicket();
        const QString ticket = state().ticketNumber();
        act(u"Fechar"_s);
        ClassicPaymentScreen* screen = paymentScreen();
        QVERIFY(screen);
        choosePartial(screen, 2);
        // The server issues the document and drops its answer; the next line also drops the read
        // that would have shown it. The client is left without any knowledge and keeps the record.
        server().enqueueAfterActing(ScriptedReply::closeConnection(), u"Mob:POS.PartialClose"_s);
        server().enqueueAfter(u"Mob:POS.PartialClose"_s, ScriptedReply::closeConnection(),
                              u"Mob:POS.Get"_s);
        pay(screen);
        QVERIFY(settle([this] { return !state().busy() && state().error().has_value(); }));
        QCOMPARE(*state().error(), kUnknown);
        QCOMPARE(world().partialCloses.size(), 1);
        QVERIFY(attemptRecord(ticket).has_value());

        act(u"Fechar"_s);
        screen = paymentScreen();
        QVERIFY(screen);
        // The ticket can be read again by now and shows the rest of 4.50, but the record of the
        // first attempt is not settled by that.
        QCOMPARE(screen->state().payableTotal(), 4.5);
        choosePartial(screen, 1);
        pay(screen);
        QVERIFY(settle([this] { return !state().busy() && state().error().has_value(); }));
        // The other choice is refused on the client: the count of partial-close requests stays at
        // one.
        QCOMPARE(*state().error(), PosCloseUncertainException::kText);
        QCOMPARE(requestsOf(u"Mob:POS.PartialClose"_s).size(), 1);

        // A whole close that did not reach the server leaves the record.
        server().enqueue(ScriptedReply::closeConnection(), u"Mob:POS.Close"_s);
        act(u"Quick"_s);
        QVERIFY(settle([this] { return !state().busy() && state().error().has_value(); }));
        // The server never acted on this close and the reads show the ticket open, so the doubt
        // about the partial close remains and its record with it.
        QCOMPARE(*state().error(), kNoReply);
        QVERIFY(attemptRecord(ticket).has_value());

        act(u"Quick"_s);
        QVERIFY(closePreview());
        QCOMPARE(state().error(), std::nullopt);
        // The second close is confirmed. The ticket is finished, no partial close of it can
        // follow, and the record is removed.
        QCOMPARE(requestsOf(u"Mob:POS.Close"_s).size(), 2);
        QCOMPARE(attemptRecord(ticket), std::nullopt);
    }
};

// Creates the application and runs the slots of the class. The class with Q_OBJECT is declared in
// a .cpp, so its generated .moc has to be included below, or its meta-object would be missing when
// linking.
QTEST_MAIN(TstClassicClose)
#include "tst_classic_close.moc"
