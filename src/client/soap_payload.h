#pragma once

#include "foundation/xml_tree.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the reply readers share for finding the XML documents that a reply
// carries as text, and for unwrapping them. Texts are UTF-8, as the XML layer
// holds them, so a nested document is parsed without a round trip through
// QString.
class SoapPayload {
  public:
    static std::string_view view(const QByteArray& bytes) {
        return {bytes.constData(), size_t(bytes.size())};
    }

    // White space removed at both ends, with the same notion of white space as
    // QString::trimmed, so that checks here agree with the trimmed values.
    static std::string_view trimmed(std::string_view text) {
        // Most texts start and end with a visible ASCII character.
        const auto visible = [](char c) { return c > 0x20 && c < 0x7F; };
        return !text.empty() && visible(text.front()) && visible(text.back()) ? text
                                                                              : trimmedAtEnds(text);
    }
    static std::string_view trimmedStart(std::string_view text);

    // Trimmed text that opens a document, as markup or escaped once.
    static bool startsLikeDocument(std::string_view trimmedText);
    // A text that, after leading white space, is an escaped document.
    static bool isEscaped(std::string_view text);
    // The decoded form of an escaped document: the inner text of a wrapper
    // element around it. Raises the XML parser's error.
    static QByteArray unescape(std::string_view text);

    // Elements whose texts are consecutive pieces of one further document.
    static bool isFragmentName(std::string_view localName);

    // The text of an element without child elements, its text and CDATA
    // joined; none for an element with child elements. Points into the
    // document, or into scratch when the text comes in pieces. Telling leaves
    // apart and reading their text take one look at the children.
    static std::optional<std::string_view> textIfLeaf(XmlElement element, std::string& scratch);
    // Whether a text (or a trimmed part of one) that textIfLeaf gave lies in
    // scratch, and so lasts only until the next leaf is read.
    static bool isInScratch(std::string_view text, const std::string& scratch) {
        const std::less<const char*> before;
        return !before(text.data(), scratch.data()) &&
               before(text.data(), scratch.data() + scratch.size());
    }

    // The inner text where the document holds it in one piece: the text of
    // the leaf at the end of a line of only children. None when it comes in
    // pieces, or lies deeper than a walk may go (innerTextUtf8 tells then).
    static std::optional<std::string_view> innerTextInPlace(XmlElement element);

    // Whether the inner text, trimmed, starts with the character: looks only
    // as far as the first text, so most elements cost nothing.
    static bool innerTextStartsWith(XmlElement element, char first);

    // The root element and then every element below it, in document order.
    template <typename Visitor>
    static void forEachElement(const XmlDocument& document, Visitor&& visit) {
        const XmlElement root = document.root();
        if constexpr (std::is_same_v<decltype(visit(root)), WalkStep>) {
            if (visit(root) == WalkStep::SkipChildren) {
                return;
            }
        } else {
            visit(root);
        }
        root.forEachDescendant(visit);
    }

  private:
    static std::string_view trimmedAtEnds(std::string_view text);
};

// The texts of one document that may carry further documents, gathered as a
// walk passes its elements: the XML_ pieces, joined, and the leaves whose
// trimmed text opens a document, in document order.
class CarriedTexts {
  public:
    // Takes the element's text when it is a leaf.
    void look(XmlElement element, std::string_view localName);
    // The joined pieces (when they hold more than white space), then the
    // other texts.
    std::vector<QByteArray> take();

  private:
    std::string m_pieces;
    std::vector<QByteArray> m_documents;
    std::string m_scratch;
};
