/*
 * Parses UTF-8 XML into a pugixml tree and reads it through XmlElement, a thin view over one node.
 * XmlDocument::load moves the bytes into m_buffer and parses them there, so elements and the
 * string views taken from them last only as long as the document. parse and parseUtf8 raise an
 * XmlParseError for input they refuse, while tryParseUtf8 returns nothing. Child lookups scan
 * siblings and answer a null element when nothing fits; the collecting reads go through the
 * depth-limited walks and can raise XmlTooDeepError.
 */
#include "foundation/xml_tree.h"

#include <cstring>

namespace {

// Whether the local part of a qualified name, what follows its first colon,
// is `local`. Most children differ from the wanted name within a few bytes and
// have no prefix, so the name is neither measured nor searched up front.
bool hasLocalPart(const char* name, std::string_view local) {
    size_t same = 0;
    while (same < local.size() && name[same] != ':' && name[same] != '\0' &&
           name[same] == local[same]) {
        ++same;
    }
    // A full match counts only if the name ends here too: for local Body, the name Bodyguard also
    // matches four bytes but goes on, and having no colon it fails below.
    if (same == local.size() && name[same] == '\0') {
        return true;
    }
    // What matched so far holds no colon, so the first one, if any, is further on.
    const char* const colon = std::strchr(name + same, ':');
    // For s:Body and local Body the loop stops at the first byte, the colon is found at index 1
    // and the rest compares equal. Everything after the first colon must match.
    return colon != nullptr && std::string_view(colon + 1) == local;
}

std::string_view prefixPart(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view{} : name.substr(0, colon);
}

}  // namespace

QString XmlElement::qualifiedName() const {
    return utf8ToQString(qualifiedNameView());
}

QString XmlElement::localName() const {
    return utf8ToQString(localNameView());
}

QString XmlElement::prefix() const {
    return utf8ToQString(prefixPart(qualifiedNameView()));
}

std::string_view XmlElement::qualifiedNameView() const {
    return m_node ? std::string_view(m_node.name()) : std::string_view{};
}

// The name is compared with its prefix and in exact case. An attribute that is present but empty
// gives an empty string, an absent one gives nullopt.
std::optional<QString> XmlElement::attribute(QStringView qualifiedName) const {
    for (pugi::xml_attribute attr = m_node.first_attribute(); attr; attr = attr.next_attribute()) {
        if (utf8Equals(attr.name(), qualifiedName)) {
            return utf8ToQString(attr.value());
        }
    }
    return std::nullopt;
}

QList<XmlAttribute> XmlElement::attributes() const {
    QList<XmlAttribute> result;
    for (pugi::xml_attribute attr = m_node.first_attribute(); attr; attr = attr.next_attribute()) {
        result.append({utf8ToQString(attr.name()), utf8ToQString(attr.value())});
    }
    return result;
}

XmlElement XmlElement::parent() const {
    pugi::xml_node up = m_node.parent();
    // The parent of the root element is pugixml's document node, which is not an element, so a
    // climb ends there with a null element.
    return up.type() == pugi::node_element ? XmlElement(up) : XmlElement();
}

QList<XmlElement> XmlElement::children() const {
    QList<XmlElement> result;
    for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            result.append(XmlElement(child));
        }
    }
    return result;
}

XmlElement XmlElement::firstChild(std::string_view localName) const {
    for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling()) {
        // Text has an empty name, so the cheaper test goes first.
        if (hasLocalPart(child.name(), localName) && child.type() == pugi::node_element) {
            return XmlElement(child);
        }
    }
    return {};
}

namespace {

// Document order decides, not the order of names: with names code and id, a child Id that stands
// before a child code wins. The template serves both the QStringView list and the QStringList
// overload.
template <typename Names>
XmlElement firstChildAmong(const XmlElement& element, const Names& names) {
    XmlElement found;
    element.forEachChild([&](XmlElement child) {
        // forEachChild cannot be stopped early, so the remaining children are passed over here;
        // without this a later match would replace the first.
        if (found) {
            return;
        }
        const QString local = child.localName();
        for (const auto& name : names) {
            if (local.compare(name, Qt::CaseInsensitive) == 0) {
                found = child;
                return;
            }
        }
    });
    return found;
}

}  // namespace

