/*
 * Parses a reply and gathers the elements of one name from it and from the documents it carries.
 * Each document is walked twice: first for a fault and for matching elements, then for carried
 * texts, which go back through the same routine one level deeper.
 */
#include "client/pos_contract_scan.h"

#include "client/soap_payload.h"

#include <utility>

namespace {

// Levels 0 to 6 are read; a document nested deeper refuses the reply.
constexpr int kDeepestLevel = 6;

}  // namespace

PosContractScan::PosContractScan(std::string_view elementName, Messages messages)
    : m_elementName(elementName), m_messages(std::move(messages)) {}

void PosContractScan::scan(const QString& reply) {
    scanText(reply.toUtf8(), 0);
}

QString PosContractScan::childText(XmlElement parent, std::string_view localName) {
    const XmlElement child = parent.firstChild(localName);
    return child ? child.innerText().trimmed() : QString();
}

void PosContractScan::scanText(QByteArray text, int depth) {
    if (depth > kDeepestLevel) {
        throw FormatException(m_messages.tooDeep);
    }
    // Unescaping uses up a level too: a reply escaped once is parsed at depth 1, which leaves five
    // levels for what it carries.
    if (SoapPayload::isEscaped(SoapPayload::view(text))) {
        scanText(SoapPayload::unescape(SoapPayload::view(text)), depth + 1);
        return;
    }
    // A deque leaves its items in place as it grows, so this reference and the elements in m_found
    // outlast later additions.
    const XmlDocument& document = m_documents.emplace_back(
        XmlDocument::parseUtf8(std::move(text), XmlDocument::BlankText::KeepInLeaves));

    bool fault = false;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        const std::string_view name = element.localNameView();
        fault = fault || name == "Fault";
        if (name == m_elementName) {
            m_found.append(element);
        }
    });
    if (fault) {
        throw FormatException(m_messages.fault);
    }

    // Carried texts are read only once this document has passed the fault check.
    CarriedTexts carried;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        const std::string_view name = element.localNameView();
        if (name == m_elementName) {
            return WalkStep::SkipChildren;
        }
        carried.look(element, name);
        return WalkStep::Descend;
    });
    // Empty pieces carry no document; only a piece with content is read.
    for (QByteArray& text : carried.take()) {
        scanText(std::move(text), depth + 1);
    }
}
