#pragma once

#include "backoffice/salesperson_client_search_state.h"
#include "backoffice/salesperson_customer_card_state.h"
#include "backoffice/salesperson_lookups_state.h"
#include "backoffice/salesperson_order_state.h"
#include "backoffice/salesperson_section.h"
#include "client/pos_changes.h"
#include "client/pos_reads.h"
#include "client/salesperson_address.h"
#include "client/salesperson_entity.h"
#include "client/soap_transport.h"
#include "settings/config_service.h"
#include "settings/global_data.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class EntityTaxIdService;

// What the salesperson screen talks to; tests put their own in place. No
// tax-id factory: the service of the build's VIES endpoint.
struct SalespersonScreenDependencies {
    std::shared_ptr<const SoapTransport> transport = SoapTransport::standard();
    std::shared_ptr<const ConfigService> config = std::make_shared<ConfigService>();
    std::function<std::unique_ptr<EntityTaxIdService>()> taxIdService{};
    // Where a change whose answer was lost waits for its repeat.
    std::shared_ptr<PosPendingChanges> pending = PosPendingChanges::shared();
};

// The salesperson's working screen: who may use it, the section shown with
// the one notice line under it, and the current customer (the one the card
// shows and the order is taken for, with its delivery addresses). The
// sections' own states hang from it; whatever changes in one of them redraws
// the screen. Every asynchronous step stops when the state has gone, and
// drops what a newer customer has superseded.
class PosVendedorScreenState : public ScreenState {
    Q_OBJECT

  public:
    using Dependencies = SalespersonScreenDependencies;

    static constexpr std::chrono::milliseconds kSearchPause{350};

    explicit PosVendedorScreenState(GlobalData session, Dependencies dependencies = {},
                                    QObject* parent = nullptr);
    ~PosVendedorScreenState() override;

    // Starts loading the reference lists (a locked screen sends nothing).
    void open();

    static bool truthy(const QString& text);
    bool canUseVendedor() const;
    const GlobalData& session() const { return m_session; }
    const Dependencies& dependencies() const { return m_dependencies; }
    const PosReads& reads() const { return m_reads; }
    const PosChanges& changes() const { return m_changes; }

    // Sections.
    SalespersonSection section() const { return m_section; }
    void showSection(SalespersonSection section);
    void goBack();
    const std::optional<QString>& noticeText() const { return m_noticeText; }
    // What the one notice line says; the section that says it redraws.
    void setNotice(std::optional<QString> text) { m_noticeText = std::move(text); }
    // A line, a close or a save is being sent: none of the others starts.
    bool isSaving() const { return m_saving; }
    void setSaving(bool saving) { m_saving = saving; }

    // The current customer; "0" for none yet saved.
    const QString& entityCode() const { return m_entityCode; }
    const QString& entityName() const { return m_entityName; }
    bool hasCustomer() const { return m_entityCode != u"0"; }
    // The customer a save has made or changed: its code when the reply gave
    // one, and the name saved.
    void customerSaved(const QString& code, const QString& name);
    // A customer starts to take the card, one chosen or a new one: from then
    // on what an earlier one's reads and save bring back is dropped. Its number.
    int beginCustomer() { return ++m_customerGeneration; }
    bool isCurrentCustomer(int customer) const { return customer == m_customerGeneration; }
    int currentCustomer() const { return m_customerGeneration; }
    QCoro::Task<> loadAddresses();
    const QList<SalespersonAddress>& addresses() const { return m_addresses; }
    const std::optional<QString>& addressCode() const { return m_addressCode; }
    void chooseAddress(const QString& code);

    // Moves between customers and sections.
    // An empty card for a new customer.
    void newClient();
    // The full record of a customer chosen in the search, on the card.
    void openCustomer(const SalespersonEntity& record);
    // The order of the current customer.
    void startRequest();
    // The notice says what is still unconfirmed within the context (a
    // PosChangeContext of the current customer), unless the user has moved
    // on or a change is being sent meanwhile.
    QCoro::Task<> showUnconfirmed(QString context);

    // The sections' states.
    SalespersonClientSearchState& search() { return m_search; }
    const SalespersonClientSearchState& search() const { return m_search; }
    SalespersonLookupsState& lookups() { return m_lookups; }
    const SalespersonLookupsState& lookups() const { return m_lookups; }
    SalespersonCustomerCardState& card() { return m_card; }
    const SalespersonCustomerCardState& card() const { return m_card; }
    SalespersonOrderState& order() { return m_order; }
    const SalespersonOrderState& order() const { return m_order; }

  private:
    void relay(ScreenState& section);

    GlobalData m_session;
    Dependencies m_dependencies;
    PosReads m_reads;
    PosChanges m_changes;

    SalespersonSection m_section = SalespersonSection::menu;
    std::optional<QString> m_noticeText;
    bool m_saving = false;

    QString m_entityCode = QStringLiteral("0");
    QString m_entityName;
    int m_customerGeneration = 0;
    QList<SalespersonAddress> m_addresses;
    std::optional<QString> m_addressCode;

    // After what they read from: the session, the reads and the changes.
    SalespersonClientSearchState m_search;
    SalespersonLookupsState m_lookups;
    SalespersonCustomerCardState m_card;
    SalespersonOrderState m_order;
};
