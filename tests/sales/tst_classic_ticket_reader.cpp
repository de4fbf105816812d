// The ticket reader of the selling workspace against the test back office
// over HTTPS: the reads of each kind, the read chain from the table's open
// ticket to its lines with the defaults and sums of the rows, the entry
// replies that replace the lines, and the rule that the newest read wins: a
// late answer never shows under another table or over a newer read.
#include "foundation/edge_runner.h"
#include "sales/classic_keypad.h"
#include "sales/classic_pos_screen.h"
#include "sales/classic_terminal_selector_screen.h"
#include "sales/classic_workspace.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/signed_in_back_office.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"

#include <QApplication>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Lets QTest store the enum in a data table column and hand it back through QFETCH.
Q_DECLARE_METATYPE(PosTerminal)

namespace {

// Articles tapped on this terminal. They are built without a price, so the amounts checked after a
// tap come from the back office's reply.
const ClassicArticle kCafe{u"CAFE"_s, u"Café"_s, u"Bebidas"_s};
const ClassicArticle kTosta{u"TOSTA"_s, u"Tosta mista"_s, u"Cozinha"_s};
// Lines as another terminal sells them.
const BackOfficeWorld::Line kCafeSold{
    .reference = u"CAFE"_s, .description = u"Café"_s, .quantity = u"1"_s, .unitPrice = u"0.80"_s};
const BackOfficeWorld::Line kAguaSold{.reference = u"AGUA"_s,
                                      .description = u"Água 50cl"_s,
                                      .quantity = u"1"_s,
                                      .unitPrice = u"1.00"_s};

// Starts the task and returns without its result. The test functions are not coroutines, so a
// caller has to poll the state or the server to learn that the task has taken effect.
void run(QCoro::Task<> task) {
    EdgeRunner::start(std::move(task), {});
}

// The task, then done set however it ended.
QCoro::Task<> flagged(QCoro::Task<> task, std::shared_ptr<bool> done) {
    // Failures are swallowed so that the flag is set for a read that throws as well; otherwise a
    // test waiting on it would only run into its timeout. The shared pointer is taken by value, so
    // the coroutine keeps the flag alive even when the test function has already returned on a
    // failed check.
    try {
        co_await std::move(task);
    } catch (...) {
    }
    *done = true;
}

// Builds a reply body with one Table element per row. A single row {Talao, 77} gives
// <NewDataSet><Table><Talao>77</Talao></Table></NewDataSet>, and no rows give an empty NewDataSet,
// which is still a reply and differs from the blank text used for a missing one.
QString rowsOf(const QList<QList<std::pair<QString, QString>>>& rows) {
    QString out = u"<NewDataSet>"_s;
    for (const auto& row : rows) {
        out += u"<Table>"_s;
        for (const auto& [name, value] : row) {
            // Both values go into a single arg call, so a percent sign inside a value is not taken
            // for another placeholder. Only the value is escaped; the name must already be a valid
            // element name.
            out += u"<%1>%2</%1>"_s.arg(name, value.toHtmlEscaped());
        }
        out += u"</Table>"_s;
    }
    return out + u"</NewDataSet>"_s;
}

// Keeps the order of the lines, so one comparison covers their number, order and text.
QStringList descriptions(const QList<ClassicTicketLine>& lines) {
    QStringList out;
    for (const ClassicTicketLine& line : lines) {
        out.append(line.description);
    }
    return out;
}

}  // namespace

