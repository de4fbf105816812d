#pragma once

#include <QString>

// What one mailing of a document is sent with, as the server answers for it:
// the SMTP account, the sender, the document's fiscal XML and what names the
// document. The user and password live only as long as one send.
struct PosDocumentEmailPayload {
    static constexpr int kDefaultPort = 587;

    QString smtpHost{};
    int smtpPort = kDefaultPort;
    QString smtpUser{};
    QString smtpPassword{};
    QString fromEmail{};
    bool smtpSecure = false;
    QString smtpSecurity{};
    QString documentXml{};
    QString documentType{};
    QString documentSeries{};
    QString documentNumber{};
    QString documentLabel{};
    QString companyName{};

    // The label, or the type, series and number that are set; then " - " and
    // the company name when there is one.
    QString subject() const;
    // The label (the subject when there is none) as a safe file name, ".xml".
    QString xmlFileName() const;
    // TLS from the first byte; otherwise the connection is upgraded with STARTTLS.
    bool usesImplicitTls() const;

    // Reads the first row of the reply that holds an SmtpHost, in the reply or
    // in data sets it carries escaped (two levels down). Raises the server's
    // own Error/Erro text, the XML reader's error for a malformed reply, and
    // a PlainException for no row or a missing value (_validate).
    static PosDocumentEmailPayload fromSoapResponse(const QString& reply);

    void _validate() const;
};
