#pragma once

#include "foundation/pos_exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <pugixml.hpp>

// A reply that is not well-formed XML, or that nests deeper than the reader allows.
class XmlParseError : public FormatException {
  public:
    using FormatException::FormatException;
};

// A document that parsed but nests deeper than a walk may go: it cannot be
// read to its end, so whatever lies past the limit (a fault, rows) is unknown.
class XmlTooDeepError : public XmlParseError {
  public:
    using XmlParseError::XmlParseError;
};

// What a visitor of a walk may answer: go on below this element, or skip it.
enum class WalkStep { Descend, SkipChildren };

struct XmlAttribute {
    QString name;
    QString value;
};

// A read-only view of one element of an XmlDocument. Cheap to copy; valid while
// its document lives. Every walk is iterative, so depth never costs stack, and
// a walk that goes deeper than kMaxDepth below its start raises XmlTooDeepError.
class XmlElement {
  public:
    static constexpr int kMaxDepth = 256;

    XmlElement() = default;

    bool isNull() const { return !m_node; }
    explicit operator bool() const { return bool(m_node); }

    QString qualifiedName() const;
    QString localName() const;
    QString prefix() const;
    // The local name as UTF-8 bytes, for fast comparisons in readers: the
    // part after the first colon.
    std::string_view localNameView() const {
        const std::string_view name(m_node.name());
        const size_t colon = name.find(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }
    std::string_view qualifiedNameView() const;

    std::optional<QString> attribute(QStringView qualifiedName) const;
    QList<XmlAttribute> attributes() const;

    XmlElement parent() const;
    QList<XmlElement> children() const;
    // First child element whose local name matches, or a null element.
    XmlElement firstChild(std::string_view localName) const;
    // The first child element, in document order, whose local name is one of
    // the names in any case; a null element when none. Servers differ in the
    // name and the case of a field, and the element that comes first wins.
    XmlElement firstChildNamedAnyCase(std::initializer_list<QStringView> names) const;
    XmlElement firstChildNamedAnyCase(const QStringList& names) const;
    // Every element below this one, in document order.
    QList<XmlElement> descendants() const;
    template <typename Visitor>
    void forEachChild(Visitor&& visit) const {
        for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element) {
                visit(XmlElement(child));
            }
        }
    }
    bool hasChildElements() const;
    // Whether anything at all, text or element, lies inside.
    bool hasChildNodes() const { return bool(m_node.first_child()); }
    // The first child element, and the element after this one among its
    // parent's children; a null element when there is none.
    XmlElement firstChildElement() const;
    XmlElement nextSiblingElement() const;
    // Whether this is the one node inside its parent element.
    bool isSoleChild() const;

    friend bool operator==(const XmlElement& a, const XmlElement& b) {
        return a.m_node == b.m_node;
    }

    // Text and CDATA at any depth below, concatenated, entities decoded.
    QString innerText() const;
    // The same as UTF-8, as the document holds it.
    std::string innerTextUtf8() const;
    // Visits the pieces of text and CDATA below, at any depth, in document
    // order, each as NUL-terminated UTF-8 that lasts as long as the document
    // (a visitor that only looks at its start need not measure a long text);
    // a visitor that answers false ends the visit. A piece is known by where
    // it lies.
    template <typename Visitor>
    void forEachTextPiece(Visitor&& visit) const;
    // The text of an element without child elements, its pieces joined;
    // none for an element with child elements. Points into the document, or
    // into scratch when the text comes in pieces. Telling leaves apart and
    // reading their text take one look at the children.
    std::optional<std::string_view> leafText(std::string& scratch) const;
    // The inner text where the document holds it in one piece: the text of
    // the leaf at the end of a line of only children. None when it comes in
    // pieces, or lies deeper than a walk may go (innerTextUtf8 tells then).
    std::optional<std::string_view> innerTextInPlace() const;

    // The namespace a prefix is bound to here ("" for the default namespace),
    // resolved from the xmlns attributes of this element and its ancestors.
    std::optional<QString> lookupNamespace(QStringView prefix) const;
    // The namespace of this element's own name, or empty when unbound.
    QString namespaceUri() const;

    [[noreturn]] static void throwTooDeep();

    // Visits every element below this one in document order. A visitor that
    // returns WalkStep can skip the inside of an element it has dealt with;
    // for one that cannot, pugixml steps through its own tree, which costs a
    // few calls per node less.
    template <typename Visitor>
    void forEachDescendant(Visitor&& visit) const;

  private:
    friend class XmlDocument;
    explicit XmlElement(pugi::xml_node node) : m_node(node) {}

    // Visits every node below this element in document order, text as well
    // as elements; `visit` answers whether to go below the node it was given.
    template <typename NodeVisitor>
    void walkBelow(NodeVisitor&& visit) const;

    pugi::xml_node m_node;
};

