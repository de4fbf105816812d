#pragma once

#include "backoffice/vendor_line.h"
#include "backoffice/vendor_section.h"
#include "client/entity_tax_id_result.h"
#include "client/pos_changes.h"
#include "client/pos_reads.h"
#include "client/pos_service.h"
#include "client/produto_pos.h"
#include "client/soap_transport.h"
#include "client/vendor_address.h"
#include "client/vendor_entity.h"
#include "client/vendor_lookup.h"
#include "settings/config_service.h"
#include "settings/global_data.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class EntityTaxIdService;

// The texts the salesperson types into the customer card.
struct VendorCard {
    QString name;
    QString alias;
    QString address;
    QString number;
    QString locality;
    QString postalCode;
    QString postalDescription;
    QString contact;
    QString phone;
    QString mobile;
    QString email;
    QString notes;
    QString stateRegistration;
    QString municipalRegistration;
};

// What the salesperson screen talks to; tests put their own in place. No
// tax-id factory: the service of the build's VIES endpoint.
struct VendorScreenDependencies {
    std::shared_ptr<const SoapTransport> transport = SoapTransport::standard();
    std::shared_ptr<const ConfigService> config = std::make_shared<ConfigService>();
    std::function<std::unique_ptr<EntityTaxIdService>()> taxIdService{};
};

// The salesperson's working screen: who may use it, its sections, the client
// search and selection, the customer card with its reference lists, the
// VAT-number check and the save. Every asynchronous step stops when the state
// has gone, and drops what a newer step has superseded.
class PosVendedorState : public ScreenState {
    Q_OBJECT

  public:
    using Dependencies = VendorScreenDependencies;

    static constexpr std::chrono::milliseconds kSearchPause{350};

    explicit PosVendedorState(GlobalData session, Dependencies dependencies = {},
                              QObject* parent = nullptr);
    ~PosVendedorState() override;

    // Starts loading the reference lists (a locked screen sends nothing).
    void open();

    static bool truthy(const QString& text);
    bool canUseVendedor() const;
    const GlobalData& session() const { return m_session; }

    // Sections.
    VendorSection section() const { return m_section; }
    void showSection(VendorSection section);
    void goBack();
    const std::optional<QString>& noticeText() const { return m_noticeText; }
    bool isSaving() const { return m_busy; }

    // Client search.
    const QString& clientSearchText() const { return m_clientSearchText; }
    void editClientSearch(const QString& text);
    QCoro::Task<> submitClientSearch(QString text);
    QCoro::Task<> searchClients(QString text);
    bool searchingClients() const { return m_searchingClients; }
    const QList<VendorEntity>& clients() const { return m_clients; }
    QCoro::Task<> selectClient(VendorEntity row);
    QCoro::Task<> loadAddresses();
    const QList<VendorAddress>& addresses() const { return m_addresses; }
    const std::optional<QString>& addressCode() const { return m_addressCode; }
    void chooseAddress(const QString& code);

    // The customer.
    const QString& entityCode() const { return m_entityCode; }
    const QString& entityName() const { return m_entityName; }
    const VendorCard& card() const { return m_card; }
    void editCard(const std::function<void(VendorCard&)>& edit);
    const QString& country() const { return m_country; }
    const QString& activity() const { return m_activity; }
    const QString& color() const { return m_color; }
    const QString& stateCode() const { return m_stateCode; }
    const QString& cityCode() const { return m_cityCode; }
    const QString& stateText() const { return m_stateText; }
    const QString& cityText() const { return m_cityText; }
    bool isBrazilCountry() const;
    void newClient();
    void chooseCountry(const QString& code);
    void chooseActivity(const QString& code);
    void chooseColor(const QString& value);
    void chooseState(const QString& code);
    void chooseCity(const QString& code);

    // Reference lists.
    QString companyCountry() const;
    QCoro::Task<QString> lookupLanguage() const;
    QCoro::Task<> loadLookups();
    QCoro::Task<> refreshCountries();
    QCoro::Task<> loadStates();
    QCoro::Task<> loadCities();
    const QList<VendorLookup>& countries() const { return m_countries; }
    const QList<VendorLookup>& activities() const { return m_activities; }
    const QList<VendorLookup>& states() const { return m_states; }
    const QList<VendorLookup>& cities() const { return m_cities; }
    bool loadingLookups() const { return m_loadingLookups; }
    bool countriesRefreshed() const { return m_countriesRefreshed; }
    bool loadingStates() const { return m_loadingStates; }
    bool loadingCities() const { return m_loadingCities; }
    bool canRefreshStates() const;
    bool canRefreshCities() const;

    // The VAT-number check.
    const QString& taxIdText() const { return m_taxIdText; }
    // The line under the tax-id field: a note on the check, or the error of
    // a number that failed it.
    struct TaxIdMessage {
        QString text;
        bool error = false;
        bool operator==(const TaxIdMessage&) const = default;
    };
    std::optional<TaxIdMessage> taxIdMessage() const;
    // Every text that line may show, so that it keeps room for the tallest.
    static QStringList taxIdMessages();
    void editTaxId(const QString& text);
    void taxIdFocusLeft();
    QCoro::Task<bool> validateVat(bool force = false);
    const std::optional<EntityTaxIdResult>& taxIdResult() const { return m_taxIdResult; }
    bool taxIdChecking() const { return m_taxIdChecking; }

