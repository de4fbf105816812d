// The table selector: its reading of the table and open-ticket rows, and the
// page against the test back office as a person at a table terminal uses it.
#include "foundation/pos_exception.h"
#include "sales/classic_table_numbers.h"
#include "sales/classic_table_tiles.h"
#include "sales/classic_terminal_selector_screen.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/drawn_runs.h"
#include "support/page_result.h"
#include "support/page_snapshot.h"
#include "support/signed_in_back_office.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using Statuses = QHash<QString, ClassicTableStatus>;

// A field that is not listed is missing from the map, which is not the same as one listed with an
// empty value. The rows in openStatuses_data() depend on that difference.
QList<PosFieldMap> rowsOf(const QList<QList<std::pair<QString, QString>>>& rows) {
    QList<PosFieldMap> maps;
    for (const auto& row : rows) {
        PosFieldMap map;
        for (const auto& [name, value] : row) {
            map.insert(name, value);
        }
        maps.append(map);
    }
    return maps;
}

// One row for each value, in the order given and with Mesa as the sole field, so that what the
// readers do depends on nothing else.
QList<PosFieldMap> tableRows(const QStringList& values) {
    QList<PosFieldMap> rows;
    for (const QString& value : values) {
        rows.append(PosFieldMap{{QStringLiteral("Mesa"), value}});
    }
    return rows;
}

}  // namespace

// Lets Qt Test carry the type in a data column and fetch it again. The macro specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Statuses)

