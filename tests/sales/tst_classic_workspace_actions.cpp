// The actions of the sales screen that open the back-office views, against
// the test back office over HTTPS with the real views: the customer choice
// and where its code and tax id go, the reports and the history, and the
// whole routing table of the screen's labels on every selling kind, tapped
// on the drawn controls.
#include "backoffice/entity_form_dialog.h"
#include "backoffice/pos_entity_search_screen.h"
#include "backoffice/pos_history_screen.h"
#include "backoffice/pos_report_screen.h"
#include "documents/pos_invoice_preview_screen.h"
#include "foundation/edge_runner.h"
#include "sales/classic_article_search_dialog.h"
#include "sales/classic_delivery_screen.h"
#include "sales/classic_keypad.h"
#include "sales/classic_pos_screen.h"
#include "sales/classic_terminal_selector_screen.h"
#include "sales/classic_workspace.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/named_page.h"
#include "support/signed_in_back_office.h"
#include "ui/classic_button.h"
#include "ui/navigator.h"
#include "ui/navigator_dialog.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"
#include "ui/routes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Lets PosTerminal travel in a QVariant, which QTest::addColumn and QFETCH need for the "kind"
// columns below.
Q_DECLARE_METATYPE(PosTerminal)

namespace {

// Starts a coroutine from plain test code. The task is moved into the runner, so the caller keeps
// nothing to await and looks for the effect in the state, on the page or in the recorded requests,
// mostly through settle().
void run(QCoro::Task<> task) {
    EdgeRunner::start(std::move(task), {});
}

// The kinds whose pending lines live in the back office's entry lines and are read through
// Mob:POS.Entry instead of Mob:POS.Get. The answer picks the seeded data, the request to hold and
// the column of expected outcomes, so a new kind has to be placed here first.
bool entryOnly(PosTerminal kind) {
    return kind == PosTerminal::restaurante2 || kind == PosTerminal::varejo;
}

// The table (or command) the tests sell on.
QString tableOf(PosTerminal kind) {
    // The expected requests build on these values: a customer without a tax id chosen on mesaZero
    // is sent as "0 ", one with a tax id on another kind as "3 501234567".
    return kind == PosTerminal::mesaZero ? u"0"_s : u"3"_s;
}

}  // namespace

// Each test function, and each of its data rows, runs between init() and cleanup() with its own
// clock, server, session and navigator. A test usually seeds the world, calls open(), finds a
// drawn control with control(), taps it, waits with settle() or settled(), and then compares the
// state, the covering view and the requests the server recorded.
class TstClassicWorkspaceActions : public QObject {
    Q_OBJECT

    std::unique_ptr<ManualClock> m_clock;
    // Built over *m_clock, so it has to be reset before that clock is.
    std::unique_ptr<ScopedClock> m_installed;
    std::unique_ptr<SignedInBackOffice> m_office;
    std::unique_ptr<Navigator> m_navigator;
    // The page is handed to the navigator and the tests never delete it themselves. A QPointer
    // becomes null on its own if the page is destroyed.
    QPointer<ClassicWorkspace> m_workspace;
    // Texts the workspace state announced, in order. open() empties the list as its last step, so
    // a test sees what its own actions caused.
    QStringList m_notices;

    TestBackOfficeServer& server() { return m_office->server(); }
    BackOfficeWorld& world() { return server().world(); }
    ClassicWorkspaceState& state() { return m_workspace->state(); }
    ClassicPosScreen* screen() { return m_workspace->screen(); }

    // Goes through m_office because server() is not const, as do the other const helpers.
    QList<RecordedRequest> requestsOf(const QString& route) const {
        return m_office->server().requestsOn(route);
    }
    // Each line change that reached the server as "command reference".
    QStringList lineChanges() const {
        QStringList out;
        for (const RecordedRequest& request : m_office->server().requests()) {
            const bool insert = request.route() == u"Mob:POS.Insert";
            const bool entry = request.route() == u"Mob:POS.Entry" &&
                               request.query.trimmed() == u"Insert" &&
                               request.element(u"Command") != u"R";
            if (insert || entry) {
                out.append(request.element(u"Command") + u' ' + request.element(u"Reference"));
            }
        }
        return out;
    }

