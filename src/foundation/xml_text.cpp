/*
 * Escapes text for XML and strips the blanks between tags, in single passes that append to a new
 * string. The two escapes differ: the pretty one replaces its five characters wherever they stand,
 * while the compact one leaves quotes alone and replaces a closing angle bracket only where it
 * would end a CDATA section.
 */
#include "foundation/xml_text.h"

namespace {

// The gaps in the ranges let tab, line feed, carriage return and U+0085 through as they are; DEL
// (0x7F) counts as a control.
bool isCompactControl(char16_t c) {
    return (c >= 0x01 && c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) ||
           (c >= 0x7F && c <= 0x84) || (c >= 0x86 && c <= 0x9F);
}

// The white space of a regular-expression "\s": what the server's side of the
// format has always treated as blank between tags.
bool isPatternSpace(char16_t c) {
    switch (c) {
        case u'\t':
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case u' ':
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

QString xmlPrettyEscape(const QString& value) {
    QString out;
    out.reserve(value.size() + value.size() / 8);
    for (QChar ch : value) {
        switch (ch.unicode()) {
            case u'&':
                out += u"&amp;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            case u'"':
                out += u"&quot;";
                break;
            case u'\'':
                out += u"&apos;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

QString xmlCompactEscape(const QString& value) {
    QString out;
    out.reserve(value.size() + value.size() / 8);
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = value.at(i).unicode();
        if (c == u'&') {
            out += u"&amp;";
        } else if (c == u'<') {
            out += u"&lt;";
        } else if (c == u'>' && i >= 2 && value.at(i - 1) == u']' && value.at(i - 2) == u']') {
            // The look back is at the input, not at what was written, and needs two earlier
            // characters; a bracket without them is copied as it is.
            out += u"&gt;";
        } else if (isCompactControl(c)) {
            out +=
                QStringLiteral("&#x") + QString::number(uint(c), 16).toUpper() + QLatin1Char(';');
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString compactXml(const QString& envelope) {
    const QString text = envelope.trimmed();
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = text.at(i);
        out += ch;
        ++i;
        if (ch != u'>') {
            continue;
        }
        qsizetype j = i;
        while (j < n && isPatternSpace(text.at(j).unicode())) {
            ++j;
        }
        // The blanks are dropped only when another tag follows them, by moving i past the run.
        // Before text, i stays put and the next rounds copy the blanks, so leading spaces of a
        // value survive.
        if (j > i && j < n && text.at(j) == u'<') {
            i = j;
        }
    }
    return out;
}