// A parsed XML text. Parsing refuses malformed input with an XmlParseError; a
// DOCTYPE is skipped and no entity other than the five predefined ones and
// character references is expanded, so no file is read and nothing grows.
// The parser itself is not recursive, so depth is checked by the walks.
class XmlDocument {
  public:
    // White space between tags is never text. The white space that is all an
    // element holds is dropped too, unless kept for a reader that joins the
    // texts of elements as they stand.
    enum class BlankText { Drop, KeepInLeaves };

    static XmlDocument parse(const QString& text, BlankText blank = BlankText::Drop);
    static XmlDocument parseUtf8(QByteArray bytes, BlankText blank = BlankText::Drop);
    // Nothing for a text that parseUtf8 would refuse, without raising: for
    // readers that try texts which may or may not be documents.
    static std::optional<XmlDocument> tryParseUtf8(QByteArray bytes,
                                                   BlankText blank = BlankText::Drop);

    XmlElement root() const;
    QList<XmlElement> descendants() const;

    template <typename Visitor>
    void forEachElement(Visitor&& visit) const {
        root().forEachDescendant(visit);
    }

  private:
    struct Loaded {
        pugi::xml_parse_result parsed;
        int roots = 0;
        bool ok() const { return parsed && roots == 1; }
    };

    XmlDocument() = default;
    Loaded load(QByteArray bytes, BlankText blank);

    QByteArray m_buffer;
    std::unique_ptr<pugi::xml_document> m_document;
};

template <typename NodeVisitor>
void XmlElement::walkBelow(NodeVisitor&& visit) const {
    if (!m_node) {
        return;
    }
    // The depth tells when a climb is back at this element, so no node is
    // compared with it, and each node's sibling is looked up once.
    int depth = 1;
    pugi::xml_node current = m_node.first_child();
    while (current) {
        if (visit(current)) {
            if (pugi::xml_node child = current.first_child()) {
                if (++depth > kMaxDepth) {
                    throwTooDeep();
                }
                current = child;
                continue;
            }
        }
        pugi::xml_node next = current.next_sibling();
        while (!next && depth > 1) {
            current = current.parent();
            --depth;
            next = current.next_sibling();
        }
        current = next;
    }
}

// Iterative, and with no depth limit: it only reads the text, and stops at
// the first piece the visitor refuses.
template <typename Visitor>
void XmlElement::forEachTextPiece(Visitor&& visit) const {
    if (!m_node) {
        return;
    }
    pugi::xml_node current = m_node.first_child();
    while (current) {
        const pugi::xml_node_type type = current.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            if (!visit(static_cast<const char*>(current.value()))) {
                return;
            }
        } else if (pugi::xml_node child = current.first_child()) {
            current = child;
            continue;
        }
        pugi::xml_node next = current.next_sibling();
        while (!next) {
            current = current.parent();
            if (current == m_node) {
                return;
            }
            next = current.next_sibling();
        }
        current = next;
    }
}

template <typename Visitor>
void XmlElement::forEachDescendant(Visitor&& visit) const {
    if constexpr (std::is_same_v<decltype(visit(XmlElement(m_node))), WalkStep>) {
        walkBelow([&visit](pugi::xml_node node) {
            return node.type() == pugi::node_element &&
                   visit(XmlElement(node)) == WalkStep::Descend;
        });
    } else {
        class Walker : public pugi::xml_tree_walker {
          public:
            explicit Walker(Visitor& visit) : m_visit(visit) {}
            bool for_each(pugi::xml_node& node) override {
                // depth() counts from 0 for this element's children, so the
                // limit falls where walkBelow's does.
                if (depth() >= kMaxDepth) {
                    tooDeep = true;
                    return false;
                }
                if (node.type() == pugi::node_element) {
                    m_visit(XmlElement(node));
                }
                return true;
            }
            bool tooDeep = false;

          private:
            Visitor& m_visit;
        };
        if (!m_node) {
            return;
        }
        Walker walker(visit);
        pugi::xml_node top = m_node;
        top.traverse(walker);
        if (walker.tooDeep) {
            throwTooDeep();
        }
    }
}

// QString::fromUtf8 drops the byte-order marks a text starts with; a value
// that starts with one is kept as the server sent it.
inline QString utf8ToQString(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (!text.starts_with(kByteOrderMark)) [[likely]] {
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    QString kept;
    while (text.starts_with(kByteOrderMark)) {
        kept += QChar(0xFEFF);
        text.remove_prefix(kByteOrderMark.size());
    }
    return kept + QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Whether UTF-8 bytes spell the text; decodes only past the first non-ASCII
// byte, so comparing names costs no conversion.
inline bool utf8Equals(std::string_view utf8, QStringView text) {
    const qsizetype length = text.size();
    if (qsizetype(utf8.size()) < length) {
        return false;
    }
    const char16_t* const units = text.utf16();
    for (qsizetype i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[size_t(i)]);
        if (byte >= 0x80) {
            return utf8ToQString(utf8) == text;
        }
        if (units[i] != byte) {
            return false;
        }
    }
    return qsizetype(utf8.size()) == length;
}
