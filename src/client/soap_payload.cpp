/*
 * Finds the XML documents a reply carries as text and strips one layer of escaping from them.
 * CarriedTexts::look sorts leaf texts into pieces to be joined and whole documents; take then
 * hands them out and empties the collector. Trimming works directly on UTF-8 bytes and returns
 * views into the caller's text, which must outlive them.
 */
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
    // A stray continuation byte, or a sequence cut off by the end of the text, counts as U+FFFD
    // with length 1, so callers still advance and nothing past the end is read.
    if (length == 1 || at + length > text.size()) {
        return {lead < 0x80 ? code : char32_t(0xFFFD), 1};
    }
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte)) {
            return {0xFFFD, 1};
        }
        // Each continuation byte adds six bits: E3 80 80 starts as 0x3, becomes 0xC0 and then
        // 0x3000, the ideographic space.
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
        // Steps back over at most three continuation bytes, since a UTF-8 character has at most
        // four bytes: with C2 A0 at the end, start moves from A0 to C2.
        while (start > 0 && end - start < 4 &&
               isContinuation(static_cast<unsigned char>(text[start]))) {
            --start;
        }
        const auto [code, length] = decodeAt(text, start);
        // The decoded character must end exactly at end; otherwise the tail is malformed and is
        // kept as visible text.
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
    // Seven extra bytes hold the wrapper: three for the opening tag, four for the closing one.
    wrapped.reserve(qsizetype(text.size()) + 7);
    wrapped.append("<r>").append(text.data(), qsizetype(text.size())).append("</r>");
    return XmlDocument::parseUtf8(std::move(wrapped)).root().innerText().toUtf8();
}

bool SoapPayload::isFragmentName(std::string_view localName) {
    return localName.starts_with("XML_");
}

std::optional<std::string_view> SoapPayload::textIfLeaf(XmlElement element, std::string& scratch) {
    return element.leafText(scratch);
}

bool SoapPayload::innerTextStartsWith(XmlElement element, char first) {
    bool starts = false;
    element.forEachTextPiece([&](std::string_view piece) {
        const std::string_view text = trimmedStart(piece);
        if (text.empty()) {
            // A piece of only white space decides nothing, so the next one is looked at; without
            // visible text the answer stays false.
            return true;
        }
        starts = text.front() == first;
        return false;
    });
    return starts;
}

std::optional<std::string_view> SoapPayload::innerTextInPlace(XmlElement element) {
    return element.innerTextInPlace();
}

void CarriedTexts::look(XmlElement element, std::string_view localName) {
    const std::optional<std::string_view> leaf = SoapPayload::textIfLeaf(element, m_scratch);
    if (!leaf) {
        return;
    }
    if (SoapPayload::isFragmentName(localName)) {
        // Joined untrimmed, since white space at a split can belong to the document. Both branches
        // copy the text, because it may lie in m_scratch, which the next leaf reuses.
        m_pieces += *leaf;
    } else if (const std::string_view text = SoapPayload::trimmed(*leaf);
               SoapPayload::startsLikeDocument(text)) {
        m_documents.emplace_back(text.data(), qsizetype(text.size()));
    }
}

std::vector<QByteArray> CarriedTexts::take() {
    std::vector<QByteArray> texts;
    texts.reserve(m_documents.size() + 1);
    if (!SoapPayload::trimmed(m_pieces).empty()) {
        texts.push_back(QByteArray::fromStdString(m_pieces));
    }
    for (QByteArray& document : m_documents) {
        texts.push_back(std::move(document));
    }
    m_pieces.clear();
    m_documents.clear();
    return texts;
}
