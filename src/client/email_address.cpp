#include "client/email_address.h"

namespace {

constexpr qsizetype kMaxAddress = 254;
constexpr qsizetype kMaxLabel = 63;

bool isAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

bool isLocalChar(QChar c) {
    static constexpr QStringView kSigns = u".!#$%&'*+/=?^_`{|}~-";
    return isAsciiAlnum(c) || (c.unicode() < 0x80 && kSigns.contains(c));
}

// The end of the label that starts at `from`: the longest run of letters,
// digits and "-" of at most 63 characters that starts and ends with a
// letter or digit; `from` itself when there is none.
qsizetype labelEnd(QStringView text, qsizetype from) {
    if (from >= text.size() || !isAsciiAlnum(text[from])) {
        return from;
    }
    qsizetype end = from;
    while (end < text.size() && end - from < kMaxLabel &&
           (isAsciiAlnum(text[end]) || text[end] == u'-')) {
        ++end;
    }
    while (text[end - 1] == u'-') {
        --end;
    }
    return end;
}

// The end of the domain that starts at `from`, taking as many labels as
// follow; none unless there are at least two.
qsizetype domainEnd(QStringView text, qsizetype from) {
    qsizetype end = labelEnd(text, from);
    if (end == from) {
        return -1;
    }
    int labels = 1;
    while (end + 1 < text.size() && text[end] == u'.') {
        const qsizetype next = labelEnd(text, end + 1);
        if (next == end + 1) {
            break;
        }
        end = next;
        ++labels;
    }
    return labels >= 2 ? end : -1;
}

}  // namespace

bool isValidEmailAddress(const QString& text) {
    const QString address = text.trimmed();
    if (address.isEmpty() || address.size() > kMaxAddress) {
        return false;
    }
    qsizetype at = 0;
    while (at < address.size() && isLocalChar(address[at])) {
        ++at;
    }
    if (at == 0 || at >= address.size() || address[at] != u'@') {
        return false;
    }
    return domainEnd(address, at + 1) == address.size();
}

QStringList findEmailAddresses(QStringView text) {
    QStringList found;
    qsizetype at = 0;
    while (at < text.size()) {
        if (!isLocalChar(text[at])) {
            ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < text.size() && isLocalChar(text[at])) {
            ++at;
        }
        if (at >= text.size() || text[at] != u'@') {
            continue;
        }
        const qsizetype end = domainEnd(text, at + 1);
        if (end < 0) {
            continue;
        }
        const QString address = text.sliced(start, end - start).toString();
        if (isValidEmailAddress(address)) {
            found.append(address);
        }
        at = end;
    }
    return found;
}
