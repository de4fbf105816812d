#pragma once

#include "backoffice/pos_stock_screen_state.h"
#include "ui/navigator_page.h"

class BusyStrip;
class CentredScrollColumn;
class ClampedLabel;
class QAction;
class LabelledChoice;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class RecordListView;
class SegmentedChoice;
class RecordCardDelegate;
class StockProductList;
class StockStatusLine;
class SubmittingTextEdit;

// The stock terminal's working screen: the mode, the company, the supplier,
// the product search with quantities and a card per product found, over the
// session footer; or the locked view for a user the stock rule refuses. The
// product search takes what is typed as the screen opens.
class PosStockScreen : public NavigatorPage {
    Q_OBJECT

  public:
    explicit PosStockScreen(GlobalData session, QWidget* parent = nullptr);
    PosStockScreen(GlobalData session, PosStockScreenState::Dependencies dependencies,
                   QWidget* parent = nullptr);

    PosStockScreenState& state() { return m_state; }
    RecordListView* products() const { return m_products; }

    void retranslate() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void build();
    QWidget* buildWorkspace(QWidget* parent);
    QWidget* buildLocked(QWidget* parent);
    QWidget* buildSupplierField(QWidget* parent);
    QWidget* buildSearchBox(QWidget* parent);
    QWidget* buildVoiceBox(QWidget* parent);
    QWidget* buildVoiceItemsBox(QWidget* parent);
    // Whether anything of the voice boxes changed that may change their height.
    bool redrawVoice();
    QWidget* voiceItemTile(const StockVoiceItem& item, QWidget* parent);
    void redraw();
    void redrawCompanies();
    void redrawProducts();
    void keepStatusRoom();
    int topOfCards() const;
    // Scrolls the page back to the cards' place in the window, as far as it goes.
    void keepCardsAt(int top);
    void redrawFooter();
    void send(const ProdutoPos& product);

    PosStockScreenState m_state;
    QLabel* m_title = nullptr;
    QPushButton* m_exit = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_workspace = nullptr;
    QWidget* m_locked = nullptr;
    QLabel* m_lockedTitle = nullptr;
    QLabel* m_lockedRules = nullptr;

    SegmentedChoice* m_mode = nullptr;
    QLabel* m_inventoryNotice = nullptr;
    LabelledChoice* m_company = nullptr;
    QWidget* m_supplierBox = nullptr;
    QLabel* m_supplierCaption = nullptr;
    QLineEdit* m_supplier = nullptr;
    QToolButton* m_supplierSearch = nullptr;
    ClampedLabel* m_supplierName = nullptr;
    QLabel* m_productCaption = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_quantityCaption = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLabel* m_grossCaption = nullptr;
    QLineEdit* m_gross = nullptr;
    LabelledChoice* m_unit = nullptr;
    QAction* m_scan = nullptr;
    QLabel* m_voiceTitle = nullptr;
    QToolButton* m_voiceToggle = nullptr;
    std::optional<bool> m_shownListening;
    QLabel* m_voiceCaption = nullptr;
    SubmittingTextEdit* m_voiceText = nullptr;
    QPushButton* m_voiceAdd = nullptr;
    QPushButton* m_voiceClear = nullptr;
    QWidget* m_voiceItemsBox = nullptr;
    QLabel* m_voiceItemsTitle = nullptr;
    QVBoxLayout* m_voiceItems = nullptr;
    QList<StockVoiceItem> m_shownVoiceItems;
    CentredScrollColumn* m_page = nullptr;
    StockStatusLine* m_status = nullptr;
    BusyStrip* m_loading = nullptr;
    RecordListView* m_products = nullptr;
    StockProductList* m_productList = nullptr;
    RecordCardDelegate* m_productCards = nullptr;
    QFrame* m_footer = nullptr;
    QHBoxLayout* m_footerRow = nullptr;
    QWidget* m_footerLine = nullptr;
    QString m_footerCompany;
};
