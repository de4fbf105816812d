#pragma once

#include <QByteArray>
#include <QString>

// One file carried by a mail, offered to the reader as an attachment.
struct MailAttachment {
    QString fileName;
    // A MIME type such as "application/pdf".
    QByteArray contentType;
    QByteArray content;
};
