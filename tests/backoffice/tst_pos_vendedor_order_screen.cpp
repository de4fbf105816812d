// The salesperson's order as a person uses it, in a real window against the
// test back office: the products found and the lines taken as kit lists,
// where the focus stands and what the next keystroke changes, what comes
// into view, and what stays under the finger.
#include "backoffice/pos_vendedor_screen.h"
#include "backoffice/product_cards.h"
#include "backoffice/salesperson_order_view.h"
#include "i18n/pos_translation_assets.h"
#include "support/backstop.h"
#include "support/lost_reply.h"
#include "support/page_snapshot.h"
#include "support/salesperson_back_office.h"
#include "support/task_outcome.h"
#include "ui/frame_locale.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"
#include "ui/titled_card.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets productRows carry a whole ProdutoPos in one column of its test data and fetch it back by
// type.
Q_DECLARE_METATYPE(ProdutoPos)

namespace {

// The customer whose order the tests open. theOrderFromTheCard expects this name, letter for
// letter, as the title of the order's card, so the two must change together.
const SalespersonEntity kSilva{.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s};

// The index is made afresh on each call, since a plain model index holds only until the model
// changes. The list must already have its model.
QModelIndex rowOf(const RecordListView* list, int row) {
    return list->model()->index(row, 0);
}

// Reads what the model gives for the title, in row order, and not what is painted;
// markupShowsAsItsCharacters measures the painted text separately.
QStringList titles(const RecordListView* list) {
    QStringList out;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        out.append(rowOf(list, row).data(RecordListModel::TitleRole).toString());
    }
    return out;
}

// How much of a row's rect (in the list's viewport) the page shows: what of
// it lies in both the list's viewport and the page's.
QSize shownPart(const RecordListView* list, const QRect& row, const QScrollArea* area) {
    // Clipped twice, each time in the coordinates of the viewport that clips. A row 60 px high
    // that starts at y 280 of a list 300 px high keeps 20 px here, and the page may then cut more.
    // A row scrolled right out comes back with an empty size, so comparing with the row's full
    // size tells whether it is wholly in sight.
    const QRect inList = row.intersected(list->viewport()->rect());
    const QRect inPage(list->viewport()->mapTo(area->viewport(), inList.topLeft()), inList.size());
    return inPage.intersected(area->viewport()->rect()).size();
}

// Where the controls of the next line stand in the window: the top and the
// bottom of each, and its sides.
struct Placed {
    // Both lists hold one pair for each control, in the order of the names in lineControls, so the
    // same index means the same control in each.
    QList<std::pair<int, int>> rows;
    QList<std::pair<int, int>> sides;
};
Placed lineControls(const QWidget* screen) {
    Placed out;
    for (const QString& name : {u"vendorQuantity"_s, u"vendorPrice"_s, u"vendorDiscount"_s,
                                u"vendorUnit"_s, u"vendorCloseOrder"_s, u"vendorProductSearch"_s}) {
        const auto* control = screen->findChild<const QWidget*>(name);
        // Measured from the screen's own corner, so two readings compare even when the page inside
        // has scrolled. A control that is not found gives an empty rect, whose top is 0 and bottom
        // -1; theLineControlsStayPut looks for that pair.
        const QRect at =
            control ? QRect(control->mapTo(screen, QPoint()), control->size()) : QRect();
        out.rows.append({at.top(), at.bottom()});
        out.sides.append({at.left(), at.right()});
    }
    return out;
}

// What moved: nothing when each control stands not a pixel higher or lower,
// and across by no more than the page's scroll bar moves the column, come
// when the page outgrows its sight.
QString moved(const Placed& now, const Placed& placed, int across) {
    for (qsizetype i = 0; i < now.rows.size(); ++i) {
        // Both edges are compared, so a control that stays in place but grows wider is caught too.
        // With 14 px allowed across, sides 100-300 may become 93-293 and pass, while a row going
        // from 200-239 to 201-240 fails by its single pixel.
        const bool sideways = qAbs(now.sides[i].first - placed.sides[i].first) > across ||
                              qAbs(now.sides[i].second - placed.sides[i].second) > across;
        if (now.rows[i] != placed.rows[i] || sideways) {
            // Tells of the first control that moved and stops there. The number is its place in
            // the names of lineControls: 0 is vendorQuantity and 5 is vendorProductSearch.
            return u"control %1 from y %2-%3, x %4-%5 to y %6-%7, x %8-%9"_s.arg(i)
                .arg(placed.rows[i].first)
                .arg(placed.rows[i].second)
                .arg(placed.sides[i].first)
                .arg(placed.sides[i].second)
                .arg(now.rows[i].first)
                .arg(now.rows[i].second)
                .arg(now.sides[i].first)
                .arg(now.sides[i].second);
        }
    }
    return {};
}

