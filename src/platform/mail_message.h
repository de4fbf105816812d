#pragma once

#include "platform/mail_attachment.h"

#include <QList>
#include <QString>

// What one mail says and to whom. The addresses are bare (no display part);
// the texts may hold anything, the writer makes them safe for the wire.
struct MailMessage {
    QString fromAddress;
    // Empty: the sender's address alone.
    QString fromName;
    QString toAddress;
    QString subject;
    QString textBody;
    QString htmlBody;
    // In the order the reader sees them.
    QList<MailAttachment> attachments;
};