    static bool isTicketRead(const RecordedRequest& request) {
        // A Mob:POS.Get of version 0.2 is deliberately not a ticket read, so routesSince() reports
        // it among the other routes.
        return (request.route() == u"Mob:POS.Get" && request.version.trimmed() != u"0.2") ||
               request.route() == u"Mob:POS.Lines" ||
               (request.route() == u"Mob:POS.Entry" && request.query.trimmed() == u"Read");
    }
    // The routes of the requests since the index, those that read the
    // ticket left out (or only those).
    QStringList routesSince(qsizetype since, bool ticketReads = false) const {
        QStringList out;
        // The index is the size of the request list taken earlier: with 12 requests recorded then,
        // number 12 is the first new one. Clearing the server's requests in between would make
        // such an index meaningless.
        const QList<RecordedRequest>& requests = m_office->server().requests();
        for (qsizetype i = since; i < requests.size(); ++i) {
            if (isTicketRead(requests.at(i)) == ticketReads) {
                out.append(requests.at(i).route());
            }
        }
        return out;
    }

    // Waits for the condition without fixed sleeps, moving the manual clock
    // through every pause the flows wait on meanwhile.
    bool settle(const std::function<bool()>& done) {
        // The condition is checked before the clock moves, so time stands still once it holds, and
        // again afterwards, so one poll can both end a pause and succeed. A pause of 200 ms takes
        // four steps of 50 ms. The condition may run twice in a poll and must therefore have no
        // side effects.
        return waitUntil([&] {
            if (!done() && m_clock->pendingDelays() > 0) {
                m_clock->advance(50ms);
            }
            return done();
        });
    }
    // The workspace has no step running, no change queued, and the screen
    // draws what it holds.
    bool settled() {
        // An idle state is not enough, because the tests read the screen's inputs and tap its
        // controls straight afterwards. Comparing the inputs with the state keeps them from seeing
        // the drawing of an earlier step.
        return settle([this] {
            return !state().busy() && state().pendingCount() == 0 &&
                   screen()->state().inputs().busy == state().busy() &&
                   screen()->state().inputs().lines == state().lines() &&
                   screen()->state().inputs().entityLabel == state()._entityLabel() &&
                   screen()->state().inputs().error == state().error();
        });
    }

    // One line on the ticket (or the pending entry) of the kind's table.
    void sellOneLine(PosTerminal kind) {
        // Has to run before open(), so that the workspace's first read finds the line. It is
        // written into the server's world and not sent as a request, so it does not appear in
        // lineChanges().
        if (entryOnly(kind)) {
            world().entryLines.append({tableOf(kind), 1, u"CAFE"_s, u"Café"_s, 1, u"0.80"_s,
                                       kind == PosTerminal::varejo ? u"-1"_s : u"00"_s});
        } else {
            BackOfficeActions::sellAsAnotherTerminal(world(), tableOf(kind),
                                                     {.reference = u"CAFE"_s,
                                                      .description = u"Café"_s,
                                                      .quantity = u"1"_s,
                                                      .unitPrice = u"0.80"_s});
        }
    }

    // Opens the workspace on the kind's table, or on none.
    void open(PosTerminal kind, bool withTable = true) {
        // The notification signal is connected before the page is pushed, so nothing announced
        // while opening can slip in unseen and be taken for a later notice.
        m_workspace = new ClassicWorkspace(m_office->session(), kind);
        connect(&m_workspace->state(), &ScreenState::notification, this,
                [this](const QString& text) { m_notices.append(text); });
        m_navigator->push(m_workspace);
        if (kind == PosTerminal::restaurante || kind == PosTerminal::restaurante2) {
            // The selector has read the tables, so that none of its reads comes later.
            const auto selector = [this] {
                return qobject_cast<ClassicTerminalSelectorScreen*>(m_navigator->currentPage());
            };
            // By default a failed QVERIFY in a helper like this returns from the helper alone, and
            // the test function carries on. Of several failures in one test, the first is the one
            // to trust.
            QVERIFY(settle([&] { return selector() && !selector()->state().loading(); }));
            // An empty QVariant leaves the selector without choosing a table.
            selector()->finish(withTable ? tableOf(kind) : QVariant());
            QVERIFY(settle([this] { return m_navigator->currentPage() == m_workspace.data(); }));
        } else {
            // The recorded Mob:POS.Config request proves that the opening step has begun. Waiting
            // for "not busy" alone could succeed before that step had started.
            QVERIFY(settle([this] { return !requestsOf(u"Mob:POS.Config"_s).isEmpty(); }));
            QVERIFY(settle([this] { return !state().busy(); }));
            // mesaZero sells on "0" without a position being submitted; the other kinds that reach
            // this branch need "3" entered.
            if (withTable && kind != PosTerminal::mesaZero) {
                run(state()._submitPosition(tableOf(kind)));
            }
        }
        if (withTable) {
            // A total is present once the table's ticket has been read. Without a table there is
            // none to wait for.
            QVERIFY(settle([this] { return state().total().has_value(); }));
        }
        QVERIFY(settled());
        m_notices.clear();
    }

