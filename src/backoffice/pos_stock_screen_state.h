#pragma once

#include "backoffice/pos_stock_mode.h"
#include "backoffice/stock_barcode_scan_result.h"
#include "backoffice/stock_voice_item.h"
#include "client/pos_pending_changes.h"
#include "client/produto_pos.h"
#include "client/soap_transport.h"
#include "platform/barcode_scanner.h"
#include "platform/speech_recognizer.h"
#include "settings/accessible_company.h"
#include "settings/app_config.h"
#include "settings/config_service.h"
#include "settings/global_data.h"
#include "ui/screen_state.h"
#include "ui/typed_search.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class Navigator;

// What the stock screen talks to; tests put their own in place.
struct StockScreenDependencies {
    std::shared_ptr<const SoapTransport> transport = SoapTransport::standard();
    std::shared_ptr<const ConfigService> config = std::make_shared<ConfigService>();
    // The cameras of the device unless a test gives its own.
    BarcodeScannerFactory scanners{};
    // The process's recogniser unless a test gives its own.
    SpeechRecognizer* recognizer = nullptr;
    // Where a send whose answer was lost waits for its repeat.
    std::shared_ptr<PosPendingChanges> pending = PosPendingChanges::shared();
};

// The stock terminal's working screen: who may use it, the mode, the company
// switch, the supplier of a receipt, the product search and the send of one
// product at a time. Every asynchronous step stops when the state has gone,
// and a search reply for a company switched away from, or overtaken by a
// later search, changes nothing. A send whose answer was lost may be repeated
// as itself until a send is taken or the company is switched: what follows
// is a new count.
class PosStockScreenState : public ScreenState {
    Q_OBJECT

  public:
    using Dependencies = StockScreenDependencies;

    static constexpr std::chrono::milliseconds kSearchPause{350};
    static inline const QString kDefaultUnit = QStringLiteral("Un");

    explicit PosStockScreenState(GlobalData session, Dependencies dependencies = {},
                                 QObject* parent = nullptr);
    ~PosStockScreenState() override;

    static bool truthy(const QString& text);
    bool canUseStock() const;
    const GlobalData& session() const { return m_session; }

    PosStockMode mode() const { return m_mode; }
    void chooseMode(PosStockMode mode);
    const std::optional<QString>& statusMessage() const { return m_status; }
    // Whether the status says the server took a send.
    bool statusReportsSuccess() const { return m_statusReportsSuccess; }

    // The company switch, offered only with more than one accessible company.
    bool offersCompanyChoice() const { return m_session.companies().size() > 1; }
    static QString companyLabel(const AccessibleCompany& company);
    QCoro::Task<> chooseCompany(QString code);

    // The supplier of a goods receipt.
    const QString& supplierNumber() const { return m_supplierNumber; }
    const std::optional<QString>& supplierName() const { return m_supplierName; }
    void editSupplierNumber(const QString& text);
    QCoro::Task<> searchSupplier(Navigator& navigator);

    // The product search: an edit waits for a pause, a submit searches at once.
    const QString& searchText() const { return m_searchText; }
    void editSearch(const QString& text);
    QCoro::Task<> submitSearch(QString text);
    QCoro::Task<> searchProducts(QString text);
    // The products found for the text; nothing when the search failed, which
    // the status says.
    QCoro::Task<std::optional<QList<ProdutoPos>>> fetchProducts(QString text);
    bool loading() const { return m_loading; }
    const QList<ProdutoPos>& products() const { return m_products; }

    static QString productDescription(const ProdutoPos& product);
    // Every status that may show while products are listed, those that name
    // a product naming the one described so, for the view to keep the room
    // of the tallest above them.
    QStringList statusesWhileListed(const QString& description) const;

    // Quantity, gross quantity and unit, kept as typed until a send.
    const QString& quantityText() const { return m_quantity; }
    const QString& grossQuantityText() const { return m_grossQuantity; }
    const QString& unit() const { return m_unit; }
    void editQuantity(const QString& text);
    void editGrossQuantity(const QString& text);
    void chooseUnit(const QString& unit);
    static QString normalizeNumber(const QString& text,
                                   const QString& fallback = QStringLiteral("1"));
    static double parseNumber(const QString& text);

    // Sends one product; navigator shows the question after an entrance.
    // A quantity given is sent as it is, whatever the field holds by then.
    QCoro::Task<> sendProduct(ProdutoPos product, Navigator* navigator, bool askClose = true,
                              std::optional<QString> quantity = std::nullopt);
    bool sending() const { return m_sending; }
    QCoro::Task<> askCloseDocuments(Navigator* navigator);
    // The status says what of the company's count is still unconfirmed, if
    // anything, unless the user has begun something else meanwhile.
    QCoro::Task<> showUnconfirmed();

    // Back to the sign-in, alone on the stack.
    static void sair(Navigator& navigator);

    // Spoken and typed stock lines.
    QCoro::Task<> loadVoice();
    bool speechAvailable() const { return m_speechAvailable; }
    bool listening() const { return recognizer().isListening(); }
    const std::optional<AppConfig>& config() const { return m_config; }
    QCoro::Task<> toggleStockVoice();
    const QString& voiceText() const { return m_voiceText; }
    void editVoiceText(const QString& text);
    void addVoiceText(bool clearInput = true);
    static QList<StockVoiceItem> parseVoiceStock(const QString& text);
    const QList<StockVoiceItem>& voiceItems() const { return m_voiceItems; }
    void removeVoiceItem(const QString& id);
    void clearVoiceItems();
    QCoro::Task<> useVoiceItem(StockVoiceItem item);

    // The camera page and what a read does here.
    QCoro::Task<> openBarcodeScanner(Navigator& navigator);
    QCoro::Task<> applyStockBarcodeScan(StockBarcodeScanResult result);

  private:
    // After a send whose answer was lost: the product's stock as the server
    // holds it now, beside the word that the send may have been booked.
    QCoro::Task<> showStockOnServer(QString reference, QString description);
    SpeechRecognizer& recognizer() const;
    void onSpeechResult(const SpeechResult& result);
    void setStatus(std::optional<QString> status);
    // The call for a supplier goes once the receipt has one.
    void dropSupplierRequired();

    GlobalData m_session;
    Dependencies m_dependencies;

    QString m_searchText;
    QString m_quantity = QStringLiteral("1");
    QString m_grossQuantity = QStringLiteral("0");
    QString m_supplierNumber;
    PosStockMode m_mode = PosStockMode::inventory;
    std::optional<QString> m_supplierName;
    QString m_unit = kDefaultUnit;
    bool m_loading = false;
    bool m_sending = false;
    std::optional<QString> m_status;
    bool m_statusReportsSuccess = false;
    QList<ProdutoPos> m_products;
    // Advanced by every company switch: a search reply for an earlier company
    // is dropped, so nothing of it can be booked on the current one.
    int m_companyGeneration = 0;
    // The product search as the user types; a reply overtaken by a later
    // search or keystroke is not shown (the newest search wins).
    TypedSearch m_typing;

    QString m_voiceText;
    bool m_speechAvailable = false;
    std::optional<AppConfig> m_config;
    QList<StockVoiceItem> m_voiceItems;
};
