// The stock screen and the supplier picker as a person sees them: screenshots
// of inventory, entrance with a supplier and its question, the locked view and
// the supplier search; the cards of the products found, which no notice
// moves; the focus on opening, and the exit to sign-in.
#include "backoffice/pos_stock_screen.h"
#include "backoffice/pos_supplier_search_screen.h"
#include "backoffice/stock_product_list.h"
#include "client/pos_change_uncertain_exception.h"
#include "i18n/pos_locale_catalog.h"
#include "i18n/pos_text.h"
#include "i18n/pos_translation_assets.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/drawn_runs.h"
#include "support/manual_clock.h"
#include "support/page_result.h"
#include "support/page_snapshot.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "ui/frame_locale.h"
#include "ui/labelled_choice.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/record_card_delegate.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"
#include "ui/routes.h"
#include "ui/touch_combo_box.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The middle of a product's card, where a finger taps it.
QPoint cardCentre(const RecordListView* list, int row) {
    // The row's rectangle and the card within it are both in the viewport's coordinates, so the
    // point can go straight to a click on the viewport. The cast is unchecked: the list must carry
    // a RecordCardDelegate, as the stock screen's product list does and the supplier picker's
    // list, with its row delegate, does not.
    const QModelIndex index = list->model()->index(row, 0);
    return static_cast<const RecordCardDelegate*>(list->itemDelegate())
        ->parts(list->visualRect(index), index, list->layoutDirection())
        .card.center();
}

// Clicks the viewport, since that is the widget an item view takes its mouse events on. The card's
// place is worked out anew at each call, so the tap follows a card that has moved; a test about
// cards staying put must keep its own fixed point instead.
void tapCard(PosStockScreen* screen, int row) {
    RecordListView* list = screen->products();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cardCentre(list, row));
}

// The rows of a list as a screen reader reads them, in order.
QStringList namesRead(RecordListView* list) {
    // Goes through the accessibility interface and not the model, so it checks the text a screen
    // reader is given as well as the order of the rows.
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(list);
    QStringList read;
    for (int row = 0; row < shown->childCount(); ++row) {
        read.append(shown->child(row)->text(QAccessible::Name));
    }
    return read;
}

// Lets the layouts the last change asked for run, as the next frame would.
void settleLayout() {
    // One layout pass can resize children that then ask for a pass of their own, so a single round
    // may leave positions half settled. Three rounds let such requests follow each other while
    // keeping the wait bounded.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Where every card of the list stands in the window.
QList<QRect> cardsInWindow(const RecordListView* list) {
    QList<QRect> cards;
    // visualRect is relative to the viewport, so its corner is mapped to the window. A card then
    // counts as moved whether the list scrolled, the list itself was pushed down or the page
    // around it shifted. An empty model gives an empty list.
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QRect shown = list->visualRect(list->model()->index(row, 0));
        cards.append({list->viewport()->mapTo(list->window(), shown.topLeft()), shown.size()});
    }
    return cards;
}

}  // namespace

// Lets the mode be a column of the data tables, where addColumn and QFETCH carry values by their
// meta type. It stands outside the unnamed namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(PosStockMode)

class TstPosStockScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;

    // Level "1" gives the working screen and level "3" the locked one. Of the two companies the
    // first, "01", is the one the screen opens with. The session is made by m_office, so this can
    // be called only between init and cleanup, not from a _data function, which runs before init.
    GlobalData session(const QString& level = u"1"_s) const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.nivel = level;
        fields.utilizador = u"ana"_s;
        fields.companies = {{u"01"_s, u"Loja de Teste"_s, {}}, {u"02"_s, u"Armazém Norte"_s, {}}};
        return m_office->session(fields);
    }

  private slots:
    // Runs once, ahead of the _data functions too, so the notices those build through PosText
    // already find the translations loaded. The theme is applied to the whole application because
    // the tests compare drawn pixels with its colours and fonts.
    void initTestCase() {
        PosTheme::apply(*qApp);
        POS_AWAIT(PosTranslationAssets::load());
    }
    // Runs before every row of every test, so each row has a server and a shop of its own. The
    // counts of stock moves and of requests rely on this, as do the products and suppliers that
    // tests append to the world.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        QVERIFY(m_office->server().start());
        BackOfficeActions::openSampleShop(m_office->server());
    }
    // The navigators and screens are locals of the test functions, so they are already gone when
    // the server they talk to is taken down here, also after a check that failed and returned
    // early.
    void cleanup() { m_office.reset(); }

    void screenshots() {
        std::unique_ptr<PosStockScreen> locked(new PosStockScreen(session(u"3"_s)));
        // isVisibleTo asks whether the footer would show if the screen did, so the check works on
        // a screen that has not been shown.
        QVERIFY(!locked->findChild<QWidget*>(u"stockFooter"_s)->isVisibleTo(locked.get()));
        saveSnapshot(locked.get(), {1280, 800}, u"stock-locked"_s);

        Navigator navigator;
        navigator.resize(1280, 800);
        auto* screen = new PosStockScreen(session());
        navigator.pushAndRemoveAll(screen);
        PosStockScreenState& state = screen->state();
        auto* company = screen->findChild<TouchComboBox*>(u"stockCompany"_s);
        QVERIFY(company);
        QCOMPARE(company->currentText(), u"01 · Loja de Teste"_s);
        QCOMPARE(screen->findChild<LabelledChoice*>()->findChild<QLabel*>()->text(), u"Empresa"_s);
        POS_AWAIT(state.submitSearch(u"a"_s + u"g"_s));
        saveSnapshot(&navigator, {1280, 800}, u"stock-inventory"_s);

        state.chooseMode(PosStockMode::entrance);
        // The letters "os" find Tosta mista alone. This result stays listed behind the supplier
        // picker and is what the tap on a product without stock uses further down.
        POS_AWAIT(state.submitSearch(u"o"_s + u"s"_s));
        QVERIFY(screen->findChild<QLineEdit*>(u"stockSupplierNumber"_s)->isVisibleTo(screen));
        // The task is kept and not awaited yet: it ends only when the picker gives a supplier
        // back, and that takes the click made below. Waiting here would leave nobody to make it.
        // The call has already pushed the picker by the time it returns, so currentPage can be
        // read at once.
        QCoro::Task<> picking = state.searchSupplier(navigator);
        auto* picker = qobject_cast<PosSupplierSearchScreen*>(navigator.currentPage());
        QVERIFY(picker);
        auto* query = picker->findChild<QLineEdit*>(u"supplierSearchQuery"_s);
        QVERIFY(query);
        query->setText(u"a"_s);
        query->setFocus();
        QTest::keyClick(query, Qt::Key_Return);
        // Both flags are needed: not searching is also true before the search has begun, and only
        // together with searched does it mean that the reply is in.
        POS_TRY_VERIFY(picker->state().searched() && !picker->state().searching());
        QVERIFY(!picker->state().results().isEmpty());
        saveSnapshot(&navigator, {1280, 800}, u"stock-supplier-search"_s);
        RecordListView* results = picker->results();
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                          results->visualRect(results->model()->index(0, 0)).center());
        // The click on the first supplier lets the task finish, and only after that is the number
        // in the state.
        POS_AWAIT(std::move(picking));
        QVERIFY(!state.supplierNumber().isEmpty());
        saveSnapshot(&navigator, {1280, 800}, u"stock-entrance"_s);

        // Tosta mista keeps no stock: its card takes no tap.
        QCOMPARE(state.products().size(), 1);
        tapCard(screen, 0);
        QVERIFY(!state.sending() && !state.statusMessage());
        POS_AWAIT(state.submitSearch(u"c"_s + u"a"_s));
        tapCard(screen, 0);
        POS_TRY_VERIFY(navigator.currentDialog());
        saveSnapshot(&navigator, {1280, 800}, u"stock-entrance-dialog"_s);
        // The dialog belongs to the send in progress, so it has to be closed for the send to end.
        // The wait then keeps the next tap from falling into a send still running.
        navigator.closeDialog(navigator.currentDialog());
        POS_TRY_VERIFY(!state.sending());

        // A receipt whose answer is lost: the stock the server holds beside the warning.
        m_office->server().enqueueAfterActing(ScriptedReply::closeConnection(), u"Mob:SaveStock"_s);
        tapCard(screen, 0);
        POS_TRY_VERIFY(!state.sending() && state.statusMessage()->contains(u"no servidor"));
        // The same state is drawn at two sizes, as the long warning has to fit the narrow page
        // too.
        saveSnapshot(&navigator, {1280, 800}, u"stock-entrance-unconfirmed"_s);
        saveSnapshot(&navigator, {390, 844}, u"stock-entrance-unconfirmed-phone"_s);
    }

    void supplierResultsAreTheSuppliersFound_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("tap") << false;
        QTest::newRow("return") << true;
    }

    // The picker lists the suppliers found in the reply's order, each as its
    // name over its number, a name that looks like markup as its characters;
    // a tap or Return hands the supplier under it back.
    void supplierResultsAreTheSuppliersFound() {
        QFETCH(bool, byKey);
        BackOfficeWorld& world = m_office->server().world();
        // The two suppliers are added as 15 and then 7, so the expected order 2, 15, 7 is neither
        // that of the numbers nor that of the names, where "<" comes before "D". A list that
        // sorted its rows would fail.
        world.entities.append({u"15"_s, u"<b>Mercado</b> & Filhos"_s, u"503000015"_s, u"F"_s});
        // Read as rich text this name would become a picture and leave no letters to show, so it
        // proves that the characters themselves are listed.
        world.entities.append(
            {u"7"_s, u"<img src=\"file:///etc/hostname\">"_s, u"503000007"_s, u"F"_s});
        Navigator navigator;
        navigator.resize(1280, 800);
        navigator.push(new NavigatorPage);
        auto* picker = new PosSupplierSearchScreen(session());
        // Declared before the task that writes to it, so it is destroyed after that task, also
        // when a failed check leaves the function early.
        PageResult<std::optional<PosEntitySearchResult>> awaited;
        auto task = record(navigator.push<PosEntitySearchResult>(picker), &awaited);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
        auto* query = picker->findChild<QLineEdit*>(u"supplierSearchQuery"_s);
        // The letter "o" stands in all three names, in Norte, Mercado and hostname, so one search
        // lists them all.
        QTest::keyClicks(query, u"o"_s);
        QTest::keyClick(query, Qt::Key_Return);
        POS_TRY_VERIFY(picker->state().searched() && !picker->state().searching());

        RecordListView* results = picker->results();
        QCOMPARE(namesRead(results),
                 QStringList({u"Distribuidora Norte, 2"_s, u"<b>Mercado</b> & Filhos, 15"_s,
                              u"<img src=\"file:///etc/hostname\">, 7"_s}));
        // Drawn as wide as its characters in the title's font, not as a bold word.
        const auto* rows = qobject_cast<RecordRowDelegate*>(results->itemDelegate());
        const QModelIndex markup = results->model()->index(1, 0);
        // The image is grabbed from the viewport, so the title's rectangle, which is in the
        // viewport's coordinates, applies to it unchanged. Row 1 is supplier 15, the one with
        // markup in its name.
        const QRect title = rows->parts(results->visualRect(markup), markup, Qt::LeftToRight).title;
        const QRect drawn = inkedBounds(results->viewport()->grab().toImage(), title,
                                        PosTheme::colour(PosTheme::Colour::surface));
        const QFont font = RecordDelegate::fontOf(PosTheme::Font::body, QFont::DemiBold);
        // Read as markup, the name would lose the seven characters of its two tags and come out
        // far narrower. The 4 pixels allow for the gap between the ink of a text and its advance,
        // which includes the space beside the first and last letters.
        QVERIFY(qAbs(drawn.width() -
                     QFontMetrics(font).horizontalAdvance(u"<b>Mercado</b> & Filhos"_s)) <= 4);
        saveSnapshot(&navigator, {1280, 800}, u"stock-supplier-markup"_s);

        // Focus makes the first row current and one Down moves to row 1, so the keys choose the
        // same supplier 15 as the tap does, and one expected value serves both rows of the table.
        if (byKey) {
            results->setFocus(Qt::TabFocusReason);
            QTest::keyClick(results, Qt::Key_Down);
            QTest::keyClick(results, Qt::Key_Return);
        } else {
            QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                              results->visualRect(markup).center());
        }
        POS_TRY_VERIFY(awaited.done());
        QCOMPARE(awaited.value(),
                 (PosEntitySearchResult{u"15"_s, u"<b>Mercado</b> & Filhos"_s, u"503000015"_s}));
    }

    // The picker is opened to type into: the first keys go to its query.
    void theSupplierQueryTakesTheFocusOnOpening() {
        Navigator navigator;
        navigator.resize(1280, 800);
        auto* screen = new PosStockScreen(session());
        navigator.pushAndRemoveAll(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
        screen->state().chooseMode(PosStockMode::entrance);
        screen->findChild<QToolButton*>(u"stockSupplierSearch"_s)->click();
        POS_TRY_VERIFY(qobject_cast<PosSupplierSearchScreen*>(navigator.currentPage()));
        auto* query = navigator.currentPage()->findChild<QLineEdit*>(u"supplierSearchQuery"_s);
        // The focus may arrive a little after the page does, so it is waited for. The keys then go
        // to whatever widget holds the focus and not to the query by name, so they would miss the
        // query if the focus were elsewhere.
        POS_TRY_COMPARE(QApplication::focusWidget(), query);
        QTest::keyClicks(QApplication::focusWidget(), u"norte"_s);
        QCOMPARE(query->text(), u"norte"_s);
        navigator.pop();
    }

    void exitLeavesOnlyTheSignIn_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("locked, tap") << u"3"_s << false;
        QTest::newRow("locked, Escape") << u"3"_s << true;
        QTest::newRow("working, Escape in the search") << u"1"_s << true;
    }
    void exitLeavesOnlyTheSignIn() {
        QFETCH(QString, level);
        QFETCH(bool, byEscape);
        Navigator navigator;
        navigator.resize(1280, 800);
        // A bare page stands for the sign-in; all the test needs is that the navigator can tell it
        // by its route.
        navigator.registerRoute(Routes::login, [] { return new NavigatorPage; });
        navigator.push(new NavigatorPage);
        auto* screen = new PosStockScreen(session(level));
        navigator.push(screen);
        auto* exitButton = screen->findChild<QPushButton*>(u"stockExit"_s);
        QVERIFY(exitButton && exitButton->isVisibleTo(screen));
        if (byEscape) {
            // Only Escape needs a shown and active window: the key is sent to the window handle,
            // and Qt passes it on to the widget with the focus, as with a real keyboard. With
            // level "1" it therefore has to get past the search field. The button's click works
            // without a window.
            navigator.show();
            QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
            QTest::keyClick(navigator.windowHandle(), Qt::Key_Escape);
        } else {
            exitButton->click();
        }
        // Two pages are on the stack before the exit. Depth 1 alone would also hold if the screen
        // were merely popped, leaving the page beneath it; the route checked next shows that both
        // went and the sign-in took their place.
        POS_TRY_COMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.routeOf(navigator.currentPage()), Routes::login);
    }

    void productCardsAreTheProductsFound_data() {
        QTest::addColumn<QString>("by");
        QTest::newRow("tap on the card") << u"card"_s;
        QTest::newRow("tap on its button") << u"button"_s;
        QTest::newRow("Return") << u"return"_s;
    }

    // The cards show the products found in the reply's order, each as its
    // description over its reference, markup as its characters; one that
    // keeps no stock is grey and takes no tap; a tap on a card, on its
    // button, or Return sends the product under it.
    void productCardsAreTheProductsFound() {
        QFETCH(QString, by);
        BackOfficeWorld& world = m_office->server().world();
        world.products.append({u"CX<b>1</b>"_s, u"<b>Caixa</b> & <i>tampa</i>"_s, u"2.00"_s});
        // The last field, false, marks a product that keeps no stock. The underscore in its
        // description is expected as a space in the name read from the card.
        world.products.append({u"CXN"_s, u"Caixa sem_stock"_s, u"1.00"_s, u"Un"_s, {}, false});
        Navigator navigator;
        navigator.resize(1280, 1000);
        auto* screen = new PosStockScreen(session());
        navigator.pushAndRemoveAll(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
        PosStockScreenState& state = screen->state();
        state.chooseMode(PosStockMode::entrance);
        // Without a supplier an entrance sends nothing and only shows a notice, so the number must
        // be set for the tap to reach the server.
        state.editSupplierNumber(u"2"_s);
        POS_AWAIT(state.submitSearch(u"caixa"_s));

        RecordListView* list = screen->products();
        QVERIFY(list->isVisibleTo(screen));
        QCOMPARE(namesRead(list), QStringList({u"<b>Caixa</b> & <i>tampa</i>, CX<b>1</b> · Stock"_s,
                                               u"Caixa sem stock, CXN · sem Stock=1"_s}));
        const auto* cards = static_cast<const RecordCardDelegate*>(list->itemDelegate());
        const QModelIndex markup = list->model()->index(0, 0);
        const RecordCardDelegate::Parts parts =
            cards->parts(list->visualRect(markup), markup, Qt::LeftToRight);
        const QRect send = cards->endOf(parts, StockProductList::kSendPart);
        const QImage drawn = list->viewport()->grab().toImage();
        const QRect title = inkedBounds(drawn, cards->textOf(parts, RecordListModel::TitleRole),
                                        PosTheme::colour(PosTheme::Colour::surface));
        const QFont bold = RecordDelegate::fontOf(PosTheme::Font::body, QFont::Bold);
        // The 14 characters of the four tags count in the expected width, so a title drawn as rich
        // text would be much too narrow. The tolerance covers the space beside the outer letters.
        QVERIFY(qAbs(title.width() -
                     QFontMetrics(bold).horizontalAdvance(u"<b>Caixa</b> & <i>tampa</i>"_s)) <= 4);
        // The card's ground between its texts and its button: white, or grey
        // for the product that keeps no stock.
        const auto ground = [&](int row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QRect button =
                cards->endOf(cards->parts(list->visualRect(index), index, Qt::LeftToRight),
                             StockProductList::kSendPart);
            // Reads the image taken before any tap, 3 pixels to the left of the button at half its
            // height, so no text, button or pressed look colours the sample.
            return drawn.pixelColor(button.left() - 3, button.center().y());
        };
        QCOMPARE(ground(0), PosTheme::colour(PosTheme::Colour::surface));
        QCOMPARE(ground(1), PosTheme::colour(PosTheme::Colour::disabledSurface));
        saveSnapshot(&navigator, {1280, 1000}, u"stock-product-markup"_s);

        // The grey card is tapped before the real send. The check that follows is immediate, but
        // the single stock move and single request counted at the end would also show a send that
        // started late.
        tapCard(screen, 1);
        QVERIFY(!state.sending() && !state.statusMessage());

        if (by == u"return") {
            list->setFocus(Qt::TabFocusReason);
            // The tap just made was on row 1, so Home brings the list back to the first card
            // whatever row is current.
            QTest::keyClick(list, Qt::Key_Home);
            QTest::keyClick(list, Qt::Key_Return);
        } else if (by == u"button") {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, send.center());
        } else {
            tapCard(screen, 0);
        }
        POS_TRY_VERIFY(navigator.currentDialog());
        // The move is already in the server's world while the dialog is still open, so the
        // question comes after the stock is taken. The product is sent by its reference, tags
        // included.
        QCOMPARE(world.stockMoves.size(), 1);
        QCOMPARE(world.stockMoves.first().product, u"CX<b>1</b>"_s);
        navigator.closeDialog(navigator.currentDialog());
        QCOMPARE(m_office->server().requestsOn(u"Mob:SaveStock"_s).size(), 1);
    }

    void aNoticeMovesNoCard_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<PosStockMode>("mode");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("sends");
        // The expected text is taken from the same catalogue the screen uses, in the default
        // locale, so a change of wording does not break the rows that use it.
        const QString afterSend = PosText(QLocale()).inventoryWebCloseAfterSend();
        const QString onServer =
            PosChangeUncertainException::kText + u" Stock de Água 50cl no servidor: 1."_s;
        // Two sizes with three cases each give six rows. The last column is the number of requests
        // after two taps: 2 where each tap sends, 0 where the missing supplier stops both, and 2
        // again when the first answer is lost, because that request still reached the server.
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QByteArray at = size.width() > 600 ? "wide" : "phone";
            QTest::addRow("%s, count sent", at.constData())
                << size << PosStockMode::inventory << false << afterSend << 2;
            QTest::addRow("%s, receipt without supplier", at.constData())
                << size << PosStockMode::entrance << false << u"Na entrada, informe o fornecedor."_s
                << 0;
            QTest::addRow("%s, answer lost", at.constData())
                << size << PosStockMode::inventory << true << onServer << 2;
        }
    }

    // A notice after a tap on a card takes a line kept for it: no card moves,
    // and a second tap on the same spot lands on the same card.
    void aNoticeMovesNoCard() {
        QFETCH(QSize, size);
        QFETCH(PosStockMode, mode);
        QFETCH(bool, lost);
        QFETCH(QString, notice);
        QFETCH(int, sends);
        BackOfficeWorld& world = m_office->server().world();
        // A second product with "gua" in its description gives the list two cards, so a tap that
        // lands on the wrong one shows up as AGUA2 in the request.
        world.products.append({u"AGUA2"_s, u"Água 1,5l"_s, u"1.50"_s});
        Navigator navigator;
        navigator.resize(size);
        auto* screen = new PosStockScreen(session());
        navigator.pushAndRemoveAll(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator, kBackstopMs));
        PosStockScreenState& state = screen->state();
        state.chooseMode(mode);
        POS_AWAIT(state.submitSearch(u"gua"_s));
        QCOMPARE(state.products().size(), 2);
        RecordListView* list = screen->products();
        // The pending layouts must run before the positions are taken, or the later comparison
        // would report a move that the notice did not cause.
        settleLayout();
        const QList<QRect> before = cardsInWindow(list);
        // Taken once, before the notice, and used for both taps as a finger staying in place
        // would. Worked out again after the notice, it would follow a card that had moved and hide
        // the fault.
        const QPoint spot = cardCentre(list, 0);
        // The tag "wide, count sent" gives "stock-notice-wide-count-sent". The comma goes together
        // with its space first; replacing the spaces first would leave the comma in the name.
        const QString shot = u"stock-notice-"_s + QString::fromLatin1(QTest::currentDataTag())
                                                      .replace(u", "_s, u"-"_s)
                                                      .replace(u' ', u'-');
        saveSnapshot(&navigator, size, shot + u"-before"_s);

        if (lost) {
            // A single reply is scripted, so only the first tap loses its answer and the second is
            // served normally. It has to be queued before the tap that uses it.
            m_office->server().enqueueAfterActing(ScriptedReply::closeConnection(),
                                                  u"Mob:SaveStock"_s);
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, spot);
        POS_TRY_COMPARE(state.statusMessage(), std::optional(notice));
        QVERIFY(!state.sending());
        settleLayout();
        QCOMPARE(cardsInWindow(list), before);
        // Unmoved cards prove something only if the notice is really on show, so its label is
        // checked as well.
        QVERIFY(screen->findChild<QLabel*>(u"stockStatus"_s)->isVisibleTo(screen));
        saveSnapshot(&navigator, size, shot);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, spot);
        // The second send has to be over before the requests are counted.
        POS_TRY_VERIFY(!state.sending());
        const QList<RecordedRequest> sent = m_office->server().requestsOn(u"Mob:SaveStock"_s);
        QCOMPARE(sent.size(), sends);
        for (const RecordedRequest& request : sent) {
            QCOMPARE(request.element(u"Product"), u"AGUA"_s);
        }
        settleLayout();
        QCOMPARE(cardsInWindow(list), before);
    }

    void aNoticeLooksAsWhatItSays_data() {
        QTest::addColumn<PosStockMode>("mode");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("success");
        QTest::newRow("receipt taken")
            << PosStockMode::entrance << u"2"_s << u"Café enviado com sucesso."_s << true;
        QTest::newRow("receipt without supplier")
            << PosStockMode::entrance << QString() << u"Na entrada, informe o fornecedor."_s
            << false;
        // A count that went through is still expected in orange, because its notice asks for
        // something more to be done; only the receipt taken is a plain success.
        QTest::newRow("count sent") << PosStockMode::inventory << QString()
                                    << PosText(QLocale()).inventoryWebCloseAfterSend() << false;
    }
    // A send the server took shows in green, a notice to heed in orange; its
    // bold text reads at 4.5:1 on either.
    void aNoticeLooksAsWhatItSays() {
        QFETCH(PosStockMode, mode);
        QFETCH(QString, supplier);
        QFETCH(QString, notice);
        QFETCH(bool, success);
        Navigator navigator;
        navigator.resize(1280, 800);
        auto* screen = new PosStockScreen(session());
        navigator.pushAndRemoveAll(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator, kBackstopMs));
        PosStockScreenState& state = screen->state();
        state.chooseMode(mode);
        state.editSupplierNumber(supplier);
        POS_AWAIT(state.submitSearch(u"c"_s + u"a"_s));
        tapCard(screen, 0);
        // Only a receipt with a supplier gets as far as the dialog, and it has to be closed before
        // the final notice comes. Waiting for a dialog in the other rows would run into the time
        // limit.
        if (mode == PosStockMode::entrance && !supplier.isEmpty()) {
            POS_TRY_VERIFY(navigator.currentDialog());
            navigator.closeDialog(navigator.currentDialog());
        }
        POS_TRY_COMPARE(state.statusMessage(), std::optional(notice));
        POS_TRY_VERIFY(!state.sending());
        settleLayout();
        auto* shown = screen->findChild<QLabel*>(u"stockStatus"_s);
        const QImage shot = renderPage(&navigator, navigator.size());
        saveSnapshot(&navigator, navigator.size(),
                     u"stock-notice-look-"_s +
                         QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        // The label's place is mapped to the navigator because the image shows the whole
        // navigator.
        const QRect box(shown->mapTo(&navigator, QPoint()), shown->size());
        // Inside the outline, clear of the round corners and the text.
        const QColor fill = shot.pixelColor(box.left() + 5, box.center().y());
        // The hue is in degrees: green lies at 120 and orange near 30, each in the middle of its
        // range below. A grey fill has the hue -1 and so fails both.
        const int hue = fill.hslHue();
        if (success) {
            QVERIFY2(hue >= 90 && hue <= 150, qPrintable(fill.name()));
        } else {
            QVERIFY2(hue >= 15 && hue <= 45, qPrintable(fill.name()));
        }
        // The text against the fill, inside the outline.
        const double ratio = contrastWithGround(shot, box.adjusted(2, 2, -2, -2),
                                                QPoint(box.left() + 5, box.center().y()));
        // 4.5:1 is the WCAG AA minimum for text of normal size. The ratio is printed on failure,
        // rounded to two decimals, so 4.496 fails although it reads 4.50.
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
    }

    void theCountNoticeReadsItsCodeAsWritten_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("pt-PT") << u"pt-PT"_s << Qt::LeftToRight;
        QTest::newRow("ar") << u"ar"_s << Qt::RightToLeft;
    }
    // The notice after a count names the document a difference leaves open,
    // "INV/INV-": in Arabic too the code reads as written, its dash after it.
    void theCountNoticeReadsItsCodeAsWritten() {
        QFETCH(QString, language);
        QFETCH(Qt::LayoutDirection, direction);
        // A default-constructed QLocale copies the current default, so this line must come before
        // the default is changed.
        const QLocale before;
        FrameLocale::set(PosLocaleCatalog::materialLocale(language));
        QLocale::setDefault(FrameLocale::tag().toQLocale());
        QApplication::setLayoutDirection(direction);
        // A failed check returns from the function at once, and the guard puts language and
        // direction back even then, so later tests find the Portuguese texts they expect. It is
        // declared before the navigator, so the screen is destroyed first and never sees the
        // change back.
        const auto restore = qScopeGuard([before] {
            FrameLocale::set(PosLocaleCatalog::ptPt().locale());
            QLocale::setDefault(before);
            QApplication::setLayoutDirection(Qt::LeftToRight);
        });
        Navigator navigator;
        navigator.resize(1280, 800);
        auto* screen = new PosStockScreen(session());
        navigator.pushAndRemoveAll(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator, kBackstopMs));
        PosStockScreenState& state = screen->state();
        state.chooseMode(PosStockMode::inventory);
        POS_AWAIT(state.submitSearch(u"ca"_s));
        tapCard(screen, 0);
        POS_TRY_VERIFY(state.statusMessage().has_value());
        POS_TRY_VERIFY(!state.sending());
        settleLayout();
        auto* shown = screen->findChild<QLabel*>(u"stockStatus"_s);
        const QList<DrawnRun> runs = drawnRuns(shown);
        // The line the code stands on, read from left to right.
        const auto code = std::find_if(runs.cbegin(), runs.cend(), [](const DrawnRun& run) {
            return run.text.contains(u"INV"_s);
        });
        QVERIFY(code != runs.cend());
        // The code may be drawn as several runs, so the strip spans the label's full width at the
        // height of the run found. In a right-to-left line a closing dash takes the direction of
        // the paragraph and would land on the left, read as "-INV/INV", which the check below
        // refuses.
        const QRectF line(0, code->box.top(), shown->width(), code->box.height());
        const QString read = readLeftToRight(runs, line);
        QVERIFY2(read.contains(u"INV/INV-"_s), qPrintable(read));
    }

    void theVoiceCardMovesNoProductCard_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("search");
        QTest::newRow("wide") << QSize(1280, 800) << u"gua"_s;
        QTest::newRow("phone") << QSize(390, 844) << u"gua"_s;
        // With no search there are no cards to compare, but the checks on the lines, their buttons
        // and the spot under the finger still apply to the shorter page.
        QTest::newRow("phone, nothing listed") << QSize(390, 844) << QString();
    }

    // The lines read by voice come above the cards listed and go again: the
    // page moves, the cards stay where they stood in the window, and no
    // button comes under the finger that removed a line.
    void theVoiceCardMovesNoProductCard() {
        QFETCH(QSize, size);
        QFETCH(QString, search);
        m_office->server().world().products.append({u"AGUA2"_s, u"Água 1,5l"_s, u"1.50"_s});
        Navigator navigator;
        navigator.resize(size);
        auto* screen = new PosStockScreen(session());
        navigator.pushAndRemoveAll(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator, kBackstopMs));
        PosStockScreenState& state = screen->state();
        if (!search.isEmpty()) {
            POS_AWAIT(state.submitSearch(search));
            QCOMPARE(state.products().size(), 2);
        }
        RecordListView* list = screen->products();
        settleLayout();
        const QList<QRect> before = cardsInWindow(list);

        // Semicolons part the lines. AGUA is named twice and three items are still expected, so
        // lines for the same product are not merged.
        state.editVoiceText(u"2 do AGUA; 3 do AGUA2; 4 do AGUA"_s);
        auto* add = screen->findChild<QPushButton*>(u"stockVoiceAdd"_s);
        QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
        QCOMPARE(state.voiceItems().size(), 3);
        settleLayout();
        auto* box = screen->findChild<QWidget*>(u"stockVoiceItems"_s);
        QVERIFY(box->isVisibleTo(screen));
        QCOMPARE(cardsInWindow(list), before);

        // Looks the buttons up afresh at each call and leaves out those not visible, since a
        // removed line's button may still be among the children for a while.
        const auto removeButtons = [box] {
            QList<QToolButton*> shown;
            for (QToolButton* button : box->findChildren<QToolButton*>(u"stockVoiceRemove"_s)) {
                if (button->isVisibleTo(box)) {
                    shown.append(button);
                }
            }
            return shown;
        };
        QToolButton* first = removeButtons().first();
        // Taken before the click, because the button may be gone after it. It is kept in the
        // navigator's coordinates, which stay put while the page beneath moves.
        const QPoint spot = first->mapTo(&navigator, first->rect().center());
        QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
        QCOMPARE(state.voiceItems().size(), 2);
        settleLayout();
        QCOMPARE(cardsInWindow(list), before);
        QCOMPARE(removeButtons().size(), 2);
        // childAt gives the innermost visible widget at the point, or null where there is none,
        // and the cast turns null and everything that is not a button into null. A second tap on
        // the same spot therefore cannot remove another line.
        QVERIFY(!qobject_cast<QAbstractButton*>(navigator.childAt(spot)));
        saveSnapshot(&navigator, size,
                     u"stock-voice-lines-"_s + QString::fromLatin1(QTest::currentDataTag())
                                                   .replace(u", "_s, u"-"_s)
                                                   .replace(u' ', u'-'));

        auto* clear = screen->findChild<QPushButton*>(u"stockVoiceClear"_s);
        QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
        QVERIFY(state.voiceItems().isEmpty());
        settleLayout();
        QVERIFY(!box->isVisibleTo(screen));
        // The way back matters as much: with the box hidden again the cards must stand where they
        // stood before the first line was added.
        QCOMPARE(cardsInWindow(list), before);
    }

    void theSearchTakesTheFocusOnOpening_data() {
        QTest::addColumn<bool>("inside");
        QTest::newRow("a page of its own") << false;
        QTest::newRow("shown inside the session's page") << true;
    }

    // The screen is opened to find a product: the first keys go to its search.
    void theSearchTakesTheFocusOnOpening() {
        QFETCH(bool, inside);
        // Declared ahead of the navigator, so the clock is still installed while the screen is
        // being destroyed.
        ManualClock clock;
        const ScopedClock installed(clock);
        Navigator navigator;
        navigator.resize(1280, 800);
        PosStockScreen* screen = nullptr;
        if (inside) {
            // As the session's page shows it once the session is read.
            auto* holder = new NavigatorPage;
            auto* layout = new QVBoxLayout(holder);
            navigator.pushAndRemoveAll(holder);
            navigator.show();
            QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
            // Here the window is already shown and active when the screen is created, so the
            // screen cannot count on being pushed or on the window's activation to get the focus.
            // In the other case the screen is there before the window opens.
            screen = new PosStockScreen(session(), holder);
            layout->addWidget(screen);
        } else {
            screen = new PosStockScreen(session());
            navigator.pushAndRemoveAll(screen);
            navigator.show();
            QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
        }
        auto* search = screen->findChild<QLineEdit*>(u"stockProductSearch"_s);
        POS_TRY_COMPARE(QApplication::focusWidget(), search);
        QTest::keyClicks(QApplication::focusWidget(), u"cafe"_s);
        QCOMPARE(search->text(), u"cafe"_s);
        // The state follows the field while it is typed in, without a search being submitted.
        QCOMPARE(screen->state().searchText(), u"cafe"_s);
    }
};

QTEST_MAIN(TstPosStockScreen)
#include "tst_pos_stock_screen.moc"
