// The salesperson screen as a person sees it: screenshots of its sections at
// tablet and phone size in both directions, and the exit to sign-in.
#include "backoffice/pos_vendedor_screen.h"
#include "backoffice/produto_list_tile.h"
#include "backoffice/vendor_lookup_field.h"
#include "i18n/pos_translation_assets.h"
#include "support/backstop.h"
#include "support/page_snapshot.h"
#include "support/vendedor_back_office.h"
#include "ui/frame_locale.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/routes.h"
#include "ui/titled_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ProdutoPos)

class TstPosVendedorScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<VendedorBackOffice> m_world;

    void snapshots(QWidget* page, const QString& name) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            page->setLayoutDirection(direction);
            const QString suffix = direction == Qt::LeftToRight ? u"-ltr"_s : u"-rtl"_s;
            saveSnapshot(page, {1280, 800}, name + suffix);
            saveSnapshot(page, {390, 844}, name + u"-phone"_s + suffix);
        }
        page->setLayoutDirection(Qt::LeftToRight);
    }

  private slots:
    void initTestCase() {
        PosTheme::apply(*qApp);
        QCoro::waitFor(PosTranslationAssets::load());
    }
    void init() {
        m_world = std::make_unique<VendedorBackOffice>();
        QVERIFY(m_world->start());
    }
    void cleanup() { m_world.reset(); }

    void screenshots() {
        std::unique_ptr<PosVendedorScreen> locked(m_world->makeScreen(m_world->session(u"3"_s)));
        snapshots(locked.get(), u"vendedor-locked"_s);

        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        PosVendedorState& state = screen->state();
        POS_TRY_VERIFY(!state.loadingLookups() && !state.loadingStates());
        QCoro::waitFor(state.selectClient({.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s}));
        state.showSection(VendorSection::menu);
        snapshots(screen.get(), u"vendedor-menu"_s);

        state.showSection(VendorSection::pesquisarEntidade);
        QCoro::waitFor(state.searchClients(u"a"_s + u"l"_s));
        snapshots(screen.get(), u"vendedor-search"_s);

        QCoro::waitFor(state.selectClient({.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s}));
        snapshots(screen.get(), u"vendedor-card-saved"_s);

        state.newClient();
        POS_TRY_VERIFY(!state.loadingStates());
        snapshots(screen.get(), u"vendedor-card-new"_s);

        state.chooseCountry(u"BR"_s);
        state.editTaxId(u"123"_s);
        POS_TRY_VERIFY(!state.taxIdChecking() && !state.loadingStates());
        snapshots(screen.get(), u"vendedor-card-brazil"_s);
        QVERIFY(screen->findChild<QWidget*>(u"vendor-tax-id"_s));
        QVERIFY(screen->findChild<QWidget*>(u"vendor-color-0-Green"_s));

        m_world->office().server().world().products.append({u"CAFE_CHEIO"_s, u"CAFE_CHEIO"_s,
                                                            u"0,90"_s, u"Un"_s, u"Bebidas"_s, true,
                                                            false, u"1234,5"_s});
        QCoro::waitFor(state.selectClient({.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s}));
        state.startRequest();
        QCoro::waitFor(state.searchProducts(u"ca"_s));
        snapshots(screen.get(), u"vendedor-order-products"_s);
        state.editQuantity(u"2,5"_s);
        QCoro::waitFor(state.prepareAndSendProduct(state.products().first()));
        QCoro::waitFor(state.prepareAndSendProduct(state.products().last()));
        snapshots(screen.get(), u"vendedor-order-lines"_s);
        QCoro::waitFor(state.closeRequest());
        snapshots(screen.get(), u"vendedor-order-closed"_s);
        QVERIFY(state.closeSummary());
        // A line whose answer is lost: the word that it may be on the server,
        // and no summary of the order before it above it.
        m_world->office().server().enqueueAfterActing(ScriptedReply::closeConnection(),
                                                      u"Mob:SaveRequest"_s);
        QCoro::waitFor(state.prepareAndSendProduct(state.products().first()));
        QVERIFY(!state.closeSummary());
        snapshots(screen.get(), u"vendedor-order-unconfirmed"_s);
    }

    // A note or an error under the tax-id field takes room kept for it: the
    // fields below stay under the finger, and a refused number marks its field.
    void theTaxIdLineMovesNothing_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("vies");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QByteArray wide = QByteArray::number(size.width());
            QTest::addRow("validated, %s", wide.constData())
                << size << u"501234560"_s << u"registered"_s << u"NIF validado."_s << false;
            QTest::addRow("service down, %s", wide.constData())
                << size << u"501234560"_s << u"down"_s
                << u"VIES: Falha ao conectar com o servidor"_s << false;
            QTest::addRow("wrong check digit, %s", wide.constData())
                << size << u"123456780"_s << QString() << u"NIF inválido."_s << true;
        }
    }
    void theTaxIdLineMovesNothing() {
        QFETCH(QSize, size);
        QFETCH(QString, taxId);
        QFETCH(QString, vies);
        QFETCH(QString, text);
        QFETCH(bool, error);
        if (vies == u"registered") {
            m_world->vies().registerNumber(u"PT"_s, taxId, u"SILVA LDA"_s, u"RUA AUGUSTA"_s);
        } else if (vies == u"down") {
            m_world->vies().enqueue(ScriptedReply::text(u"<html>503</html>"_s, 503));
        }
        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        PosVendedorState& state = screen->state();
        POS_TRY_VERIFY(!state.loadingLookups() && !state.loadingStates());
        state.newClient();
        POS_TRY_VERIFY(!state.loadingStates());
        auto* field = screen->findChild<QLineEdit*>(u"vendor-tax-id"_s);
        auto* line = screen->findChild<QLabel*>(u"vendorTaxIdMessage"_s);
        auto* name = screen->findChild<QLineEdit*>(u"vendorName"_s);
        state.editTaxId(taxId);
        renderPage(screen.get(), size);
        const QPoint before = name->mapTo(screen.get(), QPoint());
        QVERIFY(line->text().isEmpty());
        QVERIFY(!field->property("error").toBool());

        QCoro::waitFor(state.validateVat());
        const QString shot = u"vendedor-tax-id-"_s + QTest::currentDataTag();
        saveSnapshot(screen.get(), size,
                     shot.toLower().replace(u", "_s, u"-"_s).replace(u' ', u'-'));
        QCOMPARE(line->text(), text);
        QCOMPARE(field->property("error").toBool(), error);
        QCOMPARE(name->mapTo(screen.get(), QPoint()), before);
    }

    // What a save has to say is seen where the finger left the save button.
    void aSaveShowsWhatItSays_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("notice");
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            const QByteArray wide = QByteArray::number(size.width());
            QTest::addRow("saved, %s", wide.constData())
                << size << u"Nova Loja"_s << QString() << u"vendorNotice"_s
                << u"Cliente gravado."_s;
            QTest::addRow("blank name, %s", wide.constData())
                << size << u" "_s << QString() << u"vendorNotice"_s
                << u"Informe o nome do cliente."_s;
            QTest::addRow("wrong check digit, %s", wide.constData())
                << size << u"Nova Loja"_s << u"123456780"_s << u"vendor-tax-id"_s
                << u"Nova entidade."_s;
        }
    }
    void aSaveShowsWhatItSays() {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        QFETCH(QString, taxId);
        QFETCH(QString, shown);
        QFETCH(QString, notice);
        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        PosVendedorState& state = screen->state();
        POS_TRY_VERIFY(!state.loadingLookups() && !state.loadingStates());
        state.newClient();
        POS_TRY_VERIFY(!state.loadingStates());
        state.editCard([&](VendorCard& card) { card.name = name; });
        state.editTaxId(taxId);
        renderPage(screen.get(), size);
        auto* save = screen->findChild<QPushButton*>(u"vendorSave"_s);
        screen->findChild<QScrollArea*>()->ensureWidgetVisible(save);
        auto* target = screen->findChild<QWidget*>(shown);
        QVERIFY(!shownWhole(target));

        QVERIFY(save->isEnabled());
        QCoro::waitFor(state.saveClient());
        QCOMPARE(state.noticeText(), std::optional(notice));
        POS_TRY_VERIFY(shownWhole(target));
        const QString shot = u"vendedor-save-"_s + QTest::currentDataTag();
        saveSnapshot(screen.get(), size,
                     shot.toLower().replace(u", "_s, u"-"_s).replace(u' ', u'-'));
        QVERIFY(shownWhole(target));
    }

    void theOrderFromTheCard() {
        std::unique_ptr<PosVendedorScreen> screen(m_world->makeScreen(m_world->session()));
        screen->resize(1280, 800);
        screen->show();
        QVERIFY(QTest::qWaitForWindowActive(screen.get(), kBackstopMs));
        PosVendedorState& state = screen->state();
        state.newClient();
        auto* createOrder = screen->findChild<QPushButton*>(u"vendor-create-order"_s);
        QVERIFY(createOrder && createOrder->isHidden());
        QCoro::waitFor(state.selectClient({.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s}));
        createOrder = screen->findChild<QPushButton*>(u"vendor-create-order"_s);
        QVERIFY(!createOrder->isHidden());
        createOrder->click();
        QCOMPARE(state.section(), VendorSection::encomenda);
        auto* card = screen->findChild<TitledCard*>(u"vendor-order-client-name"_s);
        QVERIFY(card);
        POS_TRY_COMPARE(card->titleLabel()->text(), u"Silva & Filhos, Lda"_s);
        auto* close = screen->findChild<QPushButton*>(u"vendorCloseOrder"_s);
        QVERIFY(!close->isEnabled());

        QCoro::waitFor(state.searchProducts(u"ca"_s));
        auto* tile = screen->findChild<ProdutoListTile*>(u"product-CAFE"_s);
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        POS_TRY_COMPARE(state.lines().size(), 1);
        // The next line starts where the next product is typed.
        auto* search = screen->findChild<QLineEdit*>(u"vendorProductSearch"_s);
        POS_TRY_COMPARE(QApplication::focusWidget(), search);
        QCOMPARE(search->selectedText(), u"CAFE"_s);
        QVERIFY(screen->findChild<QWidget*>(u"vendor-order-line-CAFE"_s));
        QVERIFY(close->isEnabled());
        QCOMPARE(screen->findChild<QLineEdit*>(u"vendorPrice"_s)->text(), u"0.80"_s);
    }

    void productTile_data() {
        QTest::addColumn<ProdutoPos>("produto");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("stock");
        const ProdutoPos stocked{.referencia = u"CC1"_s,
                                 .descricao = u"CAFE_CHEIO"_s,
                                 .precoVenda = u"0,90"_s,
                                 .unidade = u"Un"_s,
                                 .stock = u"1"_s,
                                 .servico = u"0"_s,
                                 .existencias = u"1234,5"_s};
        QTest::newRow("blanks for underscores, Portuguese grouping")
            << stocked << u"pt-PT"_s << u"CAFE CHEIO"_s << u"CC1"_s << u"Stock: 1\u00a0234,5 Un"_s;
        ProdutoPos decimals = stocked;
        decimals.existencias = u"1234567,12345"_s;
        QTest::newRow("English grouping, three decimals")
            << decimals << u"en"_s << u"CAFE CHEIO"_s << u"CC1"_s << u"Stock: 1,234,567.123 Un"_s;
        ProdutoPos whole = stocked;
        whole.existencias = u"48,000"_s;
        whole.unidade = QString();
        QTest::newRow("a whole number, no unit")
            << whole << u"pt-PT"_s << u"CAFE CHEIO"_s << u"CC1"_s << u"Stock: 48"_s;
        ProdutoPos service = stocked;
        service.servico = u"1"_s;
        QTest::newRow("a service")
            << service << u"pt-PT"_s << u"CAFE CHEIO"_s << u"CC1"_s << QString();
        ProdutoPos flagOff = stocked;
        flagOff.stock = u"0"_s;
        QTest::newRow("stock flag off")
            << flagOff << u"pt-PT"_s << u"CAFE CHEIO"_s << u"CC1"_s << QString();
        ProdutoPos word = stocked;
        word.existencias = u"muito"_s;
        QTest::newRow("not a number")
            << word << u"pt-PT"_s << u"CAFE CHEIO"_s << u"CC1"_s << QString();
        ProdutoPos unnamed = stocked;
        unnamed.descricao = QString();
        unnamed.stock = u"0"_s;
        QTest::newRow("no description")
            << unnamed << u"pt-PT"_s << u"CC1"_s << QString() << QString();
    }
    void productTile() {
        QFETCH(ProdutoPos, produto);
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, reference);
        QFETCH(QString, stock);
        const PosLocaleTag before = FrameLocale::tag();
        FrameLocale::set(PosLocaleTag::fromQLocale(QLocale(locale)));
        int added = 0;
        ProdutoListTile tile(produto, [&added] { ++added; });
        FrameLocale::set(before);
        tile.resize(400, tile.sizeHint().height());
        QCOMPARE(tile.findChild<QLabel*>(u"productTitle"_s)->text(), title);
        auto* referenceLine = tile.findChild<QLabel*>(u"productReference"_s);
        QCOMPARE(referenceLine ? referenceLine->text() : QString(), reference);
        auto* stockLine = tile.findChild<QLabel*>(u"product-stock-"_s + produto.referencia);
        QCOMPARE(stockLine ? stockLine->text() : QString(), stock);
        QCOMPARE(tile.findChild<QLabel*>(u"productPrice"_s)->text(),
                 produto.precoVenda + u" / "_s + produto.unidade);
        tile.click();
        tile.findChild<QToolButton*>(u"productAction"_s)->click();
        QCOMPARE(added, 2);
    }

    void exitLeavesOnlyTheSignIn() {
        Navigator navigator;
        navigator.registerRoute(Routes::login, [] { return new NavigatorPage; });
        PosVendedorScreen* screen = m_world->makeScreen(m_world->session());
        navigator.pushAndRemoveAll(screen);
        auto* exitButton = screen->findChild<QPushButton*>(u"vendorExit"_s);
        QVERIFY(exitButton);
        exitButton->click();
        POS_TRY_COMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.routeOf(navigator.currentPage()), Routes::login);
    }
};

QTEST_MAIN(TstPosVendedorScreen)
#include "tst_pos_vendedor_screen.moc"
