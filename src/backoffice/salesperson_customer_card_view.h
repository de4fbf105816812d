#pragma once

#include "backoffice/salesperson_card.h"
#include "backoffice/salesperson_customer_card_state.h"
#include "backoffice/salesperson_section_view.h"

#include <QHash>

class BusyStrip;
class FieldMessageLine;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TitledCard;
class TouchComboBox;
class SalespersonLookupField;

// The customer card section: the customer's fields with the four reference
// lists, the tax number with its check, cancel and save, and, for a saved
// customer, the delivery address and the way to the order. What a save says
// shows right under its buttons, so that nothing moves under the finger
// that tapped it, and the way to the order comes below.
class SalespersonCustomerCardView : public SalespersonSectionView {
    Q_OBJECT

  public:
    SalespersonCustomerCardView(PosVendedorScreenState& state, Page& page,
                                QWidget* parent = nullptr);

    void redraw() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* cardField(QBoxLayout* into, const QString& name, const QString& labelKey,
                         QString SalespersonCard::*field, bool multiLine = false);
    SalespersonLookupField* lookupField(TitledCard* form, const QString& labelKey);
    void revealSaveOutcome(SalespersonCustomerCardState::SaveOutcomePlace place);

    QLabel* m_header;
    TitledCard* m_form;
    BusyStrip* m_lookupProgress;
    SalespersonLookupField* m_countryField;
    SalespersonLookupField* m_activityField;
    SalespersonLookupField* m_stateField;
    SalespersonLookupField* m_cityField;
    TouchComboBox* m_colorField;
    QString m_colorIdentity;
    QLineEdit* m_taxId;
    FieldMessageLine* m_taxIdMessage;
    QPushButton* m_taxIdRetry;
    QWidget* m_registrations;
    QHash<QLineEdit*, QString SalespersonCard::*> m_fields;
    QPushButton* m_cancel;
    QPushButton* m_save;
    QWidget* m_addressBox;
    TouchComboBox* m_addressField;
    QPushButton* m_createOrder;
};
