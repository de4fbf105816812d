/*
 * Builds the whole mail as one byte array, headers first, then the nested parts in order. Display
 * names and subjects lose their control characters, then go as plain ASCII or as encoded words, as
 * fitsPlain decides. Bodies pass through textPart to quotedPrintable, attachments through
 * attachmentPart to base64Lines. The part helpers end their output with CRLF, so write can put the
 * next boundary line straight after them.
 */
#include "platform/mime_writer.h"

#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace {

// Bytes of UTF-8 per encoded word: a multiple of 3, so that no word needs
// base64 padding, and small enough that "Subject: " and one word fit in 78.
constexpr qsizetype kEncodedWordBytes = 39;
constexpr qsizetype kQuotedPrintableLine = 76;
// A multiple of 4, so a full line holds whole base64 groups, 57 bytes of content.
constexpr qsizetype kBase64Line = 76;
// Plain ASCII header texts up to this length go as they are: with the
// header's name, and for a sender the quotes, they stay within 78 characters.
constexpr qsizetype kPlainHeaderText = 60;
constexpr qsizetype kHeaderLine = 78;

const QByteArray kCrlf = QByteArrayLiteral("\r\n");

QString withoutControls(const QString& text) {
    QString clean = text;
    for (QChar& c : clean) {
        // Covers DEL and the C1 range besides the codes below 0x20; a CRLF becomes two blanks.
        if (c.category() == QChar::Other_Control) {
            c = u' ';
        }
    }
    return clean;
}

bool isPrintableAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            return false;
        }
    }
    return true;
}

// Encoded words never split a character: a cut backs off to the start of the
// UTF-8 sequence it would fall into.
QByteArray encodedWords(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = std::min(start + kEncodedWordBytes, utf8.size());
        // 20 two-byte characters make 40 bytes: the cut at 39 would fall inside the last one, so
        // it moves to 38 and the second word carries the remaining 2 bytes. The start + 1 bound
        // keeps the outer loop advancing.
        while (end < utf8.size() && end > start + 1 && (uchar(utf8[end]) & 0xC0) == 0x80) {
            --end;
        }
        // Folds between words; readers drop the white space between adjacent encoded words, so the
        // text joins without a gap.
        if (!out.isEmpty()) {
            out += kCrlf + ' ';
        }
        out += "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return out;
}

bool fitsPlain(const QString& text) {
    // A literal "=?" has to be encoded, or a reader could take it for the start of an encoded
    // word.
    return isPrintableAscii(text) && text.size() <= kPlainHeaderText && !text.contains(u"=?");
}

QByteArray quotedString(const QString& ascii) {
    QByteArray out = ascii.toLatin1();
    // Backslashes first: the other way round, those added before the quotes would be doubled too.
    out.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + out + '"';
}

QByteArray fromHeader(const MailMessage& message) {
    const QByteArray address = message.fromAddress.toUtf8();
    const QString name = withoutControls(message.fromName).trimmed();
    if (name.isEmpty()) {
        return address;
    }
    const QByteArray angled = " <" + address + '>';
    if (fitsPlain(name)) {
        const QByteArray phrase = quotedString(name);
        // sizeof counts the terminating zero, hence the - 1. A 60-character name without escapes
        // takes 6 + 62 = 68 columns, so an angled address over 10 bytes goes to the next line; its
        // leading blank marks the continuation.
        const qsizetype line = qsizetype(sizeof("From: ")) - 1 + phrase.size() + angled.size();
        return phrase + (line > kHeaderLine ? kCrlf : QByteArray()) + angled;
    }
    return encodedWords(name) + kCrlf + angled;
}

QByteArray base64Lines(const QByteArray& content) {
    const QByteArray encoded = content.toBase64();
    QByteArray out;
    // Two bytes per full line and two for the last: 100 bytes of content encode to 136, written as
    // lines of 76 and 60, 140 in all.
    out.reserve(encoded.size() + encoded.size() / kBase64Line * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += kBase64Line) {
        out += encoded.mid(at, kBase64Line) + kCrlf;
    }
    return out;
}

QByteArray textPart(const QByteArray& subtype, const QString& text) {
    QString lines = text;
    // CRLF goes first, or it would turn into two line breaks. quotedPrintable splits at '\n' alone
    // and would write a remaining '\r' as =0D.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return "Content-Type: text/" + subtype + "; charset=UTF-8" + kCrlf +
           "Content-Transfer-Encoding: quoted-printable" + kCrlf + kCrlf +
           MimeWriter::quotedPrintable(lines.toUtf8()) + kCrlf;
}

