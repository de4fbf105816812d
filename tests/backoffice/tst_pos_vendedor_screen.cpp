// The salesperson screen as a person sees it: screenshots of its sections at
// tablet and phone size in both directions, and the exit to sign-in.
#include "backoffice/pos_vendedor_screen.h"
#include "backoffice/vendor_lookup_field.h"
#include "client/entity_tax_id_service.h"
#include "i18n/pos_translation_assets.h"
#include "platform/memory_preference_store.h"
#include "support/back_office_actions.h"
#include "support/page_snapshot.h"
#include "support/signed_in_back_office.h"
#include "support/vies_stand_in.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/routes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TstPosVendedorScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    std::unique_ptr<ViesStandIn> m_vies;

    GlobalData session(const QString& level = u"1"_s) const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.nivel = level;
        fields.pais = u"PT"_s;
        fields.utilizador = u"ana"_s;
        return m_office->session(fields);
    }

    PosVendedorScreen* makeScreen(const GlobalData& s) {
        PosVendedorState::Dependencies deps;
        deps.config = std::make_shared<ConfigService>(std::make_shared<MemoryPreferenceStore>());
        const QUrl vies = m_vies->endpoint();
        deps.taxIdService = [vies] { return std::make_unique<EntityTaxIdService>(vies); };
        return new PosVendedorScreen(s, std::move(deps));
    }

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
        m_office = std::make_unique<SignedInBackOffice>();
        m_vies = std::make_unique<ViesStandIn>();
        QVERIFY(m_vies->start());
        QVERIFY(m_office->server().start());
        BackOfficeActions::install(m_office->server());
        BackOfficeActions::seedSampleShop(m_office->server().world());
    }
    void cleanup() {
        m_office.reset();
        m_vies.reset();
    }

    void screenshots() {
        std::unique_ptr<PosVendedorScreen> locked(makeScreen(session(u"3"_s)));
        snapshots(locked.get(), u"vendedor-locked"_s);

        std::unique_ptr<PosVendedorScreen> screen(makeScreen(session()));
        PosVendedorState& state = screen->state();
        QTRY_VERIFY(!state.loadingLookups() && !state.loadingStates());
        QCoro::waitFor(state.selectClient({.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s}));
        state.showSection(VendorSection::menu);
        snapshots(screen.get(), u"vendedor-menu"_s);

        state.showSection(VendorSection::pesquisarEntidade);
        QCoro::waitFor(state.searchClients(u"a"_s + u"l"_s));
        snapshots(screen.get(), u"vendedor-search"_s);

        QCoro::waitFor(state.selectClient({.code = u"1"_s, .name = u"Silva & Filhos, Lda"_s}));
        snapshots(screen.get(), u"vendedor-card-saved"_s);

        state.newClient();
        QTRY_VERIFY(!state.loadingStates());
        snapshots(screen.get(), u"vendedor-card-new"_s);

        state.chooseCountry(u"BR"_s);
        state.editTaxId(u"123"_s);
        QTRY_VERIFY(!state.taxIdChecking() && !state.loadingStates());
        snapshots(screen.get(), u"vendedor-card-brazil"_s);
        QVERIFY(screen->findChild<QWidget*>(u"vendor-tax-id"_s));
        QVERIFY(screen->findChild<QWidget*>(u"vendor-color-0-Green"_s));
    }

    void exitLeavesOnlyTheSignIn() {
        Navigator navigator;
        navigator.registerRoute(Routes::login, [] { return new NavigatorPage; });
        PosVendedorScreen* screen = makeScreen(session());
        navigator.pushAndRemoveAll(screen);
        auto* exitButton = screen->findChild<QPushButton*>(u"vendorExit"_s);
        QVERIFY(exitButton);
        exitButton->click();
        QTRY_COMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.routeOf(navigator.currentPage()), Routes::login);
    }
};

QTEST_MAIN(TstPosVendedorScreen)
#include "tst_pos_vendedor_screen.moc"
