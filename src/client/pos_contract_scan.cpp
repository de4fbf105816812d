#include "client/pos_contract_scan.h"

#include "client/soap_payload.h"

#include <utility>
#include <vector>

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
    if (SoapPayload::isEscaped(SoapPayload::view(text))) {
        scanText(SoapPayload::unescape(SoapPayload::view(text)), depth + 1);
        return;
    }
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

    std::string fragments;
    std::vector<QByteArray> payloads;
    std::string scratch;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        const std::string_view name = element.localNameView();
        if (name == m_elementName) {
            return WalkStep::SkipChildren;
        }
        const std::optional<std::string_view> leafText = SoapPayload::textIfLeaf(element, scratch);
        if (!leafText) {
            return WalkStep::Descend;
        }
        if (SoapPayload::isFragmentName(name)) {
            fragments += *leafText;
        } else if (const std::string_view trimmed = SoapPayload::trimmed(*leafText);
                   SoapPayload::startsLikeDocument(trimmed)) {
            payloads.emplace_back(trimmed.data(), qsizetype(trimmed.size()));
        }
        return WalkStep::Descend;
    });
    // Empty pieces carry no document; only a piece with content is read.
    if (!SoapPayload::trimmed(fragments).empty()) {
        scanText(QByteArray::fromStdString(fragments), depth + 1);
    }
    for (QByteArray& payload : payloads) {
        scanText(std::move(payload), depth + 1);
    }
}
