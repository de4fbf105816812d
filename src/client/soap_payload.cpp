#include "client/soap_payload.h"

#include <QChar>

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The code point that starts at `at`, and its length; malformed bytes read as
// one non-space unit.
std::pair<char32_t, size_t> decodeAt(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 1;
    char32_t code = lead;
    if (lead >= 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        code = lead & 0x1F;
    }
    if (length == 1 || at + length > text.size()) {
        return {lead < 0x80 ? code : char32_t(0xFFFD), 1};
    }
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte)) {
            return {0xFFFD, 1};
        }
        code = (code << 6) | (byte & 0x3F);
    }
    return {code, length};
}

bool isSpace(char32_t code) {
    return QChar::isSpace(code);
}

// Most texts start and end with a visible ASCII character.
bool isVisibleAscii(char c) {
    return c > 0x20 && c < 0x7F;
}

}  // namespace

std::string_view SoapPayload::trimmedStart(std::string_view text) {
    if (!text.empty() && isVisibleAscii(text.front())) {
        return text;
    }
    size_t start = 0;
    while (start < text.size()) {
        const auto [code, length] = decodeAt(text, start);
        if (!isSpace(code)) {
            break;
        }
        start += length;
    }
    return text.substr(start);
}

std::string_view SoapPayload::trimmedAtEnds(std::string_view text) {
    text = trimmedStart(text);
    if (!text.empty() && isVisibleAscii(text.back())) {
        return text;
    }
    size_t end = text.size();
    while (end > 0) {
        size_t start = end - 1;
        while (start > 0 && end - start < 4 &&
               isContinuation(static_cast<unsigned char>(text[start]))) {
            --start;
        }
        const auto [code, length] = decodeAt(text, start);
        if (start + length != end || !isSpace(code)) {
            break;
        }
        end = start;
    }
    return text.substr(0, end);
}

bool SoapPayload::startsLikeDocument(std::string_view trimmedText) {
    return trimmedText.starts_with('<') || trimmedText.starts_with("&lt;");
}

bool SoapPayload::isEscaped(std::string_view text) {
    return trimmedStart(text).starts_with("&lt;");
}

QByteArray SoapPayload::unescape(std::string_view text) {
    QByteArray wrapped;
    wrapped.reserve(qsizetype(text.size()) + 7);
    wrapped.append("<r>").append(text.data(), qsizetype(text.size())).append("</r>");
    return XmlDocument::parseUtf8(std::move(wrapped)).root().innerText().toUtf8();
}

bool SoapPayload::isFragmentName(std::string_view localName) {
    return localName.starts_with("XML_");
}

std::optional<std::string_view> SoapPayload::textIfLeaf(XmlElement element, std::string& scratch) {
    const pugi::xml_node first = element.node().first_child();
    if (!first) {
        return std::string_view{};
    }
    const pugi::xml_node_type firstType = first.type();
    if (firstType == pugi::node_element) {
        return std::nullopt;
    }
    if (!first.next_sibling()) {
        return firstType == pugi::node_pcdata || firstType == pugi::node_cdata
                   ? std::string_view(first.value())
                   : std::string_view{};
    }
    scratch.clear();
    for (pugi::xml_node child = first; child; child = child.next_sibling()) {
        const auto type = child.type();
        if (type == pugi::node_element) {
            return std::nullopt;
        }
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            scratch += child.value();
        }
    }
    return std::string_view(scratch);
}

bool SoapPayload::innerTextStartsWith(XmlElement element, char first) {
    const pugi::xml_node top = element.node();
    pugi::xml_node current = top.first_child();
    while (current && current != top) {
        const auto type = current.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            const std::string_view text = trimmedStart(current.value());
            if (!text.empty()) {
                return text.front() == first;
            }
        } else if (pugi::xml_node child = current.first_child()) {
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
    return false;
}

std::optional<std::string_view> SoapPayload::innerTextInPlace(XmlElement element) {
    pugi::xml_node node = element.node();
    for (int depth = 1; depth <= XmlElement::kMaxDepth; ++depth) {
        const pugi::xml_node first = node.first_child();
        if (!first) {
            return std::string_view{};
        }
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
