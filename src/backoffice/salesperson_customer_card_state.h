#pragma once

#include "backoffice/salesperson_card.h"
#include "backoffice/salesperson_tax_id_check.h"
#include "client/pos_customer_record.h"
#include "client/salesperson_entity.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PosVendedorScreenState;

// The customer card of the salesperson screen: the texts typed into it, the
// colour, the check of the tax number and the save. A save whose answer is
// lost is read back: a new customer with a tax number is looked for by it
// before it is created again, so that a repeat never makes a second one; a
// customer found so is taken for the one saved only when it carries what the
// save sent, and no other customer is ever opened as saved.
class SalespersonCustomerCardState : public ScreenState {
    Q_OBJECT

  public:
    explicit SalespersonCustomerCardState(PosVendedorScreenState& screen);

    const SalespersonCard& fields() const { return m_fields; }
    void edit(const std::function<void(SalespersonCard&)>& change);
    const QString& color() const { return m_color; }
    void chooseColor(const QString& value);
    bool isBrazilCountry() const;

    SalespersonTaxIdCheck& taxId() { return m_taxId; }
    const SalespersonTaxIdCheck& taxId() const { return m_taxId; }
    // The tax-id field has lost the focus: its number is checked while the card shows.
    void taxIdFocusLeft();

    bool canSave() const;
    QCoro::Task<> saveClient();
    // Where the outcome of a save is read.
    enum class SaveOutcomePlace {
        notice,
        // The tax-id field, whose failed check refused the save.
        taxId,
    };

    // A new customer: nothing typed, the green colour, no number.
    void clear();
    // The card of a customer's record.
    void take(const SalespersonEntity& record);

  signals:
    // A save has shown its outcome there: the view brings it into sight.
    void saveOutcomeShown(SaveOutcomePlace place);

  private:
    void showSaveOutcome(SaveOutcomePlace place);
    PosCustomerRecord customerRecord() const;
    // The customers the register holds under the VAT number; none when the
    // search cannot tell.
    QCoro::Task<std::optional<QList<SalespersonEntity>>> customersWithVat(QString vat);
    // Of the customers held, the first whose full record carries what was
    // sent; none when no one does.
    QCoro::Task<std::optional<SalespersonEntity>> carrying(QList<SalespersonEntity> held,
                                                           PosCustomerRecord sent);
    // The customer under the VAT number that is the one sent, if the register holds it.
    QCoro::Task<std::optional<SalespersonEntity>> savedCustomer(QString vat,
                                                                PosCustomerRecord sent);
    bool creationUnconfirmed(const QString& vat) const;
    void creationConfirmed(const QString& vat);
    // A customer whose creation the register turned out to hold: it opens as saved.
    QCoro::Task<> openSavedCustomer(SalespersonEntity found);

    PosVendedorScreenState& m_screen;
    SalespersonCard m_fields;
    QString m_color = QStringLiteral("Green");
    SalespersonTaxIdCheck m_taxId;
    // The VAT numbers of new customers whose save went unanswered: before
    // one is created again, the register is asked whether it holds it.
    QStringList m_unconfirmedVats;
};