QByteArray safeContentType(const QByteArray& type) {
    static const QRegularExpression token(
        QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$"));
    // A type with parameters, such as "text/plain; charset=utf-8", does not match and goes as the
    // generic one.
    return token.match(QString::fromLatin1(type)).hasMatch() ? type : "application/octet-stream";
}

// A file name as a MIME parameter: quoted when it is plain ASCII, else in
// the RFC 2231 form, which mail readers decode to the original name.
QByteArray nameParameter(const QByteArray& attribute, const QString& fileName) {
    const QString name = withoutControls(fileName);
    if (isPrintableAscii(name)) {
        return attribute + '=' + quotedString(name);
    }
    // "Relação.pdf" becomes Rela%C3%A7%C3%A3o.pdf.
    return attribute + "*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

QByteArray attachmentPart(const MailAttachment& attachment) {
    return "Content-Type: " + safeContentType(attachment.contentType) + ";" + kCrlf + ' ' +
           nameParameter("name", attachment.fileName) + kCrlf + "Content-Disposition: attachment;" +
           kCrlf + ' ' + nameParameter("filename", attachment.fileName) + kCrlf +
           "Content-Transfer-Encoding: base64" + kCrlf + kCrlf + base64Lines(attachment.content);
}

// "=_" never occurs in quoted-printable or base64 text, so no content can
// close a part early.
QByteArray newBoundary(const char* kind) {
    return QByteArray("=_") + kind + '_' + QUuid::createUuid().toByteArray(QUuid::Id128);
}

}  // namespace

QByteArray MimeWriter::headerText(const QString& text) {
    const QString clean = withoutControls(text);
    return fitsPlain(clean) ? clean.toLatin1() : encodedWords(clean);
}

QByteArray MimeWriter::quotedPrintable(const QByteArray& utf8) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(utf8.size() * 3 / 2);
    const QList<QByteArray> lines = utf8.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QByteArray& line = lines[index];
        qsizetype length = 0;
        for (qsizetype at = 0; at < line.size(); ++at) {
            const uchar byte = uchar(line[at]);
            const bool last = at + 1 == line.size();
            // A blank or tab that ends a line is escaped, since mail transport may strip it: "a "
            // becomes "a=20". An equals sign becomes =3D.
            const bool literal = (byte >= 33 && byte <= 126 && byte != '=') ||
                                 ((byte == ' ' || byte == '\t') && !last);
            const qsizetype width = literal ? 1 : 3;
            // One column stays free for the "=" of a soft break. The full width is tested
            // beforehand, so an escape is not split: with 73 columns used, "=C3" moves to the next
            // line.
            if (length + width > kQuotedPrintableLine - 1) {
                out += '=' + kCrlf;
                length = 0;
            }
            if (literal) {
                out += char(byte);
            } else {
                out += '=';
                out += hex[byte >> 4];
                out += hex[byte & 0x0F];
            }
            length += width;
        }
        // The last piece gets no break, so the text ends in a line break just when the input did.
        if (index + 1 < lines.size()) {
            out += kCrlf;
        }
    }
    return out;
}

QByteArray MimeWriter::write(const MailMessage& message, const QDateTime& date,
                             const QByteArray& messageId) {
    const QByteArray mixed = newBoundary("mixed");
    const QByteArray alternative = newBoundary("alternative");
    QByteArray out;
    out += "From: " + fromHeader(message) + kCrlf;
    out += "To: " + message.toAddress.toUtf8() + kCrlf;
    out += "Subject: " + headerText(message.subject) + kCrlf;
    out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + kCrlf;
    out += "Message-ID: <" + messageId + '>' + kCrlf;
    out += "MIME-Version: 1.0" + kCrlf;
    out += "Content-Type: multipart/mixed;" + kCrlf + " boundary=\"" + mixed + '"' + kCrlf + kCrlf;

    out += "--" + mixed + kCrlf;
    out += "Content-Type: multipart/alternative;" + kCrlf + " boundary=\"" + alternative + '"' +
           kCrlf + kCrlf;
    out += "--" + alternative + kCrlf + textPart("plain", message.textBody);
    // HTML comes second because readers show the last alternative they support.
    out += "--" + alternative + kCrlf + textPart("html", message.htmlBody);
    out += "--" + alternative + "--" + kCrlf;
    for (const MailAttachment& attachment : message.attachments) {
        out += "--" + mixed + kCrlf + attachmentPart(attachment);
    }
    out += "--" + mixed + "--" + kCrlf;
    return out;
}
