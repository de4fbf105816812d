#include "client/emails_from_xml_response.h"

#include "client/email_address.h"
#include "client/soap_payload.h"
#include "foundation/xml_tree.h"

#include <QSet>

#include <array>
#include <string>
#include <unordered_set>

namespace {

// Escaped XML is followed this many levels below the reply.
constexpr int kDeepestLevel = 3;

// Whether the local name (after any prefix) holds "mail" in any case. Reads
// the name once, without measuring it first.
bool nameHoldsMail(const char* name) {
    int matched = 0;
    for (const char* c = name; *c; ++c) {
        if (*c == ':') {
            matched = 0;
            continue;
        }
        const char lower = char(*c | 0x20);
        matched = lower == "mail"[matched] ? matched + 1 : (lower == 'm' ? 1 : 0);
        if (matched == 4) {
            for (const char* rest = c + 1; *rest; ++rest) {
                if (*rest == ':') {
                    return nameHoldsMail(rest + 1);
                }
            }
            return true;
        }
    }
    return false;
}

// Visits every text and CDATA node below `top` in document order, until the
// visitor answers false.
template <typename Visitor>
void forEachText(pugi::xml_node top, Visitor&& visit) {
    pugi::xml_node current = top.first_child();
    while (current) {
        const auto type = current.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            if (!visit(current)) {
                return;
            }
        } else if (pugi::xml_node child = current.first_child()) {
            current = child;
            continue;
        }
        pugi::xml_node next = current.next_sibling();
        while (!next) {
            current = current.parent();
            if (current == top) {
                return;
            }
            next = current.next_sibling();
        }
        current = next;
    }
}

// The texts below the node joined, with the separator between pieces when one is given.
std::string joinedText(pugi::xml_node top, char separator) {
    std::string text;
    forEachText(top, [&](pugi::xml_node node) {
        if (separator && !text.empty()) {
            text += separator;
        }
        text += node.value();
        return true;
    });
    return text;
}

// Whether the first text below the node that is not all white space starts
// with "<". Reads no further than that character, however long the text.
bool textOpensMarkup(pugi::xml_node top) {
    bool opens = false;
    forEachText(top, [&](pugi::xml_node node) {
        for (const char* c = node.value(); *c; ++c) {
            if (!QChar::isSpace(uchar(*c))) {
                opens = *c == '<';
                return false;
            }
        }
        return true;
    });
    return opens;
}

// The one text node below the node, or a null node when there are none or several.
pugi::xml_node soleText(pugi::xml_node top) {
    pugi::xml_node sole;
    bool several = false;
    forEachText(top, [&](pugi::xml_node node) {
        several = bool(sole);
        sole = node;
        return !several;
    });
    return several ? pugi::xml_node() : sole;
}

class AddressWalk {
  public:
    // Every element of the document in document order: its addresses when
    // its name holds "mail", then the document its text carries.
    void walk(const XmlDocument& document, int level) {
        const pugi::xml_node top = document.root().node();
        visit(top, level);
        int depth = 1;
        pugi::xml_node current = top.first_child();
        while (current) {
            if (current.type() == pugi::node_element) {
                visit(current, level);
                if (pugi::xml_node child = current.first_child()) {
                    if (++depth > XmlElement::kMaxDepth) {
                        XmlElement::throwTooDeep();
                    }
                    current = child;
                    continue;
                }
            }
            pugi::xml_node next = current.next_sibling();
            while (!next) {
                current = current.parent();
                --depth;
                if (current == top) {
                    break;
                }
                next = current.next_sibling();
            }
            current = next;
        }
        if (level < kDeepestLevel) {
            m_walkedNodes[size_t(level + 1)].clear();
        }
    }

    QStringList& found() { return m_found; }

  private:
    void visit(pugi::xml_node element, int level) {
        // The pieces are joined with a blank: elements that each hold one
        // address must not run together into a wrong one.
        if (nameHoldsMail(element.name())) {
            const std::string text = joinedText(element, ' ');
            m_found += findEmailAddresses(QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
        if (level < kDeepestLevel && textOpensMarkup(element)) {
            followNested(element, level + 1);
        }
    }

    // Elements that share one carried text as their only content carry the
    // same document: it is walked once per level. A text in one node is known
    // by that node while its document lives, so the common case of a result
    // wrapped in several elements is neither copied nor hashed.
    void followNested(pugi::xml_node element, int level) {
        std::string joined;
        std::string_view text;
        if (const pugi::xml_node sole = soleText(element)) {
            if (!m_walkedNodes[size_t(level)].insert(sole.internal_object()).second) {
                return;
            }
            text = SoapPayload::trimmed(sole.value());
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
        std::optional<XmlDocument> nested;
        try {
            nested.emplace(XmlDocument::parseUtf8(QByteArray(text.data(), qsizetype(text.size()))));
        } catch (const XmlParseError&) {
            return;
        }
        walk(*nested, level);
    }

    QStringList m_found;
    // Per level: the carrier's text nodes already followed, and joined texts.
    std::array<std::unordered_set<const void*>, kDeepestLevel + 1> m_walkedNodes;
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