XmlElement XmlElement::firstChildNamedAnyCase(std::initializer_list<QStringView> names) const {
    return firstChildAmong(*this, names);
}

XmlElement XmlElement::firstChildNamedAnyCase(const QStringList& names) const {
    return firstChildAmong(*this, names);
}

bool XmlElement::hasChildElements() const {
    for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            return true;
        }
    }
    return false;
}

XmlElement XmlElement::firstChildElement() const {
    for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            return XmlElement(child);
        }
    }
    return {};
}

XmlElement XmlElement::nextSiblingElement() const {
    // Text between elements is stepped over, so the result need not be the directly adjacent node.
    for (pugi::xml_node next = m_node.next_sibling(); next; next = next.next_sibling()) {
        if (next.type() == pugi::node_element) {
            return XmlElement(next);
        }
    }
    return {};
}

// Text siblings count as well as elements. The root element answers false, because its parent is
// the document node.
bool XmlElement::isSoleChild() const {
    return m_node.parent().type() == pugi::node_element && !m_node.previous_sibling() &&
           !m_node.next_sibling();
}

std::optional<std::string_view> XmlElement::leafText(std::string& scratch) const {
    const pugi::xml_node first = m_node.first_child();
    // An empty element is a leaf with empty text, which callers can tell from the nullopt given
    // for an element with children.
    if (!first) {
        return std::string_view{};
    }
    const pugi::xml_node_type firstType = first.type();
    if (firstType == pugi::node_element) {
        return std::nullopt;
    }
    // A single node needs no joining, so the view points straight at the document's own text and
    // scratch stays untouched.
    if (!first.next_sibling()) {
        return firstType == pugi::node_pcdata || firstType == pugi::node_cdata
                   ? std::string_view(first.value())
                   : std::string_view{};
    }
    // Several pieces arise when text and CDATA stand side by side: a followed by a CDATA b gives
    // ab. The returned view points into scratch and holds only until the caller changes or
    // destroys it.
    scratch.clear();
    for (pugi::xml_node child = first; child; child = child.next_sibling()) {
        const auto type = child.type();
        // An element may still follow leading text, so each sibling has to be checked, not just
        // the first.
        if (type == pugi::node_element) {
            return std::nullopt;
        }
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            scratch += child.value();
        }
    }
    return std::string_view(scratch);
}

std::optional<std::string_view> XmlElement::innerTextInPlace() const {
    pugi::xml_node node = m_node;
    // Follows a line of only children down one level per round: for an a holding just a b that
    // holds x, round 1 finds b and round 2 finds x. The bound equals the depth walkBelow allows.
    for (int depth = 1; depth <= kMaxDepth; ++depth) {
        const pugi::xml_node first = node.first_child();
        if (!first) {
            return std::string_view{};
        }
        // A second node means the text may be spread over several places, so no single view can
        // cover it.
        if (first.next_sibling()) {
            return std::nullopt;
        }
        const auto type = first.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            return std::string_view(first.value());
        }
        if (type != pugi::node_element) {
            return std::nullopt;
        }
        node = first;
    }
    return std::nullopt;
}

QList<XmlElement> XmlElement::descendants() const {
    QList<XmlElement> result;
    // The lambda returns nothing, so forEachDescendant takes its pugixml walker branch. If the
    // tree is too deep, the exception discards the partly filled list.
    forEachDescendant([&result](XmlElement element) { result.append(element); });
    return result;
}

QString XmlElement::innerText() const {
    if (!m_node) {
        return {};
    }
    // The common leaf case needs no buffer.
    const pugi::xml_node first = m_node.first_child();
    if (!first) {
        return {};
    }
    if (!first.next_sibling()) {
        const auto type = first.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            return utf8ToQString(first.value());
        }
    }
    // Reached for several nodes or a single child element; this path builds a buffer and can raise
    // XmlTooDeepError.
    return utf8ToQString(innerTextUtf8());
}

std::string XmlElement::innerTextUtf8() const {
    std::string text;
    walkBelow([&text](pugi::xml_node node) {
        const auto type = node.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            text += node.value();
        }
        // The answer tells walkBelow whether to go down; only elements have anything below them to
        // read.
        return type == pugi::node_element;
    });
    return text;
}

