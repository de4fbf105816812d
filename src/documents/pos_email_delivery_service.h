#pragma once

#include "client/pos_invoice.h"
#include "settings/global_data.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Mails a closed document to its customer with the SMTP account the server
// returns for it, the PDF and the document's XML attached. Made anew for
// each send; keeps nothing.
class PosEmailDeliveryService {
  public:
    // Completes once the SMTP server has accepted the message. Raises a
    // PlainException for what is missing or unusable (the document's id, the
    // recipient, the server's data, the sender), and passes on the errors of
    // the transport, of the reply reader and of the SMTP client, among them
    // SmtpUnconfirmedError for a message the server took without confirming.
    QCoro::Task<void> sendInvoice(GlobalData session, PosInvoice invoice, QString languageCode,
                                  QByteArray pdfBytes, QString pdfFileName, QString recipient);

    // & < > " ' as entities, in that order.
    static QString _escapeHtml(const QString& text);
};