    // Saving.
    bool canSave() const;
    QCoro::Task<> saveClient();
    // Where the outcome of a save is read.
    enum class SaveOutcomePlace {
        notice,
        // The tax-id field, whose failed check refused the save.
        taxId,
    };

    // The order: its products, lines and close.
    void startRequest();
    const QString& productSearchText() const { return m_productSearchText; }
    void editProductSearch(const QString& text);
    QCoro::Task<> submitProductSearch(QString text);
    QCoro::Task<> searchProducts(QString text);
    bool searchingProducts() const { return m_searchingProducts; }
    const QList<ProdutoPos>& products() const { return m_products; }
    const QString& quantityText() const { return m_quantityText; }
    const QString& priceText() const { return m_priceText; }
    const QString& discountText() const { return m_discountText; }
    const QString& unit() const { return m_unit; }
    void editQuantity(const QString& text);
    void editPrice(const QString& text);
    void editDiscount(const QString& text);
    void editUnit(const QString& text);
    // The tap on a product: nothing while a line or a close is being sent.
    QCoro::Task<> prepareAndSendProduct(ProdutoPos product);
    QCoro::Task<> sendProduct(ProdutoPos product);
    const QList<VendorLine>& lines() const { return m_lines; }
    bool canCloseRequest() const { return !m_lines.isEmpty() && !m_busy; }
    QCoro::Task<> closeRequest();
    const std::optional<QString>& closeSummary() const { return m_closeSummary; }

    // A check in flight, shared by the callers that wait for it.
    class PendingCheck;

  signals:
    // A save has shown its outcome there: the view brings it into sight.
    void saveOutcomeShown(SaveOutcomePlace place);
    // A line has been sent or refused: the next one starts at the product search.
    void nextLineReady();

  private:
    void showSaveOutcome(SaveOutcomePlace place);
    void onVatEdited(bool countryChanged);
    QString taxIdKey() const;
    QCoro::Task<bool> runVatValidation(QString key, int generation);
    void applyEntity(const VendorEntity& record);
    QCoro::Task<> startClientSearchPause(QString text, int timer);
    QCoro::Task<> startProductSearchPause(QString text, int timer);
    void clearOrder();
    PosService::CustomerRecord customerRecord() const;
    // The customers the register holds under the VAT number; none when the
    // search cannot tell.
    QCoro::Task<std::optional<QList<VendorEntity>>> customersWithVat(QString vat);
    bool creationUnconfirmed(const QString& vat) const;
    // A customer whose creation the register turned out to hold: it opens as saved.
    QCoro::Task<> openSavedCustomer(VendorEntity found);
    QString cityStateValue() const;

    GlobalData m_session;
    Dependencies m_dependencies;
    PosReads m_reads;
    PosChanges m_changes;
    std::unique_ptr<EntityTaxIdService> m_taxIdService;

    VendorSection m_section = VendorSection::menu;
    std::optional<QString> m_noticeText;
    bool m_busy = false;

    QString m_clientSearchText;
    int m_clientSearchTimer = 0;
    int m_clientSearchGeneration = 0;
    std::optional<QString> m_runningClientQuery;
    bool m_searchingClients = false;
    QList<VendorEntity> m_clients;
    QList<VendorAddress> m_addresses;
    std::optional<QString> m_addressCode;
    // Advanced by every selection and every new customer: what a superseded
    // customer's reads and save bring back is dropped.
    int m_customerGeneration = 0;

    QString m_entityCode = QStringLiteral("0");
    QString m_entityName;
    VendorCard m_card;
    QString m_country = QStringLiteral("PT");
    QString m_activity = QStringLiteral("00");
    QString m_color = QStringLiteral("Green");
    QString m_stateCode;
    QString m_cityCode;
    QString m_stateText;
    QString m_cityText;

    QList<VendorLookup> m_countries;
    QList<VendorLookup> m_activities;
    QList<VendorLookup> m_states;
    QList<VendorLookup> m_cities;
    bool m_loadingLookups = false;
    bool m_countriesRefreshed = false;
    bool m_loadingStates = false;
    bool m_loadingCities = false;

    QString m_productSearchText;
    int m_productSearchTimer = 0;
    bool m_searchingProducts = false;
    QList<ProdutoPos> m_products;
    QString m_quantityText = QStringLiteral("1");
    QString m_priceText = QStringLiteral("0");
    QString m_discountText = QStringLiteral("0");
    QString m_unit = QStringLiteral("Un");
    QList<VendorLine> m_lines;
    // The identifier of the last line the server took: what tells this order
    // from the next, so that closing the next is never a lost close's repeat.
    QString m_orderMark;
    std::optional<QString> m_closeSummary;
    // The VAT numbers of new customers whose save went unanswered: before
    // one is created again, the register is asked whether it holds it.
    QStringList m_unconfirmedVats;

    QString m_taxIdText;
    QString m_lastTaxIdText;
    std::optional<EntityTaxIdResult> m_taxIdResult;
    std::optional<QString> m_taxIdKey;
    std::shared_ptr<PendingCheck> m_taxIdPending;
    bool m_taxIdChecking = false;
    int m_taxIdGeneration = 0;
};