std::optional<QString> XmlElement::lookupNamespace(QStringView prefix) const {
    const QByteArray attrName =
        prefix.isEmpty() ? QByteArrayLiteral("xmlns") : "xmlns:" + prefix.toUtf8();
    // Climbs from this element outwards, so the nearest declaration wins over one further up. The
    // type test ends the climb at the document node.
    for (pugi::xml_node node = m_node; node && node.type() == pugi::node_element;
         node = node.parent()) {
        // An empty declaration also ends the climb and returns an empty string, which hides an
        // outer default namespace.
        if (pugi::xml_attribute attr = node.attribute(attrName.constData())) {
            return QString::fromUtf8(attr.value());
        }
    }
    // The prefix xml is bound by the XML namespaces standard without being declared, so it is
    // answered only after the climb finds nothing.
    if (prefix == u"xml") {
        return QStringLiteral("http://www.w3.org/XML/1998/namespace");
    }
    return std::nullopt;
}

QString XmlElement::namespaceUri() const {
    return lookupNamespace(prefix()).value_or(QString());
}

void XmlElement::throwTooDeep() {
    throw XmlTooDeepError(
        QStringLiteral("XML demasiado aninhado: mais de %1 níveis.").arg(kMaxDepth));
}

XmlDocument XmlDocument::parse(const QString& text, BlankText blank) {
    return parseUtf8(text.toUtf8(), blank);
}

XmlDocument XmlDocument::parseUtf8(QByteArray bytes, BlankText blank) {
    XmlDocument result;
    const Loaded loaded = result.load(std::move(bytes), blank);
    // Checked before the roots, which load counts only after a successful parse and which would
    // otherwise read as a missing root.
    if (!loaded.parsed) {
        throw XmlParseError(QStringLiteral("XML inválido: %1 (posição %2).")
                                .arg(QString::fromUtf8(loaded.parsed.description()))
                                .arg(qint64(loaded.parsed.offset)));
    }
    // pugixml accepts several elements side by side at the top level, so the single root that XML
    // demands is checked here.
    if (loaded.roots != 1) {
        throw XmlParseError(loaded.roots == 0
                                ? QStringLiteral("XML inválido: sem elemento raiz.")
                                : QStringLiteral("XML inválido: mais de um elemento raiz."));
    }
    return result;
}

std::optional<XmlDocument> XmlDocument::tryParseUtf8(QByteArray bytes, BlankText blank) {
    XmlDocument result;
    // Applies the same two conditions as parseUtf8, joined in ok(), but drops the reason for the
    // refusal.
    if (!result.load(std::move(bytes), blank).ok()) {
        return std::nullopt;
    }
    return result;
}

XmlDocument::Loaded XmlDocument::load(QByteArray bytes, BlankText blank) {
    // The in-place parse writes decoded text over its input. Calling data() on this non-const
    // QByteArray detaches it first, so a copy the caller still shares is not altered.
    m_buffer = std::move(bytes);
    m_document = std::make_unique<pugi::xml_document>();
    // White space between tags is not kept as text: replies are read by element.
    // Keeping an element's whole white-space text costs a node only where there is one.
    const unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                             pugi::parse_wconv_attribute |
                             (blank == BlankText::KeepInLeaves ? pugi::parse_ws_pcdata_single : 0U);
    // The buffer is ours and outlives the tree, so the parser works on it in place.
    Loaded loaded{m_document->load_buffer_inplace(m_buffer.data(), size_t(m_buffer.size()), options,
                                                  pugi::encoding_utf8)};
    if (loaded.parsed) {
        for (pugi::xml_node top = m_document->first_child(); top; top = top.next_sibling()) {
            if (top.type() == pugi::node_element) {
                ++loaded.roots;
            }
        }
    }
    return loaded;
}

XmlElement XmlDocument::root() const {
    return XmlElement(m_document->document_element());
}

QList<XmlElement> XmlDocument::descendants() const {
    // Starts with the root itself, unlike XmlElement::descendants, which lists only what lies
    // below its element.
    QList<XmlElement> result{root()};
    result.append(root().descendants());
    return result;
}
