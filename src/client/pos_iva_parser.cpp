#include "client/pos_iva_parser.h"

#include "client/soap_payload.h"

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// Levels 0 to 2 are read.
constexpr int kDeepestLevel = 2;

// The five texts of a summary, each under a list of accepted names: exact
// names first, in list order, then any name that matches one once both are
// reduced to lower-case letters and digits.
enum Part { kImposto, kIncidencia, kTaxa, kLei, kValor, kParts, kNoPart = kParts };

constexpr std::array<std::array<std::string_view, 2>, kParts> kExactNames = {{
    {"Impostos", "Imposto"},
    {"Incidencia", {}},
    {"Taxa", {}},
    {"Lei", {}},
    {"Valor", {}},
}};

// The part a child's local name stands for, if any: its letters and digits,
// lower-cased, compared with the normalised accepted names. Every byte of a
// character outside ASCII goes, as the character itself would.
Part partOf(std::string_view name) {
    std::array<char, 11> normalized{};
    size_t length = 0;
    for (const char c : name) {
        char kept = 0;
        if (c >= 'A' && c <= 'Z') {
            kept = char(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            kept = c;
        } else {
            continue;
        }
        if (length == normalized.size()) {
            return kNoPart;
        }
        normalized[length++] = kept;
    }
    const std::string_view text(normalized.data(), length);
    if (text == "impostos" || text == "imposto") {
        return kImposto;
    }
    if (text == "incidencia") {
        return kIncidencia;
    }
    if (text == "taxa") {
        return kTaxa;
    }
    if (text == "lei") {
        return kLei;
    }
    return text == "valor" ? kValor : kNoPart;
}

struct SummaryText {
    std::string_view name;
    Part part;
    std::string_view value;
};

bool isInside(XmlElement element, XmlElement ancestor) {
    for (XmlElement up = element.parent(); up; up = up.parent()) {
        if (up.node() == ancestor.node()) {
            return true;
        }
    }
    return false;
}

bool isSoleChild(XmlElement element) {
    const pugi::xml_node node = element.node();
    return node.parent().type() == pugi::node_element && !node.previous_sibling() &&
           !node.next_sibling();
}

class SummaryReader {
  public:
    // Raises the XML parser's error for the text itself; nested texts that do
    // not read are skipped.
    void read(QByteArray text, int level, QList<PosIvaSummary>& summaries) {
        if (level > kDeepestLevel || SoapPayload::trimmed(SoapPayload::view(text)).empty()) {
            return;
        }
        readDocument(XmlDocument::parseUtf8(std::move(text)), level, summaries);
    }

  private:
    void readDocument(const XmlDocument& document, int level, QList<PosIvaSummary>& summaries) {
        // A summary carried as text shows in the inner text of every element
        // around it too. It is read at the outermost element whose text reads
        // as a document, and nothing inside that element is read again, so
        // each row comes out once: also when it is cut over several siblings
        // that only join in their parent.
        XmlElement carrier;
        std::unordered_set<std::string> tried;
        std::string scratch;
        SoapPayload::forEachElement(document, [&](XmlElement element) {
            if (carrier && !isInside(element, carrier)) {
                carrier = XmlElement();
            }
            std::string nested;
            const std::optional<std::string_view> leaf = SoapPayload::textIfLeaf(element, scratch);
            // An only child's text is its parent's, tried already.
            if (!leaf) {
                if (std::optional<PosIvaSummary> summary = summaryOf(element)) {
                    summaries.append(std::move(*summary));
                }
                if (carrier || isSoleChild(element) ||
                    !SoapPayload::innerTextStartsWith(element, '<')) {
                    return;
                }
                nested = std::string(SoapPayload::trimmed(element.innerTextUtf8()));
            } else {
                // Most leaves are plain values: no copy for them.
                const std::string_view text = SoapPayload::trimmed(*leaf);
                if (carrier || !text.starts_with('<') || isSoleChild(element)) {
                    return;
                }
                nested = std::string(text);
            }
            if (!nested.starts_with('<') || nested.find('>') == std::string::npos ||
                tried.contains(nested)) {
                return;
            }
            const auto [at, added] = tried.insert(std::move(nested));
            if (readNested(*at, level + 1, summaries)) {
                carrier = element;
            }
        });
    }

    bool readNested(std::string_view text, int level, QList<PosIvaSummary>& summaries) {
        if (level > kDeepestLevel) {
            return true;
        }
        std::optional<XmlDocument> document =
            XmlDocument::tryParseUtf8(QByteArray(text.data(), qsizetype(text.size())));
        if (!document) {
            return false;
        }
        QList<PosIvaSummary> found;
        try {
            readDocument(*document, level, found);
        } catch (const XmlParseError&) {
            return false;
        }
        summaries.append(found);
        return true;
    }

    // The summary of an element whose children carry at least one of the
    // tax, base, rate and amount. Every child with a text is listed: the
    // first under a name is the one a lookup meets first.
    std::optional<PosIvaSummary> summaryOf(XmlElement element) {
        std::vector<SummaryText>& texts = m_texts;
        texts.clear();
        m_innerTexts.clear();
        element.forEachChild([&](XmlElement child) {
            const std::string_view name = child.localNameView();
            const Part part = partOf(name);
            if (part == kNoPart) {
                return;
            }
            std::string_view value;
            if (const std::optional<std::string_view> leaf =
                    SoapPayload::textIfLeaf(child, m_scratch)) {
                value = *leaf;
                if (!value.empty() && value.data() == m_scratch.data()) {
                    value = m_innerTexts.emplace_back(m_scratch);
                }
            } else {
                value = m_innerTexts.emplace_back(child.innerTextUtf8());
            }
            value = SoapPayload::trimmed(value);
            if (!value.empty()) {
                texts.push_back({name, part, value});
            }
        });
        std::array<std::optional<QString>, kParts> parts;
        for (int part = 0; part < kParts; ++part) {
            parts[part] = lookup(texts, Part(part));
        }
        if (!parts[kImposto] && !parts[kIncidencia] && !parts[kTaxa] && !parts[kValor]) {
            return std::nullopt;
        }
        return PosIvaSummary(parts[kImposto].value_or(QString()),
                             parts[kIncidencia].value_or(QString()),
                             parts[kTaxa].value_or(QString()), parts[kLei].value_or(QString()),
                             parts[kValor].value_or(QString()));
    }

    static std::optional<QString> lookup(const std::vector<SummaryText>& texts, Part part) {
        for (const std::string_view name : kExactNames[part]) {
            for (const SummaryText& text : texts) {
                if (!name.empty() && text.name == name) {
                    return utf8ToQString(text.value);
                }
            }
        }
        for (const SummaryText& text : texts) {
            if (text.part == part) {
                return utf8ToQString(text.value);
            }
        }
        return std::nullopt;
    }

    std::vector<SummaryText> m_texts;
    std::deque<std::string> m_innerTexts;
    std::string m_scratch;
};

}  // namespace

QList<PosIvaSummary> PosIvaParser::parse(const QString& reply) {
    QList<PosIvaSummary> summaries;
    SummaryReader().read(reply.toUtf8(), 0, summaries);
    return summaries;
}
