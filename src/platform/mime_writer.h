#pragma once

#include "platform/mail_message.h"

#include <QByteArray>
#include <QDateTime>

// Writes a mail as RFC 5322 / MIME text with CRLF line ends: the two bodies
// as a multipart/alternative in quoted-printable UTF-8, then the attachments
// in base64, all inside one multipart/mixed. Header texts carry no line
// breaks: control characters become blanks, and anything but printable
// ASCII goes as RFC 2047 encoded words, so no text can add a header.
class MimeWriter {
  public:
    static QByteArray write(const MailMessage& message, const QDateTime& date,
                            const QByteArray& messageId);

    // The header text of a display name or subject, as it goes after "Name: ".
    static QByteArray headerText(const QString& text);
    static QByteArray quotedPrintable(const QByteArray& utf8);
};
