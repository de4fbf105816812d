#pragma once

#include "backoffice/pos_vendedor_state.h"
#include "ui/navigator_page.h"

#include <QHash>
#include <QPointer>

class BusyStrip;
class ClampedLabel;
class FieldMessageLine;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class TitledCard;
class TouchComboBox;
class VendorLookupField;

// The salesperson's working screen: the menu, the client search and the
// customer card over the session footer, or the locked view for a user the
// salesperson rule refuses.
class PosVendedorScreen : public NavigatorPage {
    Q_OBJECT

  public:
    explicit PosVendedorScreen(GlobalData session, QWidget* parent = nullptr);
    PosVendedorScreen(GlobalData session, PosVendedorState::Dependencies dependencies,
                      QWidget* parent = nullptr);

    PosVendedorState& state() { return m_state; }

    void retranslate() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    void redraw();
    void buildSection();
    QWidget* menuSection();
    QWidget* searchSection();
    QWidget* cardSection();
    QWidget* historySection();
    QWidget* orderSection();
    QLineEdit* orderField(QBoxLayout* into, const QString& name, const QString& caption,
                          void (PosVendedorState::*edit)(const QString&));
    void refreshOrder();
    QWidget* header(const QString& title);
    QLineEdit* cardField(QBoxLayout* into, const QString& name, const QString& labelKey,
                         QString VendorCard::*field, bool multiLine = false);
    void refreshMenu();
    void refreshSearch();
    void refreshCard();
    void revealSaveOutcome(PosVendedorState::SaveOutcomePlace place);
    void startNextLine();
    void exit();

    PosVendedorState m_state;
    QStackedLayout* m_body = nullptr;
    QWidget* m_workspace = nullptr;
    QWidget* m_locked = nullptr;
    QVBoxLayout* m_sectionHolder = nullptr;
    QWidget* m_sectionWidget = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_barTitle = nullptr;
    std::optional<VendorSection> m_builtSection;

    // Controls of the section shown, rebuilt with it.
    ClampedLabel* m_menuClient = nullptr;
    QLineEdit* m_search = nullptr;
    BusyStrip* m_searchProgress = nullptr;
    QVBoxLayout* m_tiles = nullptr;
    QList<VendorEntity> m_shownClients;
    QPushButton* m_searchCreate = nullptr;
    QLabel* m_cardHeader = nullptr;
    TitledCard* m_cardTitle = nullptr;
    BusyStrip* m_lookupProgress = nullptr;
    VendorLookupField* m_countryField = nullptr;
    VendorLookupField* m_activityField = nullptr;
    VendorLookupField* m_stateField = nullptr;
    VendorLookupField* m_cityField = nullptr;
    TouchComboBox* m_colorField = nullptr;
    QString m_colorIdentity;
    QLineEdit* m_taxId = nullptr;
    FieldMessageLine* m_taxIdMessage = nullptr;
    QPushButton* m_taxIdRetry = nullptr;
    QWidget* m_registrations = nullptr;
    QHash<QLineEdit*, QString VendorCard::*> m_cardFields;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QWidget* m_addressBox = nullptr;
    TouchComboBox* m_addressField = nullptr;
    QPushButton* m_createOrder = nullptr;
    TitledCard* m_orderCard = nullptr;
    QLabel* m_orderNoCustomer = nullptr;
    QWidget* m_orderContent = nullptr;
    QLineEdit* m_productSearch = nullptr;
    BusyStrip* m_productProgress = nullptr;
    QVBoxLayout* m_productTiles = nullptr;
    QList<ProdutoPos> m_shownProducts;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_discount = nullptr;
    QLineEdit* m_unit = nullptr;
    QPushButton* m_closeOrder = nullptr;
    QLabel* m_linesHeading = nullptr;
    QVBoxLayout* m_lineTiles = nullptr;
    QList<VendorLine> m_shownLines;
    QLabel* m_closeSummary = nullptr;
};
