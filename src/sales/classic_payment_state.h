#pragma once

#include "client/pos_invoice_payment_part.h"
#include "client/pos_partial_close_line.h"
#include "sales/classic_payment_inputs.h"
#include "sales/classic_payment_request.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class Navigator;

// What the payment screen holds while it is open: document and payment type,
// the split payment, what the amount keys typed, the customer's name and
// e-mail, the series and an optional partial selection. Made fresh at every
// opening; it talks to no server and keeps nothing.
class ClassicPaymentState : public ScreenState {
    Q_OBJECT

  public:
    struct Choice {
        QString label;
        QString code;
    };

    // The amount parts that the list shows; later ones still count.
    static constexpr int kShownParts = 4;

    explicit ClassicPaymentState(ClassicPaymentInputs inputs, QObject* parent = nullptr);

    const ClassicPaymentInputs& inputs() const { return m_inputs; }

    // The six document buttons; "Fatura S." carries the default type.
    QList<Choice> documentChoices() const;
    // The five payment buttons; "Previsão" has no code of its own.
    static QList<Choice> paymentChoices();
    static QString previewLabel();

    const QString& documentType() const { return m_documentType; }
    const QString& paymentType() const { return m_paymentType; }
    bool isDocumentSelected(const QString& code) const;
    void selectDocumentType(const QString& code);
    void selectPaymentType(const QString& code);
    // The table preview: no payment rows on the server.
    void selectPreview();

    const QString& name() const { return m_name; }
    const QString& email() const { return m_email; }
    const QString& series() const { return m_series; }
    void setName(const QString& name) { m_name = name; }
    void setEmail(const QString& email) { m_email = email; }
    void setSeries(const QString& series) { m_series = series; }

    const QString& typedText() const { return m_typed; }
    const QList<PosInvoicePaymentPart>& parts() const { return m_parts; }
    const QList<PosPartialCloseLine>& partialLines() const { return m_partialLines; }

    // One amount key: "0" to "9", "," or "C".
    void press(const QString& key);
    // "Efectua": the typed amount becomes a part of the selected payment type.
    void addPaymentPart();
    // A tap on a shown row of the parts list.
    void removePart(int index);
    // "Parcial": the partial-close view chooses the lines to bill now.
    QCoro::Task<> selectPartial(Navigator& navigator);
    // "Inserir/Fechar": the request, or nothing when the payment is refused.
    std::optional<ClassicPaymentRequest> finish();
    // A function not linked to the server yet: a notice titled by its name.
    static QCoro::Task<> pending(Navigator& navigator, QString title);

    double payableTotal() const;
    double paymentPartsTotal() const;
    double typedAmount() const;
    double remainingAmount() const;
    // What the amount box shows: the typed text, else what is left to pay.
    QString amountBoxText() const;

    // The method named on a part.
    static QString paymentLabel(const QString& code);

  private:
    // value limited to 0 ... payable total; 0 when the total is not above 0.
    double limited(double value) const;
    PosInvoicePaymentPart partOf(double amount) const;

    ClassicPaymentInputs m_inputs;
    QString m_name;
    QString m_email;
    QString m_series = QStringLiteral("A");
    QString m_paymentType = QStringLiteral("N");
    QString m_documentType;
    QString m_typed;
    QList<PosInvoicePaymentPart> m_parts;
    QList<PosPartialCloseLine> m_partialLines;
};
