#include "client/pos_error.h"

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
    if (!text.contains(u"sess", Qt::CaseInsensitive)) {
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