    // The drawn control that sends the label, or none where the kind does
    // not draw it: an action button, the history or delivery icon, a key,
    // the "Ref." caption (barcode) or the Ref. field (its Enter).
    QWidget* control(const QString& label, bool icon) {
        // Object names mostly equal the labels. The exceptions are mapped here: "Fechar" becomes
        // "key-Fechar", and "Sair" is looked up as "Outros", the button whose dialog offers it.
        QString name = label;
        if (label == u"Ler código de barras") {
            name = u"label-reference"_s;
        } else if (label == u"Inserir referência") {
            name = u"reference-input"_s;
        } else if (label == u"Fechar" || label == u"Quick") {
            name = u"key-"_s + label;
        } else if (label == u"Sair") {
            name = u"Outros"_s;
        }
        for (auto* widget : screen()->findChildren<QWidget*>(name)) {
            const bool button = qobject_cast<ClassicButton*>(widget) != nullptr;
            // An action button and an icon may share one object name, so for unmapped names the
            // class decides. With "Histórico" and icon true, a ClassicButton gives true != true
            // and is passed over, while another widget gives false != true and is taken. Mapped
            // names skip this test.
            const bool wanted = name != label || button != icon;
            // isVisibleTo() asks whether the widget would show along with the screen, so a control
            // that exists but is hidden for this kind counts as not drawn, whatever the state of
            // the window itself.
            if (wanted && widget->isVisibleTo(screen())) {
                return widget;
            }
        }
        return nullptr;
    }
    // Taps the control; "Sair" is "Outros" and then its option.
    void tap(QWidget* control, const QString& label) {
        if (auto* field = qobject_cast<QLineEdit*>(control)) {
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            QTest::mouseClick(control, Qt::LeftButton);
        }
        // While the workspace is busy no dialog opens, and the tap ends here. This lets the
        // routing test press "Sair" in that state and check that nothing happened.
        if (label == u"Sair" && m_navigator->currentDialog()) {
            answer(u"Sair"_s);
        }
    }
    // Taps the dialog's button of that text.
    void answer(const QString& text) {
        // A dialog must be open when this is called.
        for (auto* button : m_navigator->currentDialog()->findChildren<QPushButton*>()) {
            if (button->text() == text) {
                button->click();
                // Stops at the first match, since the click may close the dialog that owns the
                // other buttons.
                return;
            }
        }
        QFAIL(qPrintable(u"no button "_s + text));
    }
    // Types into the Ref. field as the user does.
    void typeReference(const QString& text) {
        auto* field = screen()->findChild<QLineEdit*>(u"reference-input"_s);
        QVERIFY(field);
        // The keys are added to what the field already holds, so the check below passes only if
        // the field was empty, and it also shows that the text reached the keypad state.
        QTest::keyClicks(field, text);
        QCOMPARE(screen()->state().keypad().value(ClassicField::reference), text);
    }

    // What covers the sales screen now: a page's class (and name), a
    // dialog's title, or "".
    QString onTop() const {
        // The dialog is asked for first because it lies above the current page, which would
        // otherwise hide the answer. A dialog titled "Outros" gives "dialog Outros".
        if (NavigatorDialog* dialog = m_navigator->currentDialog()) {
            auto* title = dialog->findChild<QLabel*>(u"dialogTitle"_s);
            return u"dialog "_s + (title ? title->text() : QString());
        }
        NavigatorPage* page = m_navigator->currentPage();
        if (!page || page == m_workspace.data()) {
            return QString();
        }
        // A page of a real view is known by its class, for example "PosReportScreen". A plain
        // NavigatorPage adds its object name, as in "NavigatorPage scanner", or the login and
        // scanner pages would look alike.
        const QString name = QString::fromLatin1(page->metaObject()->className());
        // The stand-in pages of the test's routes go by their names.
        return name == u"NavigatorPage" ? name + u' ' + page->objectName() : name;
    }
    // What a tap did: what covers the screen, else the line changes sent.
    QString effect(qsizetype changesBefore) const {
        // A covering view wins over sent lines. Otherwise the changes already counted are dropped
        // and the rest joined: one new insert gives "sent I TOSTA", and an unwanted second change
        // would lengthen the text and fail the comparison.
        if (const QString top = onTop(); !top.isEmpty()) {
            return top;
        }
        const QStringList sent = lineChanges().mid(changesBefore);
        return sent.isEmpty() ? QString() : u"sent "_s + sent.join(u", "_s);
    }
    // Closes what covers the sales screen.
    void back() {
        // Closes one layer only, the dialog before the page. With two pages above the sales
        // screen, the upper one has to be finished first or the wait below fails.
        if (NavigatorDialog* dialog = m_navigator->currentDialog()) {
            dialog->finish();
        } else if (m_navigator->currentPage() != m_workspace.data()) {
            m_navigator->currentPage()->finish();
        }
        QVERIFY(settle([this] {
            return m_navigator->currentPage() == m_workspace.data() &&
                   m_navigator->currentDialog() == nullptr;
        }));
    }

