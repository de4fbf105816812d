#include "client/back_office_rows.h"

#include "client/soap_payload.h"

#include <string>

namespace {

// The outer document is level 0; carried documents are read down to this level.
constexpr int kDeepestLevel = 3;

QList<XmlElement> directRows(const XmlDocument& document) {
    QList<XmlElement> tables;
    QList<XmlElement> companies;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        const std::string_view name = element.qualifiedNameView();
        if (name == "Table") {
            tables.append(element);
        } else if (name == "Empresa" && element.hasChildElements()) {
            companies.append(element);
        }
    });
    return tables.isEmpty() ? companies : tables;
}

bool mayHoldRows(std::string_view text) {
    return text.starts_with('<') && (text.find("<Table") != std::string_view::npos ||
                                     text.find("<Empresa") != std::string_view::npos);
}

QList<XmlElement> search(std::shared_ptr<const XmlDocument> document, int level,
                         std::vector<std::shared_ptr<const XmlDocument>>& kept) {
    QList<XmlElement> rows = directRows(*document);
    if (!rows.isEmpty()) {
        kept.push_back(std::move(document));
        return rows;
    }
    if (level >= kDeepestLevel) {
        return {};
    }
    std::vector<QByteArray> carried;
    std::string scratch;
    SoapPayload::forEachElement(*document, [&](XmlElement element) {
        const std::optional<std::string_view> leaf = SoapPayload::textIfLeaf(element, scratch);
        if (!leaf) {
            return;
        }
        const std::string_view text = SoapPayload::trimmed(*leaf);
        if (mayHoldRows(text)) {
            carried.emplace_back(text.data(), qsizetype(text.size()));
        }
    });
    for (QByteArray& text : carried) {
        std::shared_ptr<const XmlDocument> inner;
        try {
            inner = std::make_shared<const XmlDocument>(XmlDocument::parseUtf8(std::move(text)));
        } catch (const XmlParseError&) {
            continue;
        }
        rows = search(std::move(inner), level + 1, kept);
        if (!rows.isEmpty()) {
            return rows;
        }
    }
    return {};
}

}  // namespace

EntitySearchRows backOfficeRows(const QString& reply) {
    std::vector<std::shared_ptr<const XmlDocument>> kept;
    QList<XmlElement> rows =
        search(std::make_shared<const XmlDocument>(XmlDocument::parse(reply)), 0, kept);
    return EntitySearchRows(std::move(kept), std::move(rows));
}