class TstClassicTableSelector : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    // Empty until a test calls open(), which replaces it. Declared after the office so that it is
    // destroyed first, as the page uses the office's session.
    std::unique_ptr<Navigator> m_navigator;

    BackOfficeWorld& world() { return m_office->server().world(); }

    // The ticket and its line are tied by the ticket number. The amount on a tile comes from the
    // line, so a ticket added without one leaves its table reading "Livre".
    void openTicket(const QString& number, const QString& table, const QString& price) {
        world().tickets.append({number, table});
        world().lines.append({number, 1, QStringLiteral("CAFE"), QStringLiteral("Café"),
                              QStringLiteral("1"), price});
    }

    // The selector pushed on a fresh navigator, with its result recorded.
    ClassicTerminalSelectorScreen* open(PageResult<QVariant>* result, const QString& initial = {},
                                        PosTerminal kind = PosTerminal::restaurante) {
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(900, 640);
        // A plain page goes underneath, so that the selector has something to return to when it
        // gives its answer or is left by the back button.
        m_navigator->push(new NavigatorPage);
        auto* page = new ClassicTerminalSelectorScreen(m_office->session(), kind, initial);
        record(m_navigator->push(page), result);
        m_navigator->show();
        return page;
    }

    // The page is already loading when open() returns, so this cannot pass before the first load
    // has begun. It ends on success and on failure alike; the tests check which through error().
    static void waitLoaded(ClassicTerminalSelectorScreen* page) {
        POS_TRY_VERIFY(!page->state().loading());
    }

    static RecordListView* tileView(QWidget* page) {
        return page->findChild<RecordListView*>(QStringLiteral("tableTiles"));
    }

    // The tables of the tiles shown, in order; none while the tiles are hidden.
    static QStringList tiles(QWidget* page) {
        RecordListView* view = tileView(page);
        QStringList out;
        // Hidden tiles count as none, even if the model still has rows. This is how the tests tell
        // a page that is loading from one that shows its tables.
        if (!view->isVisibleTo(page)) {
            return out;
        }
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            // The role gives the table's plain number, "7", whereas the tile and its spoken text
            // show "07".
            out.append(view->model()->index(row, 0).data(ClassicTableTiles::TableRole).toString());
        }
        return out;
    }

    // The position in tiles() is also the model row. An unknown table, or tiles that are hidden,
    // give an invalid index, whose data is empty.
    static QModelIndex tileOf(QWidget* page, const QString& table) {
        const int row = int(tiles(page).indexOf(table));
        return row < 0 ? QModelIndex() : tileView(page)->model()->index(row, 0);
    }

    // What a screen reader says of a tile.
    static QString announced(QWidget* page, const QString& table) {
        return tileOf(page, table).data(Qt::AccessibleTextRole).toString();
    }

    // Where the tile of a table is drawn, in the page.
    static QRect tileRect(QWidget* page, const QString& table) {
        RecordListView* view = tileView(page);
        // The view's cell and the tile drawn in it are different rectangles: visualRect() gives
        // the cell and tileRect() the tile within it. The result is then moved from the viewport's
        // coordinates to the page's, to be compared with other widgets.
        const QRect tile = view->tileRect(view->visualRect(tileOf(page, table)));
        return {view->viewport()->mapTo(page, tile.topLeft()), tile.size()};
    }

    static void tapTile(QWidget* page, const QString& table) {
        RecordListView* view = tileView(page);
        // The click is sent to the viewport, so the tile's centre stays in viewport coordinates
        // here and is not mapped to the page as in tileRect().
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->tileRect(view->visualRect(tileOf(page, table))).center());
    }

    // Bar buttons are looked up by the name a screen reader is given, so losing that name fails
    // the tests as well. Gives null when none matches.
    static QToolButton* barButton(QWidget* page, const QString& name) {
        for (auto* button : page->findChildren<QToolButton*>()) {
            if (button->accessibleName() == name) {
                return button;
            }
        }
        return nullptr;
    }

    // Finds the digits, "C", "⌫" and "Abrir" alike, as they are all push buttons on the page.
    static QPushButton* key(QWidget* page, const QString& label) {
        for (auto* button : page->findChildren<QPushButton*>()) {
            if (button->text() == label) {
                return button;
            }
        }
        return nullptr;
    }

  private slots:
    void initTestCase() { QVERIFY(PosTheme::apply(*qApp)); }

    // No page is opened here: the tests first add tickets or queue replies, and then call open(),
    // which starts loading at once.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        QVERIFY(m_office->server().start());
        BackOfficeActions::install(m_office->server());
        // 1, 7 and 12 give a different order by number than by text, where 12 would come before 7.
        world().tables = {{QStringLiteral("1"), QStringLiteral("Sala")},
                          {QStringLiteral("7"), QStringLiteral("Janela")},
                          {QStringLiteral("12"), QStringLiteral("Esplanada")}};
    }

    void cleanup() {
        // The page goes before the office whose session it uses. After the tests that open no page
        // the pointer is null and the reset does nothing.
        m_navigator.reset();
        m_office.reset();
    }

    void tableNumbers_data() {
        QTest::addColumn<QStringList>("mesas");
        QTest::addColumn<QStringList>("tables");
        // "007" and "7" are one table and " 3 " loses its blanks, so four values give three
        // tables. The order is by number; as text, 12 would come first.
        QTest::newRow("canonical and sorted")
            << QStringList{"12", "007", " 3 ", "7"} << QStringList{"3", "7", "12"};
        // Zero, a negative, a decimal, a letter and an empty value are passed over without an
        // error, so a row of this kind does not keep the others from being listed.
        QTest::newRow("no table") << QStringList{"A1", "", "000", "-4", "0", "1.5"}
                                  << QStringList{};
        // The largest signed 64-bit number has to come through digit for digit.
        QTest::newRow("beyond 32 bits")
            << QStringList{"9223372036854775807"} << QStringList{"9223372036854775807"};
    }

    void tableNumbers() {
        QFETCH(QStringList, mesas);
        QFETCH(QStringList, tables);
        QCOMPARE(classicTableNumbers(tableRows(mesas)), tables);
    }

    // One more than the largest signed 64-bit number is still all digits, so it is not passed over
    // like "A1" but raises a FormatException, in the table list and in the ticket amounts alike.
    void tableNumberTooLargeToRead() {
        QVERIFY_THROWS_EXCEPTION(FormatException,
                                 classicTableNumbers(tableRows({"9223372036854775808"})));
        QVERIFY_THROWS_EXCEPTION(FormatException,
                                 classicOpenTableStatuses(tableRows({"99999999999999999999"})));
    }

    void openStatuses_data() {
        QTest::addColumn<QList<PosFieldMap>>("rows");
        QTest::addColumn<Statuses>("statuses");
        // Gives the braced pairs a definite type, so that a test row can be written as a plain
        // list of names and values.
        const auto row = [](std::initializer_list<std::pair<QString, QString>> fields) {
            return QList<std::pair<QString, QString>>(fields);
        };
        // "5" and "05" are the same table, and its amounts are added: 10,50 with a decimal comma
        // and 2 make 12.5.
        QTest::newRow("two tickets of table 5") << rowsOf({row({{"Mesa", "5"}, {"Total", "10,50"}}),
                                                           row({{"Mesa", "05"}, {"Total", "2"}})})
                                                << Statuses{{"5", {12.5, true}}};
        // Unlike the list of tables, the open tickets keep table 0. The row with a letter is
        // dropped along with its amount.
        QTest::newRow("table 0 and a letter")
            << rowsOf({row({{"Mesa", "0"}, {"Total", "3"}}), row({{"Mesa", "X"}, {"Total", "9"}})})
            << Statuses{{"0", {3, true}}};
        // The choice of field goes by presence, not by content: Total is there but empty, so the
        // amount is 0 and the 8 in Valor_Total is not used.
        QTest::newRow("an empty Total counts before Valor_Total")
            << rowsOf({row({{"Mesa", "2"}, {"Total", ""}, {"Valor_Total", "8"}})})
            << Statuses{{"2", {0, true}}};
        // Table 3 takes 4.25 from Valor_Linha_Total although Valor is there too. Table 4 has no
        // amount field and still counts as open, with 0. For table 6 the blank in "1 234,5" is a
        // thousands separator, giving 1234.5.
        QTest::newRow("the first amount field present")
            << rowsOf({row({{"Mesa", "3"}, {"Valor", "1"}, {"Valor_Linha_Total", "4.25"}}),
                       row({{"Mesa", "4"}, {"Descricao", "nada"}}),
                       row({{"Mesa", "6"}, {"Valor_Total", "1 234,5"}})})
            << Statuses{{"3", {4.25, true}}, {"4", {0, true}}, {"6", {1234.5, true}}};
        // A point and a comma together are not interpreted: "1.000,50" becomes 0, and the table is
        // still marked open.
        QTest::newRow("unreadable is 0")
            << rowsOf({row({{"Mesa", "8"}, {"Total", "1.000,50"}})}) << Statuses{{"8", {0, true}}};
    }

    void openStatuses() {
        QFETCH(QList<PosFieldMap>, rows);
        QFETCH(Statuses, statuses);
        QCOMPARE(classicOpenTableStatuses(rows), statuses);
    }

    void tileTexts() {
        using S = ClassicTerminalSelectorState;
        QCOMPARE(S::tileAnnouncement("7", ClassicTableStatus{12.5, true}),
                 QString("Mesa 07, 12,50 €"));
        // An open table with nothing to pay reads the same as one without a ticket.
        QCOMPARE(S::tileAmount(ClassicTableStatus{0, true}), QString("Livre"));
        QCOMPARE(S::tileAmount(std::nullopt), QString("Livre"));
        // Numbers are padded to two digits but not cut, so 7 becomes 07 and 123 stays as it is.
        QCOMPARE(S::tileNumber("123"), QString("123"));
    }

    void commandCode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::newRow("trimmed") << " 12 " << std::optional<QString>("12");
        QTest::newRow("six digits") << "123456" << std::optional<QString>("123456");
        QTest::newRow("seven digits") << "1234567" << std::optional<QString>();
        QTest::newRow("a letter") << "12a" << std::optional<QString>();
        QTest::newRow("empty") << "" << std::optional<QString>();
        // These are digits to Unicode, and QChar::isDigit() would accept them; a command code
        // takes 0 to 9 alone.
        QTest::newRow("not ASCII digits") << "١٢" << std::optional<QString>();
    }

    void commandCode() {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, code);
        QCOMPARE(classicCommandCode(text), code);
    }

    void loadsAndTapsATile() {
        openTicket("T1", "7", "12.50");
        PageResult<QVariant> result;
        auto* page = open(&result);
        // Checked before the event loop has run: the page must be loading from the moment it is
        // opened, with no tiles to tap.
        QVERIFY(page->state().loading());
        QVERIFY(tiles(page).isEmpty());
        waitLoaded(page);
        QCOMPARE(tiles(page), QStringList({"1", "7", "12"}));
        QCOMPARE(announced(page, "7"), QString("Mesa 07, 12,50 €"));
        QCOMPARE(announced(page, "12"), QString("Mesa 12, Livre"));
        for (const QString& table : tiles(page)) {
            const QRect tile = tileRect(page, table);
            QVERIFY(tile.width() <= 110);
            // The height follows from the width at 1.15 to 1, rounded. At the widest, 110 across,
            // that is 95.65 and so 96 high.
            QCOMPARE(tile.height(), qRound(tile.width() / 1.15));
        }
        tapTile(page, "7");
        POS_TRY_VERIFY(result.done());
        QCOMPARE(result.value(), QVariant(QString("7")));
    }

    void typedNumberOpensItsTable() {
        PageResult<QVariant> result;
        auto* page = open(&result);
        waitLoaded(page);
        for (const char* digit : {"0", "0", "7"}) {
            QTest::mouseClick(key(page, digit), Qt::LeftButton);
        }
        auto* field = page->findChild<QLineEdit*>(QStringLiteral("positionField"));
        // The field keeps the zeros as typed. They go when the table is opened, so the answer is
        // "7", the form in which the table is listed.
        QCOMPARE(field->text(), QString("007"));
        QTest::mouseClick(key(page, "Abrir"), Qt::LeftButton);
        POS_TRY_VERIFY(result.done());
        QCOMPARE(result.value(), QVariant(QString("7")));
    }

    // A digit marks the tile of the table typed and leaves the tiles in
    // place: the same view and list, only the tiles it unmarks and marks
    // drawn again. Typed in the field, the number marks its tile too.
    void aDigitMarksTheTypedTableInPlace() {
        PageResult<QVariant> result;
        auto* page = open(&result);
        waitLoaded(page);
        RecordListView* view = tileView(page);
        QAbstractItemModel* model = view->model();
        // The spies are attached once the tables are loaded, so that filling the model is not
        // counted among the changes.
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // Reads the marks from the model and not from the drawing. A list is returned so that two
        // tiles marked at once would show up.
        const auto marked = [model] {
            QStringList out;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex tile = model->index(row, 0);
                if (tile.data(RecordListModel::ChosenRole).toBool()) {
                    out.append(tile.data(ClassicTableTiles::TableRole).toString());
                }
            }
            return out;
        };
        QCOMPARE(marked(), QStringList());
        QTest::mouseClick(key(page, "1"), Qt::LeftButton);
        QCOMPARE(marked(), QStringList({"1"}));
        QTest::mouseClick(key(page, "2"), Qt::LeftButton);
        QCOMPARE(marked(), QStringList({"12"}));
        // The field now holds 123, which is no table, so the mark on 12 goes and no other takes
        // its place.
        QTest::mouseClick(key(page, "3"), Qt::LeftButton);
        QCOMPARE(marked(), QStringList());
        QTest::mouseClick(key(page, "C"), Qt::LeftButton);
        for (const char* digit : {"0", "0", "7"}) {
            QTest::mouseClick(key(page, digit), Qt::LeftButton);
        }
        QCOMPARE(marked(), QStringList({"7"}));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(tileView(page), view);
        QCOMPARE(view->model(), model);
        QStringList redrawn;
        for (const QList<QVariant>& change : changed) {
            const QModelIndex first = change.at(0).toModelIndex();
            // A change has to cover a single row, its first and last index being equal; announcing
            // the whole list would redraw tiles that did not change.
            QCOMPARE(change.at(1).toModelIndex(), first);
            redrawn.append(first.data(ClassicTableTiles::TableRole).toString());
        }
        // Typing 1 marks tile 1. Then 12 unmarks 1 and marks 12, and 123 unmarks 12. "C", "0" and
        // "00" find nothing marked and mark nothing, and 007 marks 7. That makes five changes, in
        // this order.
        QCOMPARE(redrawn, QStringList({"1", "1", "12", "12", "7"}));
        saveSnapshot(m_navigator.get(), QSize(900, 640), "table_selector_typed");

        auto* field = page->findChild<QLineEdit*>(QStringLiteral("positionField"));
        // The field still holds 007, so selecting it lets the typed 12 replace it.
        field->selectAll();
        QTest::keyClicks(field, "12");
        QCOMPARE(marked(), QStringList({"12"}));
    }

    void initialTextOpensAtOnce() {
        PageResult<QVariant> result;
        auto* page = open(&result, "12");
        auto* field = page->findChild<QLineEdit*>(QStringLiteral("positionField"));
        QCOMPARE(field->text(), QString("12"));
        // The text is in the field before the tables have arrived, but Return has to wait for
        // them, as no table can be chosen while loading.
        waitLoaded(page);
        QTest::keyClick(field, Qt::Key_Return);
        POS_TRY_VERIFY(result.done());
        QCOMPARE(result.value(), QVariant(QString("12")));
    }

    void unknownOrEmptyNumberIsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("unknown") << "5";
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
    }

    void unknownOrEmptyNumberIsRefused() {
        QFETCH(QString, typed);
        PageResult<QVariant> result;
        auto* page = open(&result, typed);
        waitLoaded(page);
        QTest::mouseClick(key(page, "Abrir"), Qt::LeftButton);
        // A page closing in error would do so from the event loop, so it is given the chance
        // before result is checked.
        QApplication::processEvents();
        QVERIFY(!result.done());
        QCOMPARE(page->state().error(), std::optional<QString>("Selecione uma mesa cadastrada."));
        QCOMPARE(m_navigator->currentPage(), page);
    }

    void padStopsAtTenDigits() {
        PageResult<QVariant> result;
        auto* page = open(&result);
        waitLoaded(page);
        ClassicTerminalSelectorState& state = page->state();
        // Deleting from an empty number must leave it empty.
        state.press("⌫");
        QCOMPARE(state.number(), QString());
        // Twelve presses, 0 to 9 and then 0 and 1. The last two go beyond ten digits and are
        // ignored; they do not push out the first ones.
        for (int i = 0; i < 12; ++i) {
            state.press(QString::number(i % 10));
        }
        QCOMPARE(state.number(), QString("0123456789"));
        state.press("⌫");
        QCOMPARE(state.number(), QString("012345678"));
        state.press("C");
        QCOMPARE(state.number(), QString());
    }

    void failedRefreshKeepsTheTiles() {
        openTicket("T1", "1", "3");
        PageResult<QVariant> result;
        auto* page = open(&result);
        waitLoaded(page);
        QCOMPARE(tiles(page).size(), 3);
        // With the tables gone from the server, a refresh that worked would leave no tiles. Three
        // tiles afterwards are therefore the old ones, kept through the failure.
        world().tables.clear();
        m_office->server().enqueue(ScriptedReply::closeConnection(), "Mob:POS.Tables");
        QToolButton* refresh = barButton(page, "Atualizar mesas");
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        // The button is off from the click until the load ends, so that a second refresh cannot be
        // started on top of the first.
        QVERIFY(!refresh->isEnabled());
        waitLoaded(page);
        QVERIFY(refresh->isEnabled());
        QCOMPARE(tiles(page).size(), 3);
        const QString failed = "Não foi possível ler as mesas. Volte a tentar.";
        QCOMPARE(page->state().error(), std::optional<QString>(failed));
        auto* error = page->findChild<QLabel*>(QStringLiteral("selectorError"));
        QVERIFY(error->isVisibleTo(page));
        QCOMPARE(error->text(), failed);
        saveSnapshot(m_navigator.get(), QSize(900, 640), "table_selector_error");
        // The next digit takes the message away; no new load is needed.
        QTest::mouseClick(key(page, "4"), Qt::LeftButton);
        QCOMPARE(page->state().error(), std::nullopt);
        QVERIFY(!error->isVisibleTo(page));
    }

    // A table named like markup is a name: every table is read, and the open
    // ticket of one so named shows its amount.
    void tablesNamedLikeMarkupAreRead() {
        world().tables = {{QStringLiteral("1"), QStringLiteral("<b>Negrito</b> e <i>itálico</i>")},
                          {QStringLiteral("7"), QStringLiteral("<18 anos")},
                          {QStringLiteral("12"), QStringLiteral("<b>Esplanada")}};
        openTicket("T1", "7", "5.70");
        PageResult<QVariant> result;
        auto* page = open(&result);
        waitLoaded(page);
        QCOMPARE(page->state().error(), std::nullopt);
        QCOMPARE(tiles(page), QStringList({"1", "7", "12"}));
        QCOMPARE(announced(page, "7"), QString("Mesa 07, 5,70 €"));
        QCOMPARE(announced(page, "1"), QString("Mesa 01, Livre"));
    }

    void noOpenTicketsReplyShowsFreeTiles() {
        openTicket("T1", "7", "4");
        // The request for the tables still succeeds and the one for the open tickets fails. The
        // page then shows its tiles without an error, and table 7 reads "Livre" although it has a
        // ticket.
        m_office->server().enqueue(ScriptedReply::closeConnection(), "Mob:POS.Get");
        PageResult<QVariant> result;
        auto* page = open(&result);
        waitLoaded(page);
        QCOMPARE(page->state().error(), std::nullopt);
        QCOMPARE(tiles(page).size(), 3);
        QVERIFY(page->state().statuses().isEmpty());
        QCOMPARE(announced(page, "7"), QString("Mesa 07, Livre"));
    }

    void backGivesNothing() {
        PageResult<QVariant> result;
        // The field holds a table that could be opened, so an empty answer shows that going back
        // does not choose it.
        auto* page = open(&result, "7");
        waitLoaded(page);
        QToolButton* back = barButton(page, "back");
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        POS_TRY_VERIFY(result.done());
        QVERIFY(!result.value().isValid());
    }

    void nothingSelectableWhileLoading() {
        // The reply is held for 600 ms before the connection closes, which keeps the page loading
        // during the checks below.
        m_office->server().enqueue(
            ScriptedReply::closeConnection().after(std::chrono::milliseconds(600)),
            "Mob:POS.Tables");
        PageResult<QVariant> result;
        auto* page = open(&result, "7");
        ClassicTerminalSelectorState& state = page->state();
        QVERIFY(state.loading());
        QVERIFY(!key(page, "Abrir")->isEnabled());
        QVERIFY(!page->findChild<QLineEdit*>(QStringLiteral("positionField"))->isEnabled());
        // The pad keys stay enabled while "Abrir" and the field are off, so it is the state that
        // has to ignore the press: the number remains "7".
        QVERIFY(key(page, "1")->isEnabled());
        state.press("1");
        QCOMPARE(state.number(), QString("7"));
        // Choosing a table while loading gives nothing and also sets no error, unlike an unknown
        // number once the tables are there.
        QCOMPARE(state.select("7"), std::nullopt);
        QCOMPARE(state.error(), std::nullopt);
        QVERIFY(tiles(page).isEmpty());
        saveSnapshot(m_navigator.get(), QSize(900, 640), "table_selector_loading");
        waitLoaded(page);
    }

    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("wide") << QSize(1000, 640) << Qt::LeftToRight;
        QTest::newRow("narrow") << QSize(420, 900) << Qt::LeftToRight;
        QTest::newRow("wide_rtl") << QSize(1000, 640) << Qt::RightToLeft;
    }

    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(Qt::LayoutDirection, direction);
        // As the frame sets it for a right-to-left language.
        QApplication::setLayoutDirection(direction);
        // The direction belongs to the whole application. The guard puts it back even when a check
        // below returns early, so it does not leak into the tests that follow.
        const auto leftToRight =
            qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        for (int table = 2; table <= 6; ++table) {
            world().tables.append({QString::number(table), {}});
        }
        openTicket("T1", "7", "12.50");
        // Two tickets on table 3, whose 4.20 and 2.00 must appear as one amount of 6,20 €.
        openTicket("T2", "3", "4.20");
        openTicket("T3", "3", "2.00");
        // A ticket without lines: table 5 is open, but with nothing to pay its tile reads "Livre".
        world().tickets.append({QStringLiteral("T4"), QStringLiteral("5")});
        PageResult<QVariant> result;
        auto* page = open(&result, "", PosTerminal::restaurante2);
        waitLoaded(page);
        QCOMPARE(announced(page, "3"), QString("Mesa 03, 6,20 €"));
        QCOMPARE(announced(page, "5"), QString("Mesa 05, Livre"));
        const QString name = QStringLiteral("table_selector_") + QTest::currentDataTag();
        // Comes before the measurements, which expect the layout of this row's size and not the
        // 900 by 640 that open() sets.
        saveSnapshot(m_navigator.get(), size, name);
        const QPoint column = page->findChild<QLineEdit*>("positionField")->mapTo(page, QPoint());
        const QRect first = tileRect(page, "1");
        const QPoint firstTile = first.topLeft();
        // Right to left, the tiles lie to the left of the number column. Left to right, they begin
        // more than 280 to its right on a wide page and more than 280 below its top on a narrow
        // one.
        if (direction == Qt::RightToLeft) {
            QVERIFY(first.right() < column.x());
            // The tables read from the right, as the page does.
            QVERIFY(tileRect(page, "2").right() < first.left());
        } else if (size.width() > 600) {
            QVERIFY(firstTile.x() > column.x() + 280);
        } else {
            QVERIFY(firstTile.y() > column.y() + 280);
        }
        // The pad reads 1-2-3 from the left in both directions.
        const auto x = [page](const char* label) {
            // The label is decoded as UTF-8 for the sake of "⌫", which is not a Latin-1 character.
            return key(page, QString::fromUtf8(label))->mapTo(page, QPoint()).x();
        };
        QVERIFY(x("1") < x("2") && x("2") < x("3"));
        QVERIFY(x("C") < x("0") && x("0") < x("⌫"));
        // A tile's number and amount read as written in both directions.
        QStringList read;
        for (const DrawnRun& run : runsIn(drawnRuns(page), tileRect(page, "3"))) {
            read.append(run.text);
        }
        // Sorted because the order in which the two texts are drawn is of no concern; what counts
        // is that each is one run with its characters in reading order.
        read.sort();
        QCOMPARE(read, QStringList({QStringLiteral("03"), QStringLiteral("6,20 €")}));
        // The number field stands out of the page at 3:1 when another control
        // holds the focus.
        auto* field = page->findChild<QLineEdit*>("positionField");
        field->clearFocus();
        const QImage shot = renderPage(m_navigator.get(), size);
        // The field's place is taken relative to the navigator, since the picture is of the
        // navigator and not of the page alone.
        const QRect box(field->mapTo(m_navigator.get(), QPoint()), field->size());
        const double outline = edgeContrast(shot, box);
        QVERIFY2(outline >= 3, qPrintable(QString::number(outline, 'f', 2)));
    }
};

QTEST_MAIN(TstClassicTableSelector)
#include "tst_classic_table_selector.moc"