    // Searches the real entity search the workspace opened for the text and
    // chooses the row of that code, as its "Usar NIF" does; none goes back.
    void chooseEntity(const QString& text, const std::optional<QString>& code) {
        // The tap only starts the flow, so the search page is waited for before it is used.
        QVERIFY(settle(
            [this] { return qobject_cast<PosEntitySearchScreen*>(m_navigator->currentPage()); }));
        auto* search = qobject_cast<PosEntitySearchScreen*>(m_navigator->currentPage());
        // Finishing without a value is the way back with nothing chosen. The caller still has to
        // wait for the sales screen to return.
        if (!code) {
            search->finish();
            return;
        }
        auto* field = search->findChild<QLineEdit*>(u"entitySearchField"_s);
        QVERIFY(field);
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        // Looks the row up afresh on each call, since the rows change when the search answers.
        const auto row = [search, &code]() -> std::optional<PosFieldMap> {
            for (const PosFieldMap& row : search->state().rows()) {
                if (PosEntitySearchScreenState::codeOf(row) == *code) {
                    return row;
                }
            }
            return std::nullopt;
        };
        // Both conditions are needed: loading may still be false before the search starts, and the
        // wanted row may be missing until its answer is in. Once this holds, row() can be
        // dereferenced below.
        QVERIFY(settle([&] { return !search->state().loading() && row().has_value(); }));
        search->state().use(*row());
    }

    // Holds the workspace busy on a ticket read until the test lets it go.
    void holdBusy(PosTerminal kind) {
        // The hold is placed before the read starts, on the route this kind reads its ticket
        // through. The caller ends it with releaseHeld().
        server().holdNext(entryOnly(kind) ? u"Mob:POS.Entry"_s : u"Mob:POS.Get"_s);
        run(state()._run([this]() -> QCoro::Task<> {
            QCoro::Task<> reading = state()._ticket();
            co_await reading;
        }));
        QVERIFY(settle([this] { return server().heldCount() == 1; }));
        // The server holding the request does not yet mean the screen has drawn the busy state, so
        // both are waited for.
        QVERIFY(settle([this] { return screen()->state().inputs().busy; }));
    }

  private slots:
    // Runs once, before any widget exists. If it fails, Qt Test runs none of the test functions.
    void initTestCase() {
        qRegisterMetaType<PosTerminal>();
        QVERIFY(PosTheme::apply(*qApp));
    }

    // The manual clock is installed first, so the session, the server and the pages are all
    // created under it. The world is seeded before the server starts answering.
    void init() {
        m_clock = std::make_unique<ManualClock>();
        m_installed = std::make_unique<ScopedClock>(*m_clock);
        m_office = std::make_unique<SignedInBackOffice>();
        BackOfficeActions::install(server());
        BackOfficeActions::seedSampleShop(world());
        // A customer without a tax id and one without a name, as servers keep them.
        world().entities.append({u"4"_s, u" Ana "_s, u" "_s});
        // The padding spaces matter: this name is blank once trimmed, so the customer box has to
        // fall back to the tax id, and that tax id is expected as "999999990" without its spaces.
        world().entities.append({u"5"_s, u" "_s, u" 999999990 "_s});
        QVERIFY(server().start());
        m_navigator = std::make_unique<Navigator>();
        // A fixed size keeps the layout the same for each test, since the controls are clicked
        // where they are drawn.
        m_navigator->resize(1280, 800);
        // Named pages take the place of the login and the scanner, so onTop() can recognise them
        // and a test can hand back a scanned code through finish().
        m_navigator->registerRoute(Routes::login, [] { return namedPage(u"login"_s); });
        m_navigator->registerRoute(Routes::barcodeScanner, [] { return namedPage(u"scanner"_s); });
        m_navigator->show();
        m_notices.clear();
    }
    void cleanup() {
        // The reverse of init(): the pages go before the session they use, and the installed clock
        // before the clock it refers to.
        m_navigator.reset();
        m_office.reset();
        m_installed.reset();
        m_clock.reset();
    }

    // --- the customer --------------------------------------------------------

