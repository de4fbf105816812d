#pragma once

#include "client/linha_pos.h"
#include "client/pos_fiscal_data.h"
#include "client/pos_invoice.h"
#include "client/pos_invoice_payment_part.h"
#include "client/pos_iva_summary.h"
#include "settings/global_data.h"

#include <QList>
#include <QString>

#include <optional>

// The named values of PosInvoiceBuilder::fromPedido, with their defaults.
struct PosInvoiceBuilderOptions {
    // The name the caller knows, the last choice for the customer.
    QString clienteNome = QStringLiteral("CONSUMIDOR FINAL");
    std::optional<QString> creditReason = std::nullopt;
    // The document a credit note refers to.
    std::optional<QString> creditReference = std::nullopt;
    QList<PosInvoicePaymentPart> paymentParts = {};
};

// Turns what is known of a closed or reopened ticket into its document model.
// Every text the server did not supply falls back, so the model is always
// complete; whether it may print as fiscal is the print gate's call.
class PosInvoiceBuilder {
  public:
    PosInvoiceBuilder() = delete;

    using Options = PosInvoiceBuilderOptions;

    // Never waits and never fails. The fiscal data comes first for almost
    // every field; the caller's values are the fallbacks. Amounts may be
    // written with a point or a comma.
    static PosInvoice fromPedido(
        const std::optional<QString>& customerVat, const GlobalData& session,
        const QString& discounts, const std::optional<QString>& documentType,
        const PosFiscalData& fiscal, const QString& taxes, const QList<PosIvaSummary>& ivaRows,
        const QList<LinhaPos>& lines, const std::optional<QString>& table,
        const std::optional<QString>& paidAmount, const std::optional<QString>& paymentCode,
        const std::optional<QString>& netSubtotal, const std::optional<QString>& internalTicketId,
        const QString& serviceFee, const std::optional<QString>& total,
        const Options& options = {});
};
