#include "client/pos_reply_check.h"

#include "client/soap_payload.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_tree.h"

#include <optional>
#include <string>

namespace {

// A carried document is looked for this many levels deep.
constexpr int kDeepestLevel = 3;

// The first Fault element of the document or of a document it carries, by
// its fault string ("" when the Fault has none); nothing when there is none.
std::optional<QString> findFault(const XmlDocument& document, int level) {
    std::optional<QString> fault;
    std::vector<QByteArray> carried;
    std::string scratch;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        if (fault) {
            return;
        }
        if (element.localNameView() == "Fault") {
            QString text;
            element.forEachChild([&](XmlElement child) {
                if (text.isEmpty() &&
                    child.localName().compare(u"faultstring", Qt::CaseInsensitive) == 0) {
                    text = child.innerText().trimmed();
                }
            });
            fault = text;
            return;
        }
        const std::optional<std::string_view> leaf = SoapPayload::textIfLeaf(element, scratch);
        if (!leaf) {
            return;
        }
        const std::string_view text = SoapPayload::trimmed(*leaf);
        if (text.starts_with('<')) {
            carried.emplace_back(text.data(), qsizetype(text.size()));
        }
    });
    if (fault || level >= kDeepestLevel) {
        return fault;
    }
    for (QByteArray& text : carried) {
        try {
            const XmlDocument inner = XmlDocument::parseUtf8(std::move(text));
            if (std::optional<QString> found = findFault(inner, level + 1)) {
                return found;
            }
        } catch (const XmlParseError&) {
            continue;
        }
    }
    return std::nullopt;
}

void raiseFor(const std::optional<QString>& found) {
    if (found) {
        QString message = QStringLiteral("O servidor devolveu um erro SOAP.");
        if (!found->isEmpty()) {
            message += u' ' + *found;
        }
        throw PlainException(message);
    }
}

}  // namespace

bool PosReplyCheck::acceptsWrite(const QString& reply) {
    try {
        const XmlDocument document = XmlDocument::parse(reply);
        if (document.root().localNameView() != "Envelope") {
            return false;
        }
        return !findFault(document, 0).has_value();
    } catch (const XmlParseError&) {
        return false;
    }
}

QString PosReplyCheck::faultText(const QString& reply) {
    return fault(reply).value_or(QString());
}

std::optional<QString> PosReplyCheck::fault(const QString& reply) {
    try {
        return findFault(XmlDocument::parse(reply), 0);
    } catch (const XmlParseError&) {
        return std::nullopt;
    }
}

std::optional<QString> PosReplyCheck::fault(const XmlDocument& document) {
    try {
        return findFault(document, 0);
    } catch (const XmlParseError&) {
        return std::nullopt;
    }
}

void PosReplyCheck::requireNoFault(const QString& reply) {
    raiseFor(fault(reply));
}

void PosReplyCheck::requireNoFault(const XmlDocument& document) {
    raiseFor(fault(document));
}