    void choosesTheCustomer_data() {
        QTest::addColumn<PosTerminal>("kind");
        QTest::addColumn<bool>("withTable");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("on a table")
            << PosTerminal::restaurante << true << u"Silva"_s << u"1"_s << false
            << QStringList{u"3 501234567"_s} << u"Silva & Filhos, Lda · 501234567"_s
            << QStringList{u"Silva & Filhos, Lda · 501234567"_s};
        // A missing tax id is still sent for the table, as an empty value, which gives "0 " with
        // nothing after the space. The notice and the drawn label are checked separately, and here
        // they differ by a trailing space.
        QTest::newRow("without a tax id")
            << PosTerminal::mesaZero << true << u"Ana"_s << u"4"_s << false << QStringList{u"0 "_s}
            << u"Ana"_s << QStringList{u"Ana "_s};
        // With no name to show, the label is the tax id and the notice is a general text.
        QTest::newRow("with an empty name")
            << PosTerminal::balcao << true << u"999999990"_s << u"5"_s << false
            << QStringList{u"3 999999990"_s} << u"999999990"_s
            << QStringList{u"Entidade selecionada"_s};
        // Without a table there is nothing to attach the tax id to, so no request is expected, yet
        // the customer is kept and shown.
        QTest::newRow("without an active table")
            << PosTerminal::balcao << false << u"Silva"_s << u"1"_s << false << QStringList{}
            << u"Silva & Filhos, Lda · 501234567"_s
            << QStringList{u"Silva & Filhos, Lda · 501234567"_s};
        // The refusal does not undo the choice: the customer stays, and the error notice comes
        // before the customer's own.
        QTest::newRow("the tax id refused")
            << PosTerminal::restaurante << true << u"Silva"_s << u"1"_s << true
            << QStringList{u"3 501234567"_s} << u"Silva & Filhos, Lda · 501234567"_s
            << QStringList{u"Bad state: O Soap_Mob devolveu um erro."_s,
                           u"Silva & Filhos, Lda · 501234567"_s};
    }
    void choosesTheCustomer() {
        QFETCH(PosTerminal, kind);
        QFETCH(bool, withTable);
        QFETCH(QString, search);
        QFETCH(QString, code);
        QFETCH(bool, refused);
        QFETCH(QStringList, sent);
        QFETCH(QString, label);
        QFETCH(QStringList, notices);
        open(kind, withTable);
        if (refused) {
            // Queued after open() and bound to this route, so the fault answers the tax id request
            // that the choice is about to cause.
            server().enqueue(ScriptedReply::fault(u"NIF inválido"_s), u"Mob:Pos.Vat"_s);
        }
        tap(control(u"Entidades"_s, false), u"Entidades"_s);
        chooseEntity(search, code);
        // Notices are the last visible sign of the choice. Waiting for their number, two in the
        // refused case, keeps settled() from passing before the flow has begun; the texts are
        // compared further down.
        QVERIFY(settle([&] { return m_notices.size() == notices.size(); }));
        QVERIFY(settled());
        QCOMPARE(m_navigator->currentPage(), m_workspace.data());
        QStringList vats;
        for (const RecordedRequest& request : requestsOf(u"Mob:Pos.Vat"_s)) {
            vats.append(request.element(u"Table") + u' ' + request.element(u"VatNumber"));
        }
        QCOMPARE(vats, sent);
        QVERIFY(state().customer().has_value());
        QCOMPARE(state().customer()->code, code);
        QCOMPARE(state().taxId(), state().customer()->vatNumber.trimmed());
        // What the customer box draws.
        QCOMPARE(screen()->state().inputs().entityLabel, label);
        QCOMPARE(m_notices, notices);
        auto* errorLine = screen()->findChild<QWidget*>(u"errorLine"_s);
        QCOMPARE(errorLine->isVisibleTo(screen()), refused);
        // The error line carries its text as its accessible name. In the refused row the first
        // notice is that error.
        QCOMPARE(errorLine->accessibleName(), refused ? notices.first() : QString());
    }

    void backFromTheSearchChangesNothing() {
        open(PosTerminal::restaurante);
        tap(control(u"Entidades"_s, false), u"Entidades"_s);
        chooseEntity(QString(), std::nullopt);
        QVERIFY(settle([this] { return m_navigator->currentPage() == m_workspace.data(); }));
        QVERIFY(settled());
        QCOMPARE(state().customer(), std::nullopt);
        QCOMPARE(screen()->state().inputs().entityLabel, QString());
        QVERIFY(requestsOf(u"Mob:Pos.Vat"_s).isEmpty());
        QVERIFY(m_notices.isEmpty());
    }

