#include "client/pos_error.h"

#include <algorithm>
#include <array>

namespace {

char16_t foldVowel(char16_t c) {
    switch (c) {
        case u'ã':
        case u'á':
        case u'à':
        case u'â':
        case u'ä':
            return u'a';
        case u'é':
        case u'è':
        case u'ê':
        case u'ë':
            return u'e';
        case u'í':
        case u'ì':
        case u'î':
        case u'ï':
            return u'i';
        case u'ó':
        case u'ò':
        case u'ô':
        case u'õ':
        case u'ö':
            return u'o';
        case u'ú':
        case u'ù':
        case u'û':
        case u'ü':
            return u'u';
        default:
            return c;
    }
}

// The letters of "sess" as a case-insensitive search matches them: with
// their capitals, and the long s that folds to s.
bool isS(char16_t c) {
    return (c | 0x20) == u's' || c == u'\u017F';
}
bool isE(char16_t c) {
    return (c | 0x20) == u'e';
}

// Whether the units hold "sess", its letters told by isS and isE, at a
// fraction of the cost of a case-insensitive search: every reply passes here.
// An occurrence covers four units in a row, so one of them sits at a
// multiple of four; only there can one start to be looked for.
template <typename Unit, typename IsS, typename IsE>
bool holdsSess(const Unit* at, qsizetype size, IsS isS, IsE isE) {
    for (qsizetype i = 0; i < size; i += 4) {
        if (!isS(at[i]) && !isE(at[i])) {
            continue;
        }
        for (qsizetype start = std::max<qsizetype>(0, i - 3); start <= i && start + 4 <= size;
             ++start) {
            if (isS(at[start]) && isE(at[start + 1]) && isS(at[start + 2]) && isS(at[start + 3])) {
                return true;
            }
        }
    }
    return false;
}

// As contains(u"sess", Qt::CaseInsensitive) tells.
bool holdsSess(QStringView text) {
    return holdsSess(text.utf16(), text.size(), isS, isE);
}

const std::array<QLatin1StringView, 6> kExpiryPhrases = {
    QLatin1StringView("pos_session_expired"), QLatin1StringView("session expired"),
    QLatin1StringView("sessao expirada"),     QLatin1StringView("sessao terminada"),
    QLatin1StringView("sessao invalida"),     QLatin1StringView("session invalid"),
};

}  // namespace

QString PosError::_normalize(const QString& text) {
    QString folded = text.toLower();
    char16_t* c = reinterpret_cast<char16_t*>(folded.data());
    char16_t* const end = c + folded.size();
    for (; c != end; ++c) {
        if (*c >= 0xE0) {
            *c = foldVowel(*c);
        }
    }
    return folded;
}

bool PosError::responseHasExpiredSession(const QString& text) {
    // Every phrase holds "sess", which lower-casing and folding can only come
    // from as written: most replies, large catalogues among them, end here
    // without a lower-cased copy.
    if (!holdsSess(text)) {
        return false;
    }
    const QString folded = _normalize(text);
    for (const QLatin1StringView phrase : kExpiryPhrases) {
        if (folded.contains(phrase)) {
            return true;
        }
    }
    return false;
}

bool PosError::responseHasExpiredSessionUtf8(QByteArrayView utf8) {
    // Lower-casing makes an "s" of "s" and "S" only, and those are single
    // bytes in UTF-8: only a reply whose bytes hold "sess" in some case is decoded.
    const auto isAsciiS = [](unsigned char c) { return (c | 0x20) == 's'; };
    const auto isAsciiE = [](unsigned char c) { return (c | 0x20) == 'e'; };
    return holdsSess(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), isAsciiS,
                     isAsciiE) &&
           responseHasExpiredSession(QString::fromUtf8(utf8));
}
