#include "client/emails_from_xml_response.h"

#include "client/email_address.h"
#include "client/soap_payload.h"
#include "foundation/xml_tree.h"

#include <QSet>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

// Escaped XML is followed this many levels below the reply.
constexpr int kDeepestLevel = 3;

// Whether the local name (after the last colon) holds "mail" in any case.
bool nameHoldsMail(std::string_view name) {
    if (const size_t colon = name.rfind(':'); colon != std::string_view::npos) {
        name.remove_prefix(colon + 1);
    }
    int matched = 0;
    for (const char c : name) {
        const char lower = char(c | 0x20);
        matched = lower == "mail"[matched] ? matched + 1 : (lower == 'm' ? 1 : 0);
        if (matched == 4) {
            return true;
        }
    }
    return false;
}

// The texts below the element joined, with the separator between pieces when one is given.
std::string joinedText(XmlElement element, char separator) {
    std::string text;
    element.forEachTextPiece([&](std::string_view piece) {
        if (separator && !text.empty()) {
            text += separator;
        }
        text += piece;
        return true;
    });
    return text;
}

// Whether the first text below the element that is not all white space
// starts with "<". Reads no further than that character, however long the text.
bool textOpensMarkup(XmlElement element) {
    bool opens = false;
    element.forEachTextPiece([&](const char* piece) {
        for (const char* c = piece; *c; ++c) {
            if (!QChar::isSpace(uchar(*c))) {
                opens = *c == '<';
                return false;
            }
        }
        return true;
    });
    return opens;
}

// The one piece of text below the element; none when there are none or several.
std::optional<std::string_view> soleText(XmlElement element) {
    std::optional<std::string_view> sole;
    bool several = false;
    element.forEachTextPiece([&](std::string_view piece) {
        several = sole.has_value();
        sole = piece;
        return !several;
    });
    return several ? std::nullopt : sole;
}

class AddressWalk {
  public:
    // Every element of the document in document order: its addresses when
    // its name holds "mail", then the document its text carries.
    void walk(const XmlDocument& document, int level) {
        SoapPayload::forEachElement(document, [&](XmlElement element) { visit(element, level); });
        if (level < kDeepestLevel) {
            m_walkedPieces[size_t(level + 1)].clear();
        }
    }

    QStringList& found() { return m_found; }

  private:
    void visit(XmlElement element, int level) {
        // The pieces are joined with a blank: elements that each hold one
        // address must not run together into a wrong one.
        if (nameHoldsMail(element.qualifiedNameView())) {
            const std::string text = joinedText(element, ' ');
            m_found += findEmailAddresses(QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
        if (level < kDeepestLevel && textOpensMarkup(element)) {
            followNested(element, level + 1);
        }
    }

    // Elements that share one carried text as their only content carry the
    // same document: it is walked once per level. A piece of text is known
    // by where the document holds it, so the common case of a result wrapped
    // in several elements is neither copied nor hashed.
    void followNested(XmlElement element, int level) {
        std::string joined;
        std::string_view text;
        if (const std::optional<std::string_view> sole = soleText(element)) {
            if (!m_walkedPieces[size_t(level)].insert(sole->data()).second) {
                return;
            }
            text = SoapPayload::trimmed(*sole);
        } else {
            joined = joinedText(element, '\0');
            text = SoapPayload::trimmed(joined);
            if (text.find('>') != std::string_view::npos &&
                !m_walkedTexts[size_t(level)].emplace(text).second) {
                return;
            }
        }
        if (text.find('>') == std::string_view::npos) {
            return;
        }
        std::optional<XmlDocument> nested =
            XmlDocument::tryParseUtf8(QByteArray(text.data(), qsizetype(text.size())));
        if (nested) {
            walk(*nested, level);
        }
    }

    QStringList m_found;
    // Per level: the carriers' pieces of text already followed, and joined texts.
    std::array<std::unordered_set<const char*>, kDeepestLevel + 1> m_walkedPieces;
    std::array<std::unordered_set<std::string>, kDeepestLevel + 1> m_walkedTexts;
};

QStringList withoutRepeats(const QStringList& addresses) {
    QStringList unique;
    unique.reserve(addresses.size());
    QSet<QString> seen;
    seen.reserve(addresses.size());
    for (const QString& address : addresses) {
        const qsizetype before = seen.size();
        seen.insert(address.toLower());
        if (seen.size() > before) {
            unique.append(address);
        }
    }
    return unique;
}

}  // namespace

QStringList emailsFromXmlResponse(const QString& reply) {
    AddressWalk walk;
    try {
        const XmlDocument document = XmlDocument::parse(reply);
        walk.walk(document, 0);
    } catch (const XmlParseError&) {
        walk.found() += findEmailAddresses(reply);
    }
    return withoutRepeats(walk.found());
}