    // The customer's code goes with every product search and the delivery
    // view; its tax id goes on the document the close issues.
    void theCustomerReachesTheOtherFlows() {
        sellOneLine(PosTerminal::mesaZero);
        open(PosTerminal::mesaZero);
        tap(control(u"Entidades"_s, false), u"Entidades"_s);
        chooseEntity(u"Silva"_s, u"1"_s);
        // The notice shows that the choice has been handled; settled() alone could find the
        // workspace idle before that.
        QVERIFY(settle([this] { return !m_notices.isEmpty(); }));
        QVERIFY(settled());

        tap(control(u"Artigos"_s, false), u"Artigos"_s);
        QVERIFY(settle([this] {
            return qobject_cast<ClassicArticleSearchDialog*>(m_navigator->currentDialog());
        }));
        auto* field = m_navigator->currentDialog()->findChild<QLineEdit*>(u"searchField"_s);
        QTest::keyClicks(field, u"Tosta"_s);
        QTest::keyClick(field, Qt::Key_Return);
        auto* results =
            m_navigator->currentDialog()->findChild<RecordListView*>(u"searchResults"_s);
        QVERIFY(settle([results] { return results->model()->rowCount() == 1; }));
        QCOMPARE(requestsOf(u"Mob:POS.ReadProduct"_s).last().element(u"Entity"), u"1"_s);
        back();

        // The dialog above has already sent a product search for the same customer. Without this
        // count, last() could return that older request and the scan would go unchecked.
        const qsizetype searches = requestsOf(u"Mob:POS.ReadProduct"_s).size();
        tap(control(u"Ler código de barras"_s, false), u"Ler código de barras"_s);
        QVERIFY(settle([this] { return onTop() == u"NavigatorPage scanner"; }));
        m_navigator->currentPage()->finish(u"5601234567890"_s);
        QVERIFY(settle([&] { return requestsOf(u"Mob:POS.ReadProduct"_s).size() > searches; }));
        QCOMPARE(requestsOf(u"Mob:POS.ReadProduct"_s).last().element(u"Entity"), u"1"_s);
        // The one article of that code goes on the ticket.
        QVERIFY(settle([this] { return lineChanges() == QStringList{u"I CAFE"_s}; }));
        QVERIFY(settled());

        tap(control(u"Entrega"_s, true), u"Entrega"_s);
        // The delivery view is expected as soon as the click returns, so there is no wait here.
        // Only its addresses arrive later.
        auto* delivery = qobject_cast<ClassicDeliveryScreen*>(m_navigator->currentPage());
        QVERIFY(delivery);
        QCOMPARE(delivery->state().entity()->code, u"1"_s);
        QVERIFY(settle([delivery] { return !delivery->state().loading(); }));
        QCOMPARE(delivery->state().addresses().size(), 2);
        back();

        // Choosing the customer has already sent a Mob:Pos.Vat. Clearing the list makes the counts
        // of one below speak for the close alone.
        server().clearRequests();
        tap(control(u"Quick"_s, false), u"Quick"_s);
        QVERIFY(settle([this] {
            return qobject_cast<PosInvoicePreviewScreen*>(m_navigator->currentPage()) != nullptr;
        }));
        QCOMPARE(requestsOf(u"Mob:Pos.Vat"_s).size(), 1);
        QCOMPARE(requestsOf(u"Mob:Pos.Vat"_s).first().element(u"VatNumber"), u"501234567"_s);
        QCOMPARE(requestsOf(u"Mob:POS.Close"_s).size(), 1);
        auto* preview = qobject_cast<PosInvoicePreviewScreen*>(m_navigator->currentPage());
        QCOMPARE(preview->state().invoice().customer.vatNumber, u"501234567"_s);
    }

    // --- the views over the sales screen --------------------------------------

