// The stock screen and the supplier picker as a person sees them: screenshots
// of inventory, entrance with a supplier and its question, the locked view and
// the supplier search, and the exit to sign-in.
#include "backoffice/pos_stock_screen.h"
#include "backoffice/pos_supplier_search_screen.h"
#include "i18n/pos_translation_assets.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/page_result.h"
#include "support/page_snapshot.h"
#include "support/signed_in_back_office.h"
#include "ui/labelled_choice.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"
#include "ui/routes.h"
#include "ui/touch_combo_box.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

class TstPosStockScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;

    GlobalData session(const QString& level = u"1"_s) const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.nivel = level;
        fields.utilizador = u"ana"_s;
        fields.companies = {{u"01"_s, u"Loja de Teste"_s, {}}, {u"02"_s, u"Armazém Norte"_s, {}}};
        return m_office->session(fields);
    }

  private slots:
    void initTestCase() {
        PosTheme::apply(*qApp);
        QCoro::waitFor(PosTranslationAssets::load());
    }
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        QVERIFY(m_office->server().start());
        BackOfficeActions::install(m_office->server());
        BackOfficeActions::seedSampleShop(m_office->server().world());
    }
    void cleanup() { m_office.reset(); }

    void screenshots() {
        std::unique_ptr<PosStockScreen> locked(new PosStockScreen(session(u"3"_s)));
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
        QCoro::waitFor(state.submitSearch(u"a"_s + u"g"_s));
        saveSnapshot(&navigator, {1280, 800}, u"stock-inventory"_s);

        state.chooseMode(PosStockMode::entrance);
        QCoro::waitFor(state.submitSearch(u"o"_s + u"s"_s));
        QVERIFY(screen->findChild<QLineEdit*>(u"stockSupplierNumber"_s)->isVisibleTo(screen));
        QCoro::Task<> picking = state.searchSupplier(navigator);
        auto* picker = qobject_cast<PosSupplierSearchScreen*>(navigator.currentPage());
        QVERIFY(picker);
        auto* query = picker->findChild<QLineEdit*>(u"supplierSearchQuery"_s);
        QVERIFY(query);
        query->setText(u"a"_s);
        query->setFocus();
        QTest::keyClick(query, Qt::Key_Return);
        POS_TRY_VERIFY(picker->state().searched() && !picker->state().searching());
        QVERIFY(!picker->state().results().isEmpty());
        saveSnapshot(&navigator, {1280, 800}, u"stock-supplier-search"_s);
        RecordListView* results = picker->results();
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                          results->visualRect(results->model()->index(0, 0)).center());
        QCoro::waitFor(std::move(picking));
        QVERIFY(!state.supplierNumber().isEmpty());
        saveSnapshot(&navigator, {1280, 800}, u"stock-entrance"_s);

        auto* card = screen->findChild<QPushButton*>(u"stockProduct0"_s);
        QVERIFY(card && !card->isEnabled());
        QCoro::waitFor(state.submitSearch(u"c"_s + u"a"_s));
        card = screen->findChild<QPushButton*>(u"stockProduct0"_s);
        QVERIFY(card && card->isEnabled());
        card->click();
        POS_TRY_VERIFY(navigator.currentDialog());
        saveSnapshot(&navigator, {1280, 800}, u"stock-entrance-dialog"_s);
        navigator.closeDialog(navigator.currentDialog());
        POS_TRY_VERIFY(!state.sending());

        // A receipt whose answer is lost: the stock the server holds beside the warning.
        m_office->server().enqueueAfterActing(ScriptedReply::closeConnection(), u"Mob:SaveStock"_s);
        card = screen->findChild<QPushButton*>(u"stockProduct0"_s);
        QVERIFY(card);
        card->click();
        POS_TRY_VERIFY(!state.sending() && state.statusMessage()->contains(u"no servidor"));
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
        world.entities.append({u"15"_s, u"<b>Mercado</b> & Filhos"_s, u"503000015"_s, u"F"_s});
        world.entities.append(
            {u"7"_s, u"<img src=\"file:///etc/hostname\">"_s, u"503000007"_s, u"F"_s});
        Navigator navigator;
        navigator.resize(1280, 800);
        navigator.push(new NavigatorPage);
        auto* picker = new PosSupplierSearchScreen(session());
        PageResult<std::optional<PosEntitySearchResult>> awaited;
        auto task = record(navigator.push<PosEntitySearchResult>(picker), &awaited);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
        auto* query = picker->findChild<QLineEdit*>(u"supplierSearchQuery"_s);
        QTest::keyClicks(query, u"o"_s);
        QTest::keyClick(query, Qt::Key_Return);
        POS_TRY_VERIFY(picker->state().searched() && !picker->state().searching());

        RecordListView* results = picker->results();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(results);
        QStringList read;
        for (int row = 0; row < list->childCount(); ++row) {
            read.append(list->child(row)->text(QAccessible::Name));
        }
        QCOMPARE(read, QStringList({u"Distribuidora Norte, 2"_s, u"<b>Mercado</b> & Filhos, 15"_s,
                                    u"<img src=\"file:///etc/hostname\">, 7"_s}));
        // Drawn as wide as its characters in the title's font, not as a bold word.
        const auto* rows = qobject_cast<RecordRowDelegate*>(results->itemDelegate());
        const QModelIndex markup = results->model()->index(1, 0);
        const QRect title = rows->parts(results->visualRect(markup), markup, Qt::LeftToRight).title;
        const QRect drawn = inkedBounds(results->viewport()->grab().toImage(), title,
                                        PosTheme::colour(PosTheme::Colour::surface));
        const QFont font = RecordDelegate::fontOf(PosTheme::Font::body, QFont::DemiBold);
        QVERIFY(qAbs(drawn.width() -
                     QFontMetrics(font).horizontalAdvance(u"<b>Mercado</b> & Filhos"_s)) <= 4);
        saveSnapshot(&navigator, {1280, 800}, u"stock-supplier-markup"_s);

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
        POS_TRY_COMPARE(QApplication::focusWidget(), query);
        QTest::keyClicks(QApplication::focusWidget(), u"norte"_s);
        QCOMPARE(query->text(), u"norte"_s);
        navigator.pop();
    }

    void exitLeavesOnlyTheSignIn() {
        Navigator navigator;
        navigator.registerRoute(Routes::login, [] { return new NavigatorPage; });
        navigator.push(new NavigatorPage);
        auto* screen = new PosStockScreen(session(u"3"_s));
        navigator.push(screen);
        auto* exitButton = screen->findChild<QPushButton*>(u"stockExit"_s);
        QVERIFY(exitButton && exitButton->isVisibleTo(screen));
        exitButton->click();
        POS_TRY_COMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.routeOf(navigator.currentPage()), Routes::login);
    }
};

QTEST_MAIN(TstPosStockScreen)
#include "tst_pos_stock_screen.moc"
