#pragma once

#include "client/pos_row_table.h"
#include "client/soap_payload.h"
#include "foundation/xml_tree.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a level of NestedRowReader gathers besides its rows while its document
// is walked: whether it is a fault, the XML_ pieces of a further document,
// and the documents its leaves carry whole, each with the number of rows that
// come before it. The levels of the row readers derive from it and decide
// only which elements are rows.
class CarriedDocuments {
  public:
    bool fault = false;
    std::string fragments;
    std::vector<std::pair<qsizetype, QByteArray>> payloads;

  protected:
    // A leaf child of the element being visited.
    struct Leaf {
        std::string_view name;
        std::string_view text;
        std::string_view trimmed;
    };

    explicit CarriedDocuments(PosRowTable& rows) : m_rows(rows) {}

    // The element's own text when it is a leaf, taken as a carrier.
    std::optional<std::string_view> takeIfLeaf(std::string_view name, XmlElement element,
                                               bool mayCarry) {
        fault = fault || name == "Fault";
        std::optional<std::string_view> text = SoapPayload::textIfLeaf(element, m_scratch);
        if (text) {
            take({name, *text, SoapPayload::trimmed(*text)}, mayCarry);
        }
        return text;
    }
    // A leaf child as the table keeps it, or none for a child with children.
    std::optional<Leaf> leafOf(XmlElement child) {
        const std::optional<std::string_view> text = m_rows.leafText(child, m_scratch);
        if (!text) {
            return std::nullopt;
        }
        return Leaf{child.localNameView(), *text, SoapPayload::trimmed(*text)};
    }
    // An XML_ piece, or a document carried whole where the name may carry one.
    void take(const Leaf& leaf, bool mayCarry) {
        if (SoapPayload::isFragmentName(leaf.name)) {
            fragments += leaf.text;
        } else if (mayCarry && SoapPayload::startsLikeDocument(leaf.trimmed)) {
            payloads.emplace_back(m_rows.rowCount(),
                                  QByteArray(leaf.trimmed.data(), qsizetype(leaf.trimmed.size())));
        }
    }
    // The leaf children of an element without others, which the walk then
    // skips: nothing below them can come between.
    template <typename MayCarry>
    WalkStep takeLeaves(const std::vector<Leaf>& leaves, MayCarry&& mayCarry) {
        for (const Leaf& leaf : leaves) {
            fault = fault || leaf.name == "Fault";
            take(leaf, mayCarry(leaf.name));
        }
        return WalkStep::SkipChildren;
    }

    PosRowTable& m_rows;
    std::string m_scratch;
};
