/*
 * Produces the lines that head a rendered document. The company's HTML header is reduced to plain
 * text by a fixed sequence of replacements, then entity decoding, then splitting into tidy lines.
 * If no text is left, the name, address and VAT number take its place.
 */
#include "client/pos_invoice_company.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// One pass, so that an escaped entity ("&amp;lt;") reads as the text "&lt;"
// and not as "<".
QString decodeEntities(const QString& text) {
    // Matching is case-sensitive, and an entity outside this list, such as "&euro;", stays in the
    // text as written.
    static const QRegularExpression entity(QStringLiteral("&(nbsp|amp|lt|gt|quot);"));
    QString decoded;
    decoded.reserve(text.size());
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : entity.globalMatch(text)) {
        // Copies the text between the previous match and this one; done marks the end of what has
        // been consumed. In "A &amp;lt; B" the match spans 2 to 7, so "A " and "&" are added and
        // the tail "lt; B" follows untouched, giving "A &lt; B".
        decoded += QStringView(text).mid(done, match.capturedStart() - done);
        const QStringView name = match.capturedView(1);
        if (name == u"nbsp") {
            decoded += QLatin1Char(' ');
        } else if (name == u"amp") {
            decoded += QLatin1Char('&');
        } else if (name == u"lt") {
            decoded += QLatin1Char('<');
        } else if (name == u"gt") {
            decoded += QLatin1Char('>');
        } else {
            decoded += QLatin1Char('"');
        }
        done = match.capturedEnd();
    }
    decoded += QStringView(text).mid(done);
    return decoded;
}

// The header is HTML from the back office; only its text is kept, one entry
// per line break or paragraph.
QList<QString> headerTextLines(QString html) {
    static const QRegularExpression lineBreak(QStringLiteral(R"(<\s*br\s*/?\s*>)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression paragraphEnd(QStringLiteral(R"(<\s*/\s*p\s*>)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression paragraphStart(QStringLiteral(R"(<\s*p[^>]*>)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyTag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]+"));
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));

    // Breaks and paragraph ends must become newlines before the general tag pattern runs, which
    // would turn them into spaces and merge the lines.
    html.replace(lineBreak, QStringLiteral("\n"));
    html.replace(paragraphEnd, QStringLiteral("\n"));
    html.remove(paragraphStart);
    // A space rather than nothing, so that "<td>A</td><td>B</td>" reads "A B" and not "AB".
    html.replace(anyTag, QStringLiteral(" "));
    // Decoded after the tags are gone, so an escaped "&lt;b&gt;" survives as the text "<b>"
    // instead of being stripped.
    html = decodeEntities(html);

    QList<QString> lines;
    for (const QString& raw : html.split(lineEnds)) {
        QString line = raw;
        // Runs of blanks, including those left by tags and "&nbsp;", shrink to one space; lines
        // left empty are dropped.
        line.replace(blanks, QStringLiteral(" "));
        line = line.trimmed();
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    return lines;
}

}  // namespace

QList<QString> PosInvoiceCompany::displayHeaderLines() const {
    QList<QString> lines = headerTextLines(header);
    // A header made of nothing but tags and blanks counts as no header.
    if (!lines.isEmpty()) {
        return lines;
    }
    const QString trimmedName = name.trimmed();
    const QString trimmedAddress = address.trimmed();
    const QString trimmedVat = vatNumber.trimmed();
    if (!trimmedName.isEmpty()) {
        lines.append(trimmedName);
    }
    if (!trimmedAddress.isEmpty()) {
        lines.append(trimmedAddress);
    }
    if (!trimmedVat.isEmpty()) {
        // The number gets no line of its own when the name or address already contains it.
        const bool shown = std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) {
            return line.contains(trimmedVat, Qt::CaseInsensitive);
        });
        if (!shown) {
            lines.append(QStringLiteral("NIF: ") + trimmedVat);
        }
    }
    return lines;
}