    void opensTheViewsAndComesBack_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QString>("view");
        QTest::newRow("reports") << u"Relatórios"_s << false << u"PosReportScreen"_s;
        QTest::newRow("history button") << u"Histórico"_s << false << u"PosHistoryScreen"_s;
        QTest::newRow("history icon") << u"Histórico"_s << true << u"PosHistoryScreen"_s;
    }
    void opensTheViewsAndComesBack() {
        QFETCH(QString, label);
        QFETCH(bool, icon);
        QFETCH(QString, view);
        sellOneLine(PosTerminal::balcao);
        open(PosTerminal::balcao);
        // A typed tax id gives the workspace something it would lose if it were rebuilt or read
        // again on the way back, besides its line and table.
        run(state()._editVat());
        QVERIFY(settle([this] { return m_navigator->currentDialog() != nullptr; }));
        m_navigator->currentDialog()->findChild<QLineEdit*>(u"customer-vat"_s)->setText(u"123"_s);
        answer(u"Gravar"_s);
        QVERIFY(settle([this] { return state().taxId() == u"123"; }));
        QVERIFY(settled());
        const QList<ClassicTicketLine> lines = state().lines();
        QCOMPARE(lines.size(), 1);
        tap(control(label, icon), label);
        QCOMPARE(onTop(), view);
        // Over the sales screen, which stays below it.
        QCOMPARE(m_navigator->pages().first(), static_cast<NavigatorPage*>(m_workspace.data()));
        QCOMPARE(m_navigator->depth(), 2);
        // Counted once the view is open and before going back. The view's own requests may still
        // arrive after this point, which is why the check below looks at ticket reads alone.
        const qsizetype requests = server().requests().size();
        back();
        QVERIFY(settled());
        // Gives queued events a chance to send a read before the test claims there was none.
        QCoreApplication::processEvents();
        // The workspace reads nothing afterwards and shows what it showed.
        QCOMPARE(routesSince(requests, true), QStringList());
        QCOMPARE(state().lines(), lines);
        QCOMPARE(state()._activeMesa(), u"3"_s);
        QCOMPARE(screen()->state().inputs().entityLabel, u"123"_s);
        QCOMPARE(m_navigator->depth(), 1);
    }

    void aDocumentReopenedFromTheHistoryReachesThePreview() {
        sellOneLine(PosTerminal::mesaZero);
        open(PosTerminal::mesaZero);
        tap(control(u"Quick"_s, false), u"Quick"_s);
        QVERIFY(settle([this] { return onTop() == u"PosInvoicePreviewScreen"; }));
        // Taken as a copy, because the preview it comes from is closed before the comparison.
        const PosInvoice issued =
            qobject_cast<PosInvoicePreviewScreen*>(m_navigator->currentPage())->state().invoice();
        back();
        QVERIFY(settled());

        tap(control(u"Histórico"_s, true), u"Histórico"_s);
        auto* history = qobject_cast<PosHistoryScreen*>(m_navigator->currentPage());
        QVERIFY(history);
        QVERIFY(settle([history] { return !history->state().loading(); }));
        // A tap on the first card of the list.
        auto* cards = history->findChild<QAbstractItemView*>(u"historyList"_s);
        QVERIFY(cards);
        QVERIFY(cards->model()->rowCount() > 0);
        // An item view receives its mouse events on the viewport, and visualRect() is in viewport
        // coordinates, so the click goes there. The comparison below relies on the first card
        // being the document just issued.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                          cards->visualRect(cards->model()->index(0, 0)).center());
        QVERIFY(settle([this] { return onTop() == u"PosInvoicePreviewScreen"; }));
        const PosInvoice reopened =
            qobject_cast<PosInvoicePreviewScreen*>(m_navigator->currentPage())->state().invoice();
        QCOMPARE(reopened.documentType, issued.documentType);
        QCOMPARE(reopened.number, issued.number);
        QCOMPARE(reopened.total, issued.total);
        // The preview goes back to the history, and the history to the sales screen.
        m_navigator->currentPage()->finish();
        // Compares with the same page object, so the history must have stayed open under the
        // preview and not been created again.
        QVERIFY(settle([&] { return m_navigator->currentPage() == history; }));
        back();
        QCOMPARE(m_navigator->depth(), 1);
    }

    // --- the routing table ----------------------------------------------------

    // What each label does on each kind, tapped on its drawn control with a
    // line on the ticket and "TOSTA" in the Ref. field: the view or dialog
    // that covers the sales screen, the line change sent, or "hidden" where
    // the kind draws no control for it (handed to the router, it does
    // nothing). While a step runs, every label does nothing.
    void routesEveryLabel_data() {
        QTest::addColumn<PosTerminal>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QString>("outcome");
        const QString hidden = u"hidden"_s;
        // "selling" holds the outcome for kinds with a full ticket, "entry" the one for the kinds
        // entryOnly() names. The 16 rows are crossed with 5 kinds, giving 80 cases.
        const struct {
            QString label;
            bool icon;
            QString selling;
            QString entry;
        } rows[] = {
            {u"Inserir"_s, false, u"sent I TOSTA"_s, u"sent I TOSTA"_s},
            {u"Eliminar"_s, false, u"sent E TOSTA"_s, u"sent E TOSTA"_s},
            {u"Inserir referência"_s, false, u"sent I TOSTA"_s, u"sent I TOSTA"_s},
            {u"Elim. tudo"_s, false, u"dialog Eliminar todas as linhas?"_s,
             u"dialog Eliminar todas as linhas?"_s},
            {u"Entidades"_s, false, u"PosEntitySearchScreen"_s, hidden},
            {u"Artigos"_s, false, u"dialog Pesquisar artigo"_s, u"dialog Pesquisar artigo"_s},
            {u"Ler código de barras"_s, false, u"NavigatorPage scanner"_s,
             u"NavigatorPage scanner"_s},
            {u"Copiar"_s, false, u"dialog Copiar documento"_s, hidden},
            {u"Relatórios"_s, false, u"PosReportScreen"_s, hidden},
            {u"Histórico"_s, false, u"PosHistoryScreen"_s, hidden},
            {u"Histórico"_s, true, u"PosHistoryScreen"_s, hidden},
            {u"Entrega"_s, true, u"ClassicDeliveryScreen"_s, hidden},
            {u"Outros"_s, false, u"dialog Outros"_s, u"dialog Outros"_s},
            {u"Sair"_s, false, u"NavigatorPage login"_s, u"NavigatorPage login"_s},
            {u"Fechar"_s, false, u"ClassicPaymentScreen"_s, u"ClassicEntryReviewScreen"_s},
            {u"Quick"_s, false, u"PosInvoicePreviewScreen"_s, hidden},
        };
        const struct {
            const char* name;
            PosTerminal kind;
        } kinds[] = {{"mesaZero", PosTerminal::mesaZero},
                     {"restaurante", PosTerminal::restaurante},
                     {"restaurante2", PosTerminal::restaurante2},
                     {"balcao", PosTerminal::balcao},
                     {"varejo", PosTerminal::varejo}};
        for (const auto& kind : kinds) {
            for (const auto& row : rows) {
                // "Histórico" occurs twice, as a button and as an icon, so the suffix keeps the
                // two row names of a kind apart.
                QTest::addRow("%s %s%s", kind.name, qPrintable(row.label),
                              row.icon ? " (icon)" : "")
                    << kind.kind << row.label << row.icon
                    << (entryOnly(kind.kind) ? row.entry : row.selling);
            }
        }
    }
    void routesEveryLabel() {
        QFETCH(PosTerminal, kind);
        QFETCH(QString, label);
        QFETCH(bool, icon);
        QFETCH(QString, outcome);
        sellOneLine(kind);
        open(kind);
        typeReference(u"TOSTA"_s);
        QWidget* drawn = control(label, icon);
        // Works in both directions: a control that is missing where a flow is expected fails, and
        // so does one drawn where the table says "hidden".
        QCOMPARE(drawn == nullptr, outcome == u"hidden");
        // Where no control is drawn, the label goes straight to the router with the same keypad
        // and position the screen would pass, to show that it is ignored there too.
        const auto press = [&] {
            if (drawn) {
                tap(drawn, label);
            } else {
                run(state()._action(label, screen()->state().keypad(),
                                    screen()->state().position()));
            }
        };

        // Busy: neither the control nor the router does anything.
        holdBusy(kind);
        const qsizetype requests = server().requests().size();
        const qsizetype changes = lineChanges().size();
        press();
        // Called in addition to the press, because a disabled control would hide a router that
        // still acts while busy.
        run(state()._action(label, screen()->state().keypad(), screen()->state().position()));
        QCOMPARE(onTop(), QString());
        server().releaseHeld();
        QVERIFY(settled());
        // Looked at again after the held read has finished, so that a press which was queued
        // instead of dropped would show up here.
        QCOMPARE(effect(changes), QString());
        QCOMPARE(routesSince(requests), QStringList());
        // The command and the Ref. text must be untouched as well; a delete label pressed while
        // busy may not leave its command behind for the next line.
        QCOMPARE(state().nextCommand(), u"I"_s);
        QCOMPARE(screen()->state().keypad().value(ClassicField::reference), u"TOSTA"_s);

        // Idle: the label's flow.
        press();
        // The counts still date from the busy phase, so the checks cover both phases.
        if (outcome == u"hidden") {
            QVERIFY(settled());
            QCOMPARE(effect(changes), QString());
            QCOMPARE(routesSince(requests), QStringList());
            return;
        }
        // Only one effect since the first count is accepted: a change left over from the busy
        // phase would give "sent I TOSTA, I TOSTA" and never match. The message shows what
        // happened instead.
        QVERIFY2(settle([&] { return effect(changes) == outcome; }), qPrintable(effect(changes)));
        // Other views are stacked on the sales screen and give a depth of 2. The login has to
        // replace it.
        if (label == u"Sair") {
            // Nothing left to go back to.
            QCOMPARE(m_navigator->depth(), 1);
        }
    }
};

// Creates the QApplication the widgets need. The .moc include after it is required because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstClassicWorkspaceActions)
#include "tst_classic_workspace_actions.moc"