// Each test function and each data row gets its own server, world and navigator from init(), so
// sales and scripted replies don't leak from one to the next. The workspace is created only by
// open(), which leaves room to seed sales and queue replies before its first request.
class TstClassicTicketReader : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    std::unique_ptr<Navigator> m_navigator;
    // A guarded pointer, because the page is handed to the navigator and the tests never delete
    // it. It is null until open() runs, and state() and keypad() dereference it unchecked, so they
    // may be used only after that.
    QPointer<ClassicWorkspace> m_workspace;

    TestBackOfficeServer& server() { return m_office->server(); }
    BackOfficeWorld& world() { return server().world(); }
    ClassicWorkspaceState& state() { return m_workspace->state(); }
    ClassicKeypad& keypad() { return m_workspace->screen()->state().keypad(); }

    QList<RecordedRequest> requestsOf(const QString& route) const {
        return m_office->server().requestsOn(route);
    }

    // Opens the workspace and waits for its start; on table terminals the
    // selector then covers it.
    void open(PosTerminal kind) {
        m_workspace = new ClassicWorkspace(m_office->session(), kind);
        m_navigator->push(m_workspace);
        // The start is recognised by its configuration request. Waiting for idle alone could
        // succeed before the start has begun, and the test would then look at a workspace that has
        // read nothing.
        POS_TRY_VERIFY(!requestsOf(u"Mob:POS.Config"_s).isEmpty());
        POS_TRY_VERIFY(!state().busy());
    }
    // Waits for the running step and for the queued changes as well. With a reply still held this
    // cannot succeed, so tests release held replies first.
    void waitIdle() { POS_TRY_VERIFY(!state().busy() && state().pendingCount() == 0); }
    // Leaves queued changes out of account. The late answer tests depend on this: choose() has to
    // return while a change of the old table is still pending.
    void waitSteps() { POS_TRY_VERIFY(!state().busy()); }
    ClassicTerminalSelectorScreen* selector() {
        // Gives null while another page is on top, which choose() uses to poll until the selector
        // has appeared.
        return qobject_cast<ClassicTerminalSelectorScreen*>(m_navigator->currentPage());
    }
    // Picks a table in the selector the workspace opened.
    void choose(const QString& table) {
        POS_TRY_VERIFY(selector() != nullptr);
        selector()->finish(table);
        // The new table is awaited before the steps, because the state may still look idle with
        // the old table right after the selector finishes.
        POS_TRY_COMPARE(state().tableText(), table);
        waitSteps();
    }
    // Calls the insert directly instead of pressing a button, with the workspace's own keypad. The
    // position stays empty unless a test names one.
    void tap(const ClassicArticle& article, const QString& position = {}) {
        state()._insert(article, keypad(), position);
    }

  private slots:
    void initTestCase() {
        qRegisterMetaType<PosTerminal>();
        QVERIFY(PosTheme::apply(*qApp));
    }

    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        BackOfficeActions::install(server());
        BackOfficeActions::seedSampleShop(world());
        // The actions and the sample shop are in place before the server accepts requests.
        QVERIFY(server().start());
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(1280, 800);
        m_navigator->show();
    }

    void cleanup() {
        // The navigator goes first: the workspace shown in it was built on the office's session,
        // which must outlive it.
        m_navigator.reset();
        m_office.reset();
    }

    // --- the reads --------------------------------------------------------

    void readsTheTicketOfEachKind_data() {
        QTest::addColumn<PosTerminal>("kind");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("version");
        QTest::newRow("mesaZero") << PosTerminal::mesaZero << "Mob:POS.Get"
                                  << "0.1";
        QTest::newRow("restaurante") << PosTerminal::restaurante << "Mob:POS.Get"
                                     << "0.1";
        // This kind reads through the entry route. Its empty version tells the test to check the
        // query, Read, instead of a version.
        QTest::newRow("restaurante2") << PosTerminal::restaurante2 << "Mob:POS.Entry"
                                      << "";
        QTest::newRow("balcao") << PosTerminal::balcao << "Mob:POS.Get"
                                << "0.3";
    }
    void readsTheTicketOfEachKind() {
        QFETCH(PosTerminal, kind);
        QFETCH(QString, route);
        QFETCH(QString, version);
        // Table 0 is the one mesaZero reads without any choice; the other kinds are sent to table
        // 3.
        const QString table = kind == PosTerminal::mesaZero ? u"0"_s : u"3"_s;
        BackOfficeActions::sellAsAnotherTerminal(world(), table,
                                                 {.reference = u"CAFE"_s,
                                                  .description = u"Café"_s,
                                                  .quantity = u"2"_s,
                                                  .unitPrice = u"0.80"_s});
        // The same sale is stored a second time as an entry line, since restaurante2 reads those
        // and not the ticket. Both stores hold 2 at 0.80, so one expected total of 1.60 serves
        // every row.
        world().entryLines.append({table, 1, u"CAFE"_s, u"Café"_s, 2, u"0.80"_s, u"00"_s});
        open(kind);
        // Drops the requests made during the start, so that the first one found below belongs to
        // the read triggered here.
        server().clearRequests();
        if (kind == PosTerminal::balcao) {
            run(state()._submitPosition(table));
        } else if (kind == PosTerminal::mesaZero) {
            // The table is fixed for this kind, so its ticket is simply read again; no selector is
            // involved.
            run(state()._run([this]() { return state()._ticket(); }));
        } else {
            choose(table);
        }
        waitIdle();
        const QList<RecordedRequest> reads = requestsOf(route);
        QVERIFY(!reads.isEmpty());
        if (!version.isEmpty()) {
            QCOMPARE(reads.first().version, version);
        } else {
            QCOMPARE(reads.first().query.trimmed(), u"Read"_s);
        }
        QCOMPARE(descriptions(state().lines()), QStringList{u"Café"_s});
        QCOMPARE(state().total(), std::optional<double>(1.6));
        // The entry lines yield a total but no net amount, so net stays unset for restaurante2
        // alone.
        QCOMPARE(state().net().has_value(), kind != PosTerminal::restaurante2);
    }

    void readChain_data() {
        using Row = QList<std::pair<QString, QString>>;
        // An empty string here stands for a blank text reply instead of a dataset, and a negative
        // total further on means that no total may be set.
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("error");
        const Row cafe{{"Referencia", "CAFE"},
                       {"Descricao", "Café"},
                       {"Quantidade", "1"},
                       {"Valor_Linha_Total", "0,80"}};
        QTest::newRow("a row with only Talao sets the ticket and adds no line")
            << rowsOf({{{"Talao", "77"}}, cafe}) << "77" << QStringList{"Café"} << 0.8 << QString();
        // Neither row carries Valor_Linha_Total, so each counts as nothing and the sum is 0.0,
        // which is still a set total.
        QTest::newRow("Descricao absent shows the reference, empty stays empty")
            << rowsOf({{{"Numero_Linha", "1"}, {"Referencia", "AGUA"}, {"Quantidade", "1"}},
                       {{"Numero_Linha", "2"},
                        {"Referencia", "TOSTA"},
                        {"Descricao", ""},
                        {"Quantidade", "1"}}})
            << "" << QStringList{"AGUA", ""} << 0.0 << QString();
        // The first amount reads as 1234.5. The second, with a point before its comma, adds
        // nothing to the sum, so the total is 1234.5 and not 2469, while its line is still shown.
        QTest::newRow("a blank groups thousands, a point does not")
            << rowsOf({{{"Numero_Linha", "1"},
                        {"Referencia", "A"},
                        {"Quantidade", "1"},
                        {"Valor_Linha_Total", "1 234,50"}},
                       {{"Numero_Linha", "2"},
                        {"Referencia", "B"},
                        {"Quantidade", "1"},
                        {"Valor_Linha_Total", "1.234,50"}}})
            << "" << QStringList{"A", "B"} << 1234.5 << QString();
        // Without a usable reply there must be an error and no total at all, not a total of zero
        // that would pass for an empty ticket.
        QTest::newRow("no POS.Lines reply")
            << QString() << "" << QStringList() << -1.0
            << "Bad state: Não foi possível confirmar as linhas do talão.";
    }
    void readChain() {
        QFETCH(QString, lines);
        QFETCH(QString, ticket);
        QFETCH(QStringList, shown);
        QFETCH(double, total);
        QFETCH(QString, error);
        // No open ticket anywhere: the table's rows and then every table's are empty.
        server().enqueue(lines.isEmpty() ? ScriptedReply::text(QString())
                                         : ScriptedReply::result(u"Mob"_s, lines),
                         u"Mob:POS.Lines"_s);
        // The scripted reply has to be queued before this call, because mesaZero runs the whole
        // read chain during its start.
        open(PosTerminal::mesaZero);
        const QList<RecordedRequest> gets = requestsOf(u"Mob:POS.Get"_s);
        // The first request asks for the table's own rows and the second, with the query %, for
        // those of every table. Both come back empty, so no third request reads a whole ticket and
        // the lines come from POS.Lines.
        QCOMPARE(gets.size(), 2);
        QCOMPARE(gets.at(1).query.trimmed(), u"%"_s);
        QCOMPARE(state().error(), error.isEmpty() ? std::nullopt : std::optional<QString>(error));
        QCOMPARE(descriptions(state().lines()), shown);
        QCOMPARE(state().ticketNumber(), ticket);
        QCOMPARE(state().total(), total < 0 ? std::nullopt : std::optional<double>(total));
    }

    void emptyTableRowsFallBackToEveryOpenTicket() {
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s,
                                                 {.reference = u"TOSTA"_s,
                                                  .description = u"Tosta mista"_s,
                                                  .quantity = u"1"_s,
                                                  .unitPrice = u"3.50"_s});
        // Only the first POS.Get is answered with an empty dataset. The following ones are
        // answered from the world, where the sale exists, so the fallback has a ticket to find.
        server().enqueue(ScriptedReply::result(u"Mob"_s, rowsOf({})), u"Mob:POS.Get"_s);
        open(PosTerminal::mesaZero);
        const QList<RecordedRequest> gets = requestsOf(u"Mob:POS.Get"_s);
        QCOMPARE(gets.at(1).query.trimmed(), u"%"_s);
        // The ticket found among every table's is read whole (POS.Get 1.0).
        QCOMPARE(gets.at(2).version, u"1.0"_s);
        QCOMPARE(descriptions(state().lines()), QStringList{u"Tosta mista"_s});
        QVERIFY(!state().ticketNumber().isEmpty());
    }

    void groupsOptionsAndNotesIntoDetails() {
        const QString ticket =
            BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s,
                                                     {.reference = u"TOSTA"_s,
                                                      .description = u"Tosta mista"_s,
                                                      .quantity = u"1"_s,
                                                      .unitPrice = u"3.50"_s,
                                                      .flavours = u"Sem manteiga"_s});
        // The note is sold under line number 1, the number of the toast. The reader folds it into
        // that line's details, so two raw rows become one shown line.
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s,
                                                 {.number = 1,
                                                  .reference = u"NOTA"_s,
                                                  .description = u"Bem passada"_s,
                                                  .quantity = u"1"_s,
                                                  .unitPrice = u"0"_s});
        open(PosTerminal::mesaZero);
        QCOMPARE(state().ticketNumber(), ticket);
        QCOMPARE(state().lines().size(), 1);
        QVERIFY(state().lines().first().details.contains(u"Bem passada"_s));
        QCOMPARE(state().rawLines().size(), 2);
    }

    void entryOnlyRepliesReplaceTheLines() {
        // This line already stands at position 12, the one tapped below. The insert's reply must
        // therefore bring back both lines, not just the new one.
        world().entryLines.append({u"12"_s, 1, u"AGUA"_s, u"Água 50cl"_s, 1, u"1.00"_s, u"-1"_s});
        open(PosTerminal::varejo);
        tap(kCafe, u"12"_s);
        waitIdle();
        const QList<RecordedRequest> entries = requestsOf(u"Mob:POS.Entry"_s);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().query.trimmed(), u"Insert"_s);
        QCOMPARE(descriptions(state().lines()), (QStringList{u"Água 50cl"_s, u"Café"_s}));
        // 1.00 for the water plus 0.80 for the coffee. Net and tax stay unset because the entry
        // reply is the only source here.
        QCOMPARE(state().total(), std::optional<double>(1.8));
        QCOMPARE(state().net(), std::nullopt);
        QCOMPARE(state().tax(), std::nullopt);
        // The insert's own reply is enough to refresh the lines; no ticket read may follow it.
        QVERIFY(requestsOf(u"Mob:POS.Get"_s).isEmpty());
    }

    // --- late answers -----------------------------------------------------

    void aReadOfTheOldTableIsDropped() {
        BackOfficeActions::sellAsAnotherTerminal(world(), u"5"_s,
                                                 {.reference = u"CAFE"_s,
                                                  .description = u"Café"_s,
                                                  .quantity = u"1"_s,
                                                  .unitPrice = u"0.80"_s});
        const QString seven =
            BackOfficeActions::sellAsAnotherTerminal(world(), u"7"_s,
                                                     {.reference = u"AGUA"_s,
                                                      .description = u"Água 50cl"_s,
                                                      .quantity = u"1"_s,
                                                      .unitPrice = u"1.00"_s});
        open(PosTerminal::restaurante);
        choose(u"5"_s);
        // The read after this change of table 5 is held across the switch to 7.
        server().holdNext(u"Mob:POS.Get"_s);
        // The insert itself is answered; the read that follows it is the request being held. The
        // test waits until the server holds it, so the switch below is certain to happen while
        // that read is under way.
        tap(kTosta);
        POS_TRY_COMPARE(server().heldCount(), 1);
        run(state()._choosePosition());
        // Only one request was held, so the reads for table 7 are answered normally and its ticket
        // appears while the older read still waits.
        choose(u"7"_s);
        QCOMPARE(descriptions(state().lines()), QStringList{u"Água 50cl"_s});
        // The held read belongs to the change's step: once the queue is idle
        // the workspace has had its late answer.
        QVERIFY(state().pendingCount() > 0);
        server().releaseHeld();
        waitIdle();
        QCOMPARE(state().tableText(), u"7"_s);
        // The ticket number is checked along with the lines, since a late answer that changed only
        // the number would leave table 7's lines under table 5's ticket.
        QCOMPARE(state().ticketNumber(), seven);
        QCOMPARE(descriptions(state().lines()), QStringList{u"Água 50cl"_s});
        QCOMPARE(state().total(), std::optional<double>(1.0));
    }

    void aReadOvertakenByANewerOneIsDropped() {
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s, kCafeSold);
        open(PosTerminal::mesaZero);
        // Requests made by the start are counted first, so the later check sees only those of the
        // older read.
        const qsizetype before = requestsOf(u"Mob:POS.Get"_s).size();
        // The older read's lines are taken on the server now and answered last.
        server().holdNext(u"Mob:POS.Get"_s);
        // A dropped read changes nothing visible, so this flag is the only sign that its late
        // answer has been handled.
        auto olderDone = std::make_shared<bool>(false);
        run(flagged(state()._ticket(), olderDone));
        POS_TRY_COMPARE(server().heldCount(), 1);
        // One read of the ticket takes two POS.Get requests. The hold is set again before the
        // first is released, so that the second, which brings the lines, is caught in turn.
        server().holdNext(u"Mob:POS.Get"_s);
        QVERIFY(server().releaseOne());
        POS_TRY_COMPARE(requestsOf(u"Mob:POS.Get"_s).size(), before + 2);
        QCOMPARE(server().heldCount(), 1);
        // Sold after the older read's lines were taken, so the held answer knows only the coffee
        // and the newer read finds both lines.
        BackOfficeActions::sellAsAnotherTerminal(world(), u"0"_s, kAguaSold);
        run(state()._run([this] { return state()._ticket(); }));
        POS_TRY_COMPARE(descriptions(state().lines()), (QStringList{u"Café"_s, u"Água 50cl"_s}));
        server().releaseHeld();
        POS_TRY_VERIFY(*olderDone);
        // The same lines as before the release, now checked once the older read has ended. Had its
        // answer been applied, the water would be gone and the total would be 0.80 instead of
        // 1.80.
        QCOMPARE(descriptions(state().lines()), (QStringList{u"Café"_s, u"Água 50cl"_s}));
        QCOMPARE(state().total(), std::optional<double>(1.8));
    }

    void anEntryReplyOfTheOldTableIsDropped() {
        // Table 7 already has a line, while table 5 has none until the tap below.
        world().entryLines.append({u"7"_s, 1, u"AGUA"_s, u"Água 50cl"_s, 1, u"1.00"_s, u"00"_s});
        open(PosTerminal::restaurante2);
        choose(u"5"_s);
        // Set only after table 5 has been read, because this kind reads and inserts on the same
        // route. Set earlier, it would catch that read instead of the insert.
        server().holdNext(u"Mob:POS.Entry"_s);
        tap(kCafe);
        POS_TRY_COMPARE(server().heldCount(), 1);
        run(state()._choosePosition());
        choose(u"7"_s);
        // The held entry is the change itself: once the queue is idle the
        // workspace has had its late answer.
        QVERIFY(state().pendingCount() > 0);
        server().releaseHeld();
        waitIdle();
        // An entry reply replaces the lines shown, so applying the late one would put table 5's
        // coffee under table 7.
        QCOMPARE(descriptions(state().lines()), QStringList{u"Água 50cl"_s});
        QCOMPARE(state().total(), std::optional<double>(1.0));
    }
};

// Supplies main with the QApplication that the theme and the widgets need. The moc include after
// it is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstClassicTicketReader)
#include "tst_classic_ticket_reader.moc"
