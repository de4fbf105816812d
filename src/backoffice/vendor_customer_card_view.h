#pragma once

#include "backoffice/vendor_card.h"
#include "backoffice/vendor_customer_card_state.h"
#include "backoffice/vendor_section_view.h"

#include <QHash>

class BusyStrip;
class FieldMessageLine;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TitledCard;
class TouchComboBox;
class VendorLookupField;

// The customer card section: the customer's fields with the four reference
// lists, the tax number with its check, cancel and save, and, for a saved
// customer, the delivery address and the way to the order. What a save says
// shows right under its buttons, so that nothing moves under the finger
// that tapped it, and the way to the order comes below.
class VendorCustomerCardView : public VendorSectionView {
    Q_OBJECT

  public:
    VendorCustomerCardView(PosVendedorState& state, Page& page, QWidget* parent = nullptr);

    void redraw() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* cardField(QBoxLayout* into, const QString& name, const QString& labelKey,
                         QString VendorCard::*field, bool multiLine = false);
    VendorLookupField* lookupField(TitledCard* form, const QString& labelKey);
    void revealSaveOutcome(VendorCustomerCardState::SaveOutcomePlace place);

    QLabel* m_header;
    TitledCard* m_form;
    BusyStrip* m_lookupProgress;
    VendorLookupField* m_countryField;
    VendorLookupField* m_activityField;
    VendorLookupField* m_stateField;
    VendorLookupField* m_cityField;
    TouchComboBox* m_colorField;
    QString m_colorIdentity;
    QLineEdit* m_taxId;
    FieldMessageLine* m_taxIdMessage;
    QPushButton* m_taxIdRetry;
    QWidget* m_registrations;
    QHash<QLineEdit*, QString VendorCard::*> m_fields;
    QPushButton* m_cancel;
    QPushButton* m_save;
    QWidget* m_addressBox;
    TouchComboBox* m_addressField;
    QPushButton* m_createOrder;
};
