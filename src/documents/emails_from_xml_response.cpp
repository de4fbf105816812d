#include "documents/emails_from_xml_response.h"

#include "client/soap_payload.h"
#include "documents/email_address.h"
#include "foundation/xml_tree.h"

#include <QSet>

#include <array>
#include <string>
#include <unordered_set>

namespace {

// Escaped XML is followed this many levels below the reply.
constexpr int kDeepestLevel = 3;

bool nameHoldsMail(std::string_view name) {
    for (size_t at = 0; at + 4 <= name.size(); ++at) {
        if ((name[at] | 0x20) == 'm' && (name[at + 1] | 0x20) == 'a' &&
            (name[at + 2] | 0x20) == 'i' && (name[at + 3] | 0x20) == 'l') {
            return true;
        }
    }
    return false;
}

// Every text and CDATA piece below the node, in document order, each after
// the separator when one is given and something came before.
std::string joinedText(pugi::xml_node top, char separator) {
    std::string text;
    pugi::xml_node current = top.first_child();
    while (current) {
        const auto type = current.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            if (separator && !text.empty()) {
                text += separator;
            }
            text += current.value();
        }
        if (pugi::xml_node child = current.first_child()) {
            current = child;
            continue;
        }
        while (current != top && !current.next_sibling()) {
            current = current.parent();
        }
        if (current == top) {
            break;
        }
        current = current.next_sibling();
    }
    return text;
}

class AddressWalk {
  public:
    void walk(const XmlDocument& document, int level) {
        SoapPayload::forEachElement(document, [&](XmlElement element) {
            // The pieces are joined with a blank: elements that each hold one
            // address must not run together into a wrong one.
            if (nameHoldsMail(element.localNameView())) {
                const std::string text = joinedText(element.node(), ' ');
                m_found +=
                    findEmailAddresses(QString::fromUtf8(text.data(), qsizetype(text.size())));
            }
            if (level < kDeepestLevel && SoapPayload::innerTextStartsWith(element, '<')) {
                followNested(element, level + 1);
            }
        });
    }

    QStringList& found() { return m_found; }

  private:
    // Elements that share one carried text as their only content carry the
    // same document: it is walked once per level.
    void followNested(XmlElement element, int level) {
        const std::string joined = joinedText(element.node(), '\0');
        const std::string_view text = SoapPayload::trimmed(joined);
        if (text.find('>') == std::string_view::npos) {
            return;
        }
        const auto [walked, isNew] = m_walked[size_t(level)].emplace(text);
        if (!isNew) {
            return;
        }
        std::optional<XmlDocument> nested;
        try {
            nested.emplace(
                XmlDocument::parseUtf8(QByteArray(walked->data(), qsizetype(walked->size()))));
        } catch (const XmlParseError&) {
            return;
        }
        walk(*nested, level);
    }

    QStringList m_found;
    std::array<std::unordered_set<std::string>, kDeepestLevel + 1> m_walked;
};

QStringList withoutRepeats(const QStringList& addresses) {
    QStringList unique;
    QSet<QString> seen;
    for (const QString& address : addresses) {
        if (!seen.contains(address.toLower())) {
            seen.insert(address.toLower());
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