// Where a part of a product's card stands in the list's viewport: the add
// button's, or the block of text of a role.
struct ProductParts {
    QRect card;
    QRect add;
    QRect title;
    QRect reference;
    QRect stock;
};
ProductParts productParts(const RecordListView* list, int row) {
    // The cast gives null for a list with another kind of delegate, and the result is used
    // unchecked, so this is only for lists of product cards. The order's lines are measured
    // through RecordRowDelegate instead.
    const auto* cards = qobject_cast<const RecordCardDelegate*>(list->recordDelegate());
    const QModelIndex index = rowOf(list, row);
    // The parts are worked out from where the row stands at this moment. After a scroll, a resize
    // or a change of the rows they have to be asked for again.
    const RecordCardDelegate::Parts at =
        cards->parts(list->visualRect(index), index, list->layoutDirection());
    return {at.card, cards->endOf(at, ProductCards::kAddPart),
            cards->textOf(at, RecordListModel::TitleRole),
            cards->textOf(at, RecordListModel::DetailRole),
            cards->textOf(at, ProductCards::StockRole)};
}

}  // namespace

// Each test makes its own window on a back office of its own, acts on it by mouse, keys or the
// screen's state, and then compares three things: the widgets, the state and the requests the
// server recorded. Replies arrive through the event loop, so what depends on one is waited for,
// while a plain compare means that it must hold at once.
class TstPosVendedorOrderScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<SalespersonBackOffice> m_world;

    // Usable only between init and cleanup, while m_world exists.
    TestBackOfficeServer& server() { return m_world->office().server(); }

    // The screen in a window of that size, in the order of the customer
    // chosen in the search.
    std::unique_ptr<PosVendedorScreen> orderScreen(QSize size = {1280, 800}) {
        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        screen->resize(size);
        screen->show();
        // The tests read the focus widget and send keys to the window, and both depend on the
        // window being active. If that does not come in time the caller gets null, which is why
        // each caller verifies the screen before using it.
        if (!QTest::qWaitForWindowActive(screen.get(), kBackstopMs)) {
            return nullptr;
        }
        // The choice is awaited before the request is started, so the order opens with its
        // customer already known. This goes through the state; theOrderFromTheCard and
        // theOrderOpensAtTheProductSearch press the card's button for the same step.
        POS_AWAIT(screen->state().search().selectClient(kSilva));
        screen->state().startRequest();
        // Laid out and drawn as it is shown, before anything is measured.
        renderPage(screen.get(), size);
        return screen;
    }

    static SalespersonOrderView* orderView(PosVendedorScreen* screen) {
        // Null while the screen shows another section, so it is of use only once the order is
        // open.
        return qobject_cast<SalespersonOrderView*>(screen->sectionView());
    }

    // A press and release where a finger would put them, at a point of the
    // list's viewport.
    static void tapAt(RecordListView* list, const QPoint& point) {
        // The click is handed to the viewport directly, so it says nothing about whether something
        // else covers that point. Tests about what lies under the finger click through the window
        // instead.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    }

    // Keys as the keyboard sends them: to whatever has the focus.
    static void typeIn(PosVendedorScreen* screen, const QString& text) {
        // Sent to the window, which passes each key to the widget with the focus. Only Latin-1
        // text can be typed this way: toLatin1 turns other characters into 0.
        for (const QChar key : text) {
            QTest::keyClick(screen->windowHandle(), key.toLatin1());
        }
    }

    // Searches through the screen's state and waits for the rows.
    static void listProducts(PosVendedorScreen* screen, const QString& term) {
        // Sends no keys, so tests about typing use typeIn instead. When it returns the search has
        // finished, and the product rows can be measured and tapped.
        POS_AWAIT(screen->state().order().searchProducts(term));
    }

    // Needs the products listed already. It taps the title of the card, not its add button, and
    // the lines are counted before the tap so that it works on an order of whatever length.
    void addLine(PosVendedorScreen* screen, int row) {
        PosVendedorScreenState& state = screen->state();
        const qsizetype before = state.order().lines().size();
        RecordListView* products = orderView(screen)->products();
        tapAt(products, productParts(products, row).title.center());
        POS_TRY_COMPARE(state.order().lines().size(), before + 1);
        // Waited for as well as the line count, so that the caller's next step does not begin
        // while the screen is still saving.
        POS_TRY_VERIFY(!state.isSaving());
    }

  private slots:
    // Runs once, before the first window is made: sizes and fonts are measured under the theme,
    // and texts such as the notice are compared with the translations loaded.
    void initTestCase() {
        PosTheme::apply(*qApp);
        POS_AWAIT(PosTranslationAssets::load());
    }
    // Runs before each test and again for each row of its data, so the counts of recorded requests
    // start from nothing every time.
    void init() {
        m_world = std::make_unique<SalespersonBackOffice>();
        QVERIFY(m_world->start());
        // A second match for "ca" beside the office's own CAFE. The tests rely on the order of the
        // two: row 0 is CAFE and row 1 is this one.
        server().world().products.append({u"CAFE_CHEIO"_s, u"CAFE_CHEIO"_s, u"0,90"_s, u"Un"_s,
                                          u"Bebidas"_s, true, false, u"1234,5"_s});
    }
    // The screens are locals of the test functions, so they are gone by the time the back office
    // they talk to is destroyed here.
    void cleanup() { m_world.reset(); }

    // Builds its window by hand instead of through orderScreen, because the step under test is the
    // button that opens the order from the customer's card.
    void theOrderFromTheCard() {
        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        screen->resize(1280, 800);
        screen->show();
        QVERIFY(QTest::qWaitForWindowActive(screen.get(), kBackstopMs));
        PosVendedorScreenState& state = screen->state();
        state.newClient();
        auto* createOrder = screen->findChild<QPushButton*>(u"vendor-create-order"_s);
        // isHidden tells whether the button itself is hidden, so a hidden parent would not make
        // this pass.
        QVERIFY(createOrder && createOrder->isHidden());
        POS_AWAIT(state.search().selectClient(kSilva));
        // Looked up again, so that the check is on the button that stands there after the choice,
        // whether or not it is the same widget as before.
        createOrder = screen->findChild<QPushButton*>(u"vendor-create-order"_s);
        QVERIFY(!createOrder->isHidden());
        createOrder->click();
        QCOMPARE(state.section(), SalespersonSection::encomenda);
        auto* card = screen->findChild<TitledCard*>(u"vendor-order-client-name"_s);
        QVERIFY(card);
        POS_TRY_COMPARE(card->titleLabel()->text(), u"Silva & Filhos, Lda"_s);
        auto* close = screen->findChild<QPushButton*>(u"vendorCloseOrder"_s);
        // An order without lines cannot be closed; the same button is checked again below, once
        // there is one.
        QVERIFY(!close->isEnabled());

        listProducts(screen.get(), u"ca"_s);
        RecordListView* products = orderView(screen.get())->products();
        QCOMPARE(titles(products), QStringList({u"Café"_s, u"CAFE CHEIO"_s}));
        addLine(screen.get(), 0);
        // The next line starts where the next product is typed.
        auto* search = screen->findChild<QLineEdit*>(u"vendorProductSearch"_s);
        POS_TRY_COMPARE(QApplication::focusWidget(), search);
        // The search now holds the code of the product added, not the "ca" that found it, and
        // holds it selected, so the first key typed replaces it.
        QCOMPARE(search->selectedText(), u"CAFE"_s);
        RecordListView* lines = orderView(screen.get())->lines();
        QCOMPARE(titles(lines), QStringList{u"Café"_s});
        QCOMPARE(rowOf(lines, 0).data(RecordListModel::DetailRole).toString(), u"CAFE"_s);
        QVERIFY(close->isEnabled());
        // The field writes its decimals with a point, while the server writes prices with a comma,
        // as in the 0,90 given in init.
        QCOMPARE(screen->findChild<QLineEdit*>(u"vendorPrice"_s)->text(), u"0.80"_s);
    }

    // The order opens with the focus in its product search: the first keys
    // typed search.
    void theOrderOpensAtTheProductSearch() {
        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        screen->resize(1280, 800);
        screen->show();
        QVERIFY(QTest::qWaitForWindowActive(screen.get(), kBackstopMs));
        PosVendedorScreenState& state = screen->state();
        POS_AWAIT(state.search().selectClient(kSilva));
        auto* createOrder = screen->findChild<QPushButton*>(u"vendor-create-order"_s);
        // The button is pressed with the mouse, and the focus is compared below without waiting:
        // it has to be in the search as soon as the press returns, or the first keys typed would
        // be lost.
        QTest::mouseClick(createOrder, Qt::LeftButton);
        QCOMPARE(state.section(), SalespersonSection::encomenda);
        auto* search = screen->findChild<QLineEdit*>(u"vendorProductSearch"_s);
        QCOMPARE(QApplication::focusWidget(), search);

        typeIn(screen.get(), u"caf"_s);
        QCOMPARE(search->text(), u"caf"_s);
        QCOMPARE(state.order().productSearchText(), u"caf"_s);
        // Three keys make one request with the whole text. If each key sent its own search, the
        // first query recorded would be "c" and the next compare would fail.
        POS_TRY_COMPARE(server().requestsOn(u"Mob:POS.ReadProduct"_s).size(), 1);
        QCOMPARE(server().requestsOn(u"Mob:POS.ReadProduct"_s).first().query, u"caf"_s);
    }

    // A product is added by a tap on its row or on its add button, or by
    // Return on the row the keyboard is on; each the product of that row.
    void aProductIsAddedFromItsRow_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("sent");
        // Three ways by two rows make six cases. The second row is there to show that the product
        // of the row touched is sent, and not simply the first one found.
        for (const QString& how : {u"tap"_s, u"add button"_s, u"return"_s}) {
            QTest::addRow("%s, first row", qPrintable(how)) << how << 0 << u"CAFE"_s;
            QTest::addRow("%s, second row", qPrintable(how)) << how << 1 << u"CAFE_CHEIO"_s;
        }
    }
    void aProductIsAddedFromItsRow() {
        QFETCH(QString, how);
        QFETCH(int, row);
        QFETCH(QString, sent);
        std::unique_ptr<PosVendedorScreen> screen = orderScreen();
        QVERIFY(screen);
        listProducts(screen.get(), u"ca"_s);
        RecordListView* products = orderView(screen.get())->products();
        QCOMPARE(products->model()->rowCount(), 2);
        if (how == u"tap") {
            tapAt(products, productParts(products, row).title.center());
        } else if (how == u"add button") {
            tapAt(products, productParts(products, row).add.center());
        } else {
            // Return acts on the current row of the list with the focus, so both are set before
            // the key is sent to the window.
            products->setFocus(Qt::TabFocusReason);
            products->setCurrentIndex(rowOf(products, row));
            QTest::keyClick(screen->windowHandle(), Qt::Key_Return);
        }
        POS_TRY_COMPARE(server().requestsOn(u"Mob:SaveRequest"_s).size(), 1);
        // The code is checked in the request as sent and again in the line the order then holds,
        // so a mix-up on either side shows.
        QCOMPARE(server().requestsOn(u"Mob:SaveRequest"_s).first().element(u"Product"), sent);
        POS_TRY_COMPARE(screen->state().order().lines().size(), 1);
        QCOMPARE(screen->state().order().lines().first().productCode, sent);
    }

    // What a product's row reads, in the screen's number conventions.
    void productRows_data() {
        QTest::addColumn<ProdutoPos>("produto");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("stock");
        // The record the other cases start from: each copies it and changes only the fields its
        // name speaks of. The amount in existencias is text with a decimal comma.
        const ProdutoPos stocked{.referencia = u"CC1"_s,
                                 .descricao = u"CAFE_CHEIO"_s,
                                 .precoVenda = u"0,90"_s,
                                 .unidade = u"Un"_s,
                                 .stock = u"1"_s,
                                 .servico = u"0"_s,
                                 .existencias = u"1234,5"_s};
        // 1234,5 comes out as 1 234,5: the thousands are split off already at four digits, by a
        // no-break space, and the unit follows the number.
        QTest::newRow("blanks for underscores, Portuguese grouping")
            << stocked << u"pt-PT"_s << u"CAFE CHEIO"_s << u"CC1"_s << u"Stock: 1\u00a0234,5 Un"_s;
        ProdutoPos decimals = stocked;
        // The same text read with its comma as the decimal mark and written the English way:
        // 1234567,12345 becomes 1,234,567.123, with the digits after the third decimal gone.
        decimals.existencias = u"1234567,12345"_s;
        QTest::newRow("English grouping, three decimals")
            << decimals << u"en"_s << u"CAFE CHEIO"_s << u"CC1"_s << u"Stock: 1,234,567.123 Un"_s;
        ProdutoPos whole = stocked;
        // The comma is a decimal mark here too, so 48,000 is forty-eight and not forty-eight
        // thousand, and its zeros are dropped. Without a unit the text ends at the number, with no
        // blank after it.
        whole.existencias = u"48,000"_s;
        whole.unidade = QString();
        QTest::newRow("a whole number, no unit")
            << whole << u"pt-PT"_s << u"CAFE CHEIO"_s << u"CC1"_s << u"Stock: 48"_s;
        ProdutoPos service = stocked;
        // The record still has its stock flag on and an amount, yet a service shows no stock.
        service.servico = u"1"_s;
        QTest::newRow("a service")
            << service << u"pt-PT"_s << u"CAFE CHEIO"_s << u"CC1"_s << QString();
        ProdutoPos flagOff = stocked;
        flagOff.stock = u"0"_s;
        QTest::newRow("stock flag off")
            << flagOff << u"pt-PT"_s << u"CAFE CHEIO"_s << u"CC1"_s << QString();
        ProdutoPos word = stocked;
        // An amount that does not read as a number leaves the stock out; the word itself is not
        // shown.
        word.existencias = u"muito"_s;
        QTest::newRow("not a number")
            << word << u"pt-PT"_s << u"CAFE CHEIO"_s << u"CC1"_s << QString();
        ProdutoPos unnamed = stocked;
        // Without a description the reference takes the title's place, and the detail stays empty
        // so that the same code is not shown twice.
        unnamed.descricao = QString();
        unnamed.stock = u"0"_s;
        QTest::newRow("no description")
            << unnamed << u"pt-PT"_s << u"CC1"_s << QString() << QString();
    }
    void productRows() {
        QFETCH(ProdutoPos, produto);
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, reference);
        QFETCH(QString, stock);
        const PosLocaleTag before = FrameLocale::tag();
        // The locale tag is shared, so it is changed only while the look and the list are made and
        // put back before the first compare, which could end the test early. The rows are read
        // after that, so the list must keep the conventions it was made with.
        FrameLocale::set(PosLocaleTag::fromQLocale(QLocale(locale)));
        RecordListView view;
        view.setRecordDelegate(new RecordCardDelegate(ProductCards::look(), &view));
        RecordList<ProdutoPos>* model = ProductCards::list(&view);
        FrameLocale::set(before);
        view.setModel(model);
        model->setRecords({produto});
        const QModelIndex index = rowOf(&view, 0);
        QCOMPARE(index.data(RecordListModel::TitleRole).toString(), title);
        QCOMPARE(index.data(RecordListModel::DetailRole).toString(), reference);
        QCOMPARE(index.data(ProductCards::StockRole).toString(), stock);
        // The price is expected just as the record has it, whatever the locale: 0,90 / Un in the
        // English case too.
        QCOMPARE(index.data(RecordListModel::TrailingRole).toString(),
                 produto.precoVenda + u" / "_s + produto.unidade);

        // The card and its button both add it, each a finger's size.
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, kBackstopMs));
        QSignalSpy tapped(&view, &RecordListView::tapped);
        const ProductParts parts = productParts(&view, 0);
        // A text that is empty must take up no block on the card, and one that is not must have
        // its block.
        QCOMPARE(parts.reference.isEmpty(), reference.isEmpty());
        QCOMPARE(parts.stock.isEmpty(), stock.isEmpty());
        QVERIFY(parts.card.height() >= PosTheme::minimumTouch);
        tapAt(&view, parts.title.center());
        tapAt(&view, parts.add.center());
        QCOMPARE(tapped.size(), 2);
        // Each signal carries the row and the part touched. A tap on the title counts as a tap on
        // the row as a whole; only the button reports a part of its own.
        QCOMPARE(tapped.at(0), QVariantList({0, int(RecordListView::kRowPart)}));
        QCOMPARE(tapped.at(1), QVariantList({0, ProductCards::kAddPart}));
    }

    // A product's name from the server that looks like markup is drawn as
    // its characters, in the products found and in the line taken.
    void markupShowsAsItsCharacters() {
        server().world().products.append(
            {u"BOLO"_s, u"<b>Bolo</b>_de_mel"_s, u"2,10"_s, u"Un"_s, u"Doces"_s, false});
        std::unique_ptr<PosVendedorScreen> screen = orderScreen();
        QVERIFY(screen);
        listProducts(screen.get(), u"bolo"_s);
        SalespersonOrderView* view = orderView(screen.get());
        // The products found show blanks for underscores, while the line taken, compared below,
        // keeps them. The two expected widths differ for that reason.
        QCOMPARE(titles(view->products()), QStringList{u"<b>Bolo</b> de mel"_s});
        addLine(screen.get(), 0);
        QCOMPARE(titles(view->lines()), QStringList{u"<b>Bolo</b>_de_mel"_s});

        const QFontMetrics title(RecordDelegate::fontOf(PosTheme::Font::body, QFont::Bold));
        // Gives the width of what is inked within an area of the list. The colour of the ground is
        // read 2 px above and to the left of the area, outside the text, so the area must not
        // touch the edge of the list.
        const auto drawnWidth = [](RecordListView* list, const QRect& area) {
            list->viewport()->repaint();
            const QImage shot = list->viewport()->grab().toImage();
            const QColor ground = shot.pixelColor(area.topLeft() - QPoint(2, 2));
            return inkedBounds(shot, area, ground).width();
        };
        const int product = drawnWidth(view->products(), productParts(view->products(), 0).title);
        // Were the name taken as markup, the seven characters of its two tags would be missing and
        // the drawn width would fall far short. The 4 px allow for ink being slightly narrower
        // than the advance of the letters.
        QVERIFY2(qAbs(product - title.horizontalAdvance(u"<b>Bolo</b> de mel"_s)) <= 4,
                 qPrintable(u"drawn %1 px"_s.arg(product)));
        RecordListView* lines = view->lines();
        const auto* lineDelegate = qobject_cast<const RecordRowDelegate*>(lines->recordDelegate());
        const QRect lineTitle = lineDelegate
                                    ->parts(lines->visualRect(rowOf(lines, 0)), rowOf(lines, 0),
                                            lines->layoutDirection())
                                    .title;
        const int line = drawnWidth(lines, lineTitle);
        QVERIFY2(qAbs(line - title.horizontalAdvance(u"<b>Bolo</b>_de_mel"_s)) <= 4,
                 qPrintable(u"drawn %1 px"_s.arg(line)));
    }

    // A line added comes into view, however long the order already is.
    void aLineAddedComesIntoView_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("tablet") << QSize(1280, 800);
        QTest::newRow("phone") << QSize(390, 844);
    }
    void aLineAddedComesIntoView() {
        QFETCH(QSize, size);
        std::unique_ptr<PosVendedorScreen> screen = orderScreen(size);
        QVERIFY(screen);
        PosVendedorScreenState& state = screen->state();
        listProducts(screen.get(), u"ca"_s);
        // Thirty lines are sent through the state, one awaited after the other, which builds a
        // long order without thirty taps.
        for (int i = 0; i < 30; ++i) {
            POS_AWAIT(state.order().sendProduct(state.order().products().first()));
        }
        auto* area = screen->findChild<QScrollArea*>();
        RecordListView* lines = orderView(screen.get())->lines();
        // The lines scrolled back to the first and the page to the products,
        // as a person does to check the order and add the next one.
        lines->verticalScrollBar()->setValue(0);
        area->ensureWidgetVisible(orderView(screen.get())->products(), 0, 0);
        const QRect last = lines->visualRect(rowOf(lines, 29));
        // Makes sure of the starting point: if the last line were wholly in sight already, the
        // order would be too short for the test to show anything.
        QVERIFY(shownPart(lines, last, area) != last.size());

        addLine(screen.get(), 1);
        QCOMPARE(lines->model()->rowCount(), 31);
        // The new line is the 31st, so its row is 30. Its rect is read after the line was added,
        // since the list may have scrolled.
        const QRect added = lines->visualRect(rowOf(lines, 30));
        QVERIFY2(shownPart(lines, added, area) == added.size(),
                 qPrintable(
                     u"%1 px of the line in sight"_s.arg(shownPart(lines, added, area).height())));
    }

    // Staff tap the same product's add button again and again at one spot of
    // the window: every tap adds a line, the button stays under the finger,
    // and the line just added is in sight.
    void repeatedTapsOnAddStayOnIt_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("tablet") << QSize(1280, 800);
        QTest::newRow("phone") << QSize(412, 915);
    }
    void repeatedTapsOnAddStayOnIt() {
        QFETCH(QSize, size);
        std::unique_ptr<PosVendedorScreen> screen = orderScreen(size);
        QVERIFY(screen);
        PosVendedorScreenState& state = screen->state();
        listProducts(screen.get(), u"ca"_s);
        auto* area = screen->findChild<QScrollArea*>();
        RecordListView* products = orderView(screen.get())->products();
        RecordListView* lines = orderView(screen.get())->lines();
        const auto addButton = [&] {
            return products->viewport()->mapTo(screen.get(),
                                               productParts(products, 0).add.center());
        };
        // Fixed once, before the first tap. All twelve taps go to this same point of the window,
        // wherever the button may be by then.
        const QPoint finger = addButton();
        QPoint placed = finger;
        bool pageScrolls = area->verticalScrollBar()->isVisible();
        for (int tap = 1; tap <= 12; ++tap) {
            // Clicked through the window, so that Qt itself finds the widget under the point. A
            // button that had slid away would miss the tap.
            QTest::mouseClick(screen->windowHandle(), Qt::LeftButton, {}, finger);
            POS_TRY_COMPARE(server().requestsOn(u"Mob:SaveRequest"_s).size(), tap);
            // The request count and the line count are both waited for: one tap must make exactly
            // one request and one line before the next tap follows.
            POS_TRY_COMPARE(lines->model()->rowCount(), tap);
            POS_TRY_VERIFY(!state.isSaving());
            QCOMPARE(server().requestsOn(u"Mob:SaveRequest"_s).last().element(u"Product"),
                     u"CAFE"_s);

            // The finger is still on the button, not a pixel higher or lower.
            // The page's scroll bar, come when the page outgrows its sight,
            // moves the page's column across by its width, once.
            QCOMPARE(screen->childAt(finger), products->viewport());
            const QPoint onList = products->viewport()->mapFrom(screen.get(), finger);
            const QModelIndex under = products->indexAt(onList);
            QCOMPARE(under.row(), 0);
            QCOMPARE(products->partAt(under, onList), int(ProductCards::kAddPart));
            QCOMPARE(addButton().y(), finger.y());
            // True only for the tap during which the scroll bar appeared. In that round the
            // button's place across is not compared; its height and the part under the finger
            // still are.
            const bool barCame = !pageScrolls && area->verticalScrollBar()->isVisible();
            pageScrolls = area->verticalScrollBar()->isVisible();
            if (!barCame) {
                QCOMPARE(addButton(), placed);
            }
            // Taken anew after each tap, so that once the bar has moved the column, later taps are
            // compared with the new place and not with the first one.
            placed = addButton();

            // Taps count from 1 and rows from 0, so the line of this tap is row tap - 1.
            const QRect added = lines->visualRect(rowOf(lines, tap - 1));
            QVERIFY2(shownPart(lines, added, area) == added.size(),
                     qPrintable(u"line %1 shows %2 px of %3"_s.arg(tap)
                                    .arg(shownPart(lines, added, area).height())
                                    .arg(added.height())));
        }
    }

    // The values of the next line, the close and the search stay where the
    // finger left them while products come and go and the notice speaks.
    void theLineControlsStayPut_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("tablet") << QSize(1280, 800);
        QTest::newRow("phone") << QSize(390, 844);
    }
    void theLineControlsStayPut() {
        QFETCH(QSize, size);
        std::unique_ptr<PosVendedorScreen> screen = orderScreen(size);
        QVERIFY(screen);
        PosVendedorScreenState& state = screen->state();
        const Placed placed = lineControls(screen.get());
        // A control that was not found would give the same empty place each time and so never seem
        // to move. The pair 0 and -1 is the mark of it.
        QVERIFY(!placed.rows.contains(std::pair(0, -1)));
        // The size hint is known even while the bar is hidden, so the allowance can be taken
        // before the bar first appears.
        const int across =
            screen->findChild<QScrollArea*>()->verticalScrollBar()->sizeHint().width();

        // The products of what is typed, as the keyboard sends it.
        RecordListView* products = orderView(screen.get())->products();
        typeIn(screen.get(), u"ca"_s);
        POS_TRY_COMPARE(products->model()->rowCount(), 2);
        // The rows can be counted before the search is marked as finished, so its end is waited
        // for too, and the places are measured at rest.
        POS_TRY_VERIFY(!state.order().searchingProducts());
        QVERIFY2(moved(lineControls(screen.get()), placed, across).isEmpty(),
                 qPrintable(moved(lineControls(screen.get()), placed, across)));
        saveSnapshot(screen.get(), size,
                     u"vendedor-order-found-"_s + QString::fromLatin1(QTest::currentDataTag()));

        addLine(screen.get(), 0);
        QCOMPARE(state.noticeText(), std::optional(u"Linha lançada."_s));
        QVERIFY2(moved(lineControls(screen.get()), placed, across).isEmpty(),
                 qPrintable(moved(lineControls(screen.get()), placed, across)));

        // A longer word, then none, and no product: nothing moves either.
        loseNextReply(server(), LostReply::droppedBeforeActing, u"Mob:SaveRequest"_s);
        tapAt(products, productParts(products, 1).add.center());
        POS_TRY_COMPARE(server().requestsOn(u"Mob:SaveRequest"_s).size(), 2);
        POS_TRY_VERIFY(!state.isSaving());
        QVERIFY(state.noticeText() != std::optional(u"Linha lançada."_s));
        QVERIFY2(moved(lineControls(screen.get()), placed, across).isEmpty(),
                 qPrintable(moved(lineControls(screen.get()), placed, across)));
        state.setNotice(std::nullopt);
        // The quantity is edited to the text it already has: the edit takes its usual path while
        // the value stays the same.
        state.order().editQuantity(state.order().quantityText());
        QVERIFY2(moved(lineControls(screen.get()), placed, across).isEmpty(),
                 qPrintable(moved(lineControls(screen.get()), placed, across)));
        // One letter lists nothing here although "ca" found two products, which empties the list
        // while the controls must keep their places.
        POS_AWAIT(state.order().searchProducts(u"c"_s));
        QCOMPARE(products->model()->rowCount(), 0);
        QVERIFY2(moved(lineControls(screen.get()), placed, across).isEmpty(),
                 qPrintable(moved(lineControls(screen.get()), placed, across)));
    }

    // What became of the close or the line just tapped is in sight, however
    // long the order, and the control tapped is still under the finger.
    void theOutcomeIsInSight_data() {
        // The route decides both which reply is lost and which control is tapped: the close button
        // for a close, the first product's add button for a line.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("route");
        const QSize tablet(1280, 800);
        const QSize phone(390, 844);
        QTest::newRow("3 lines, lost close") << tablet << 3 << u"Mob:CloseRequest"_s;
        QTest::newRow("5 lines, lost close") << tablet << 5 << u"Mob:CloseRequest"_s;
        QTest::newRow("12 lines, lost line") << tablet << 12 << u"Mob:SaveRequest"_s;
        QTest::newRow("phone, 5 lines, lost close") << phone << 5 << u"Mob:CloseRequest"_s;
        QTest::newRow("phone, 12 lines, lost line") << phone << 12 << u"Mob:SaveRequest"_s;
    }
    void theOutcomeIsInSight() {
        QFETCH(QSize, size);
        QFETCH(int, lines);
        QFETCH(QString, route);
        std::unique_ptr<PosVendedorScreen> screen = orderScreen(size);
        QVERIFY(screen);
        PosVendedorScreenState& state = screen->state();
        listProducts(screen.get(), u"ca"_s);
        for (int i = 0; i < lines; ++i) {
            POS_AWAIT(state.order().sendProduct(state.order().products().first()));
        }
        QCOMPARE(state.order().lines().size(), lines);
        RecordListView* products = orderView(screen.get())->products();
        QWidget* tapped =
            route == u"Mob:CloseRequest"
                ? static_cast<QWidget*>(screen->findChild<QPushButton*>(u"vendorCloseOrder"_s))
                : products->viewport();
        // The point is in the coordinates of the tapped widget. It is kept so that the last check
        // can map it again and see whether it still falls on the same spot of the window.
        const QPoint finger = route == u"Mob:CloseRequest" ? tapped->rect().center()
                                                           : productParts(products, 0).add.center();
        const QPoint onScreen = tapped->mapTo(screen.get(), finger);
        // The lines sent above may already have used this route, so the wait below is for one
        // request more than before and not for a fixed number.
        const qsizetype before = server().requestsOn(route).size();

        // The server does its work and only the answer is lost, so the screen has to report an
        // outcome it cannot know. It is set right before the click, so that it falls on the reply
        // to that click.
        loseNextReply(server(), LostReply::droppedAfterActing, route);
        QTest::mouseClick(screen->windowHandle(), Qt::LeftButton, {}, onScreen);
        POS_TRY_COMPARE(server().requestsOn(route).size(), before + 1);
        POS_TRY_VERIFY(!state.isSaving());
        QVERIFY(state.noticeText());
        auto* notice = screen->findChild<QLabel*>(u"vendorNotice"_s);
        QCOMPARE(notice->text(), *state.noticeText());
        const QString shot = u"vendedor-order-outcome-"_s + QTest::currentDataTag();
        saveSnapshot(screen.get(), size,
                     shot.toLower().replace(u", "_s, u"-"_s).replace(u' ', u'-'));
        QVERIFY2(shownWhole(notice), qPrintable(u"the notice stands at %1 of %2"_s
                                                    .arg(notice->mapTo(screen.get(), QPoint()).y())
                                                    .arg(screen->height())));
        // Both checks are needed: the same widget can still lie under the point after moving by
        // less than its own size, and only the second compare notices that.
        QCOMPARE(screen->childAt(onScreen), tapped);
        QCOMPARE(tapped->mapTo(screen.get(), finger), onScreen);
    }

    // After a close the next order starts at the product search: what is
    // typed searches, and no value of the next line changes with it.
    void afterACloseTheKeysSearch() {
        std::unique_ptr<PosVendedorScreen> screen = orderScreen();
        QVERIFY(screen);
        PosVendedorScreenState& state = screen->state();
        listProducts(screen.get(), u"ca"_s);
        addLine(screen.get(), 0);
        auto* close = screen->findChild<QPushButton*>(u"vendorCloseOrder"_s);
        auto* search = screen->findChild<QLineEdit*>(u"vendorProductSearch"_s);
        // The unit stands last in the list, which is what lets the check below read it with
        // last().
        const QList<QLineEdit*> values = {screen->findChild<QLineEdit*>(u"vendorQuantity"_s),
                                          screen->findChild<QLineEdit*>(u"vendorPrice"_s),
                                          screen->findChild<QLineEdit*>(u"vendorDiscount"_s),
                                          screen->findChild<QLineEdit*>(u"vendorUnit"_s)};
        const auto texts = [&values] {
            QStringList out;
            for (const QLineEdit* value : values) {
                out.append(value->text());
            }
            return out;
        };
        const QStringList lineValues = texts();
        QCOMPARE(lineValues.last(), u"Un"_s);

        // A finger on the close; its answer is held.
        server().holdNext(u"Mob:CloseRequest"_s);
        // When a widget with the focus is disabled, Qt passes the focus on to the next one that
        // takes it, which could be a value of the line. The focus is put on the button first so
        // that this case does arise.
        close->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(close, Qt::LeftButton);
        POS_TRY_COMPARE(server().heldCount(), 1);
        QVERIFY(!close->isEnabled());
        typeIn(screen.get(), u"caf"_s);
        QCOMPARE(texts(), lineValues);
        // Still the code left by the line added above: the keys typed during the close reach
        // neither the search nor the values.
        QCOMPARE(search->text(), u"CAFE"_s);
        for (const QLineEdit* value : values) {
            // A selected value would be replaced whole by the next key, so none may be left
            // selected.
            QVERIFY(!value->hasSelectedText());
        }

        QVERIFY(server().releaseOne());
        POS_TRY_VERIFY(state.order().closeSummary().has_value());
        POS_TRY_COMPARE(QApplication::focusWidget(), search);
        typeIn(screen.get(), u"caf"_s);
        // The typed text replaced CAFE instead of following it, so the search not only has the
        // focus again but had its text selected.
        QCOMPARE(search->text(), u"caf"_s);
        QCOMPARE(texts(), lineValues);
        POS_TRY_COMPARE(server().requestsOn(u"Mob:POS.ReadProduct"_s).last().query, u"caf"_s);
        POS_TRY_VERIFY(!state.order().searchingProducts());
        addLine(screen.get(), 0);
        // The last request is the line of the new order. Its unit and its quantity of 1 show that
        // the keys typed around the close went into no value.
        const RecordedRequest next = server().requestsOn(u"Mob:SaveRequest"_s).last();
        QCOMPARE(next.element(u"Product"), u"CAFE"_s);
        QCOMPARE(next.element(u"Type"), u"Un"_s);
        QCOMPARE(next.element(u"Qty"), u"1"_s);
    }
};

// Makes the QApplication that initTestCase puts the theme on, and runs the private slots as tests.
// The moc output is included after it because the class with Q_OBJECT is defined in this source
// and not in a header.
QTEST_MAIN(TstPosVendedorOrderScreen)
#include "tst_pos_vendedor_order_screen.moc"
