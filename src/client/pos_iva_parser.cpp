#include "client/pos_iva_parser.h"

#include "client/seen_texts.h"
#include "client/soap_payload.h"

#include <array>
#include <forward_list>
#include <string>
#include <string_view>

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

bool isInside(XmlElement element, XmlElement ancestor) {
    for (XmlElement up = element.parent(); up; up = up.parent()) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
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
        SeenTexts tried;
        // Texts tried that the document does not hold in one piece.
        std::forward_list<std::string> joined;
        std::string scratch;
        SoapPayload::forEachElement(document, [&](XmlElement element) {
            if (carrier && !isInside(element, carrier)) {
                carrier = XmlElement();
            }
            std::string_view nested;
            const std::optional<std::string_view> leaf = SoapPayload::textIfLeaf(element, scratch);
            // An only child's text is its parent's, tried already.
            if (!leaf) {
                if (std::optional<PosIvaSummary> summary = summaryOf(element)) {
                    summaries.append(std::move(*summary));
                }
                if (carrier || element.isSoleChild() ||
                    !SoapPayload::innerTextStartsWith(element, '<')) {
                    return;
                }
                const std::optional<std::string_view> inPlace =
                    SoapPayload::innerTextInPlace(element);
                nested = SoapPayload::trimmed(
                    inPlace ? *inPlace : joined.emplace_front(element.innerTextUtf8()));
            } else {
                // Most leaves are plain values: no copy for them.
                const std::string_view text = SoapPayload::trimmed(*leaf);
                if (carrier || !text.starts_with('<') || element.isSoleChild()) {
                    return;
                }
                nested = SoapPayload::isInScratch(text, scratch)
                             ? std::string_view(joined.emplace_front(text))
                             : text;
            }
            if (nested.starts_with('<') && nested.find('>') != std::string_view::npos &&
                tried.insert(nested) && readNested(nested, level + 1, summaries)) {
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
        // What a document that does not read to its end gave goes again.
        const qsizetype before = summaries.size();
        try {
            readDocument(*document, level, summaries);
        } catch (const XmlParseError&) {
            summaries.resize(before);
            return false;
        }
        return true;
    }

    // The summary of an element whose children carry at least one of the
    // tax, base, rate and amount. Each part is the text of the first child
    // under its first exact name, else under its second, else of the first
    // child whose name matches it once normalised.
    std::optional<PosIvaSummary> summaryOf(XmlElement element) {
        // By part: the text chosen so far and how it was named, 0 and 1 for
        // the exact names, 2 for a normalised match, kUnnamed while none.
        constexpr int kUnnamed = 3;
        std::array<std::string_view, kParts> texts{};
        std::array<int, kParts> naming;
        naming.fill(kUnnamed);
        m_innerTexts.clear();
        element.forEachChild([&](XmlElement child) {
            const std::string_view name = child.localNameView();
            const Part part = partOf(name);
            if (part == kNoPart) {
                return;
            }
            const int named = name == kExactNames[part][0]                                    ? 0
                              : !kExactNames[part][1].empty() && name == kExactNames[part][1] ? 1
                                                                                              : 2;
            if (named >= naming[part]) {
                return;
            }
            std::string_view value;
            if (const std::optional<std::string_view> leaf =
                    SoapPayload::textIfLeaf(child, m_scratch)) {
                value = *leaf;
                if (SoapPayload::isInScratch(value, m_scratch)) {
                    value = m_innerTexts.emplace_front(m_scratch);
                }
            } else {
                value = m_innerTexts.emplace_front(child.innerTextUtf8());
            }
            value = SoapPayload::trimmed(value);
            if (!value.empty()) {
                texts[part] = value;
                naming[part] = named;
            }
        });
        if (naming[kImposto] == kUnnamed && naming[kIncidencia] == kUnnamed &&
            naming[kTaxa] == kUnnamed && naming[kValor] == kUnnamed) {
            return std::nullopt;
        }
        return PosIvaSummary(utf8ToQString(texts[kImposto]), utf8ToQString(texts[kIncidencia]),
                             utf8ToQString(texts[kTaxa]), utf8ToQString(texts[kLei]),
                             utf8ToQString(texts[kValor]));
    }

    // Texts the document does not hold in one piece.
    std::forward_list<std::string> m_innerTexts;
    std::string m_scratch;
};

}  // namespace

QList<PosIvaSummary> PosIvaParser::parse(const QString& reply) {
    QList<PosIvaSummary> summaries;
    // Room for the three rates and an exemption of a typical document.
    constexpr qsizetype kTypicalRows = 4;
    summaries.reserve(kTypicalRows);
    SummaryReader().read(reply.toUtf8(), 0, summaries);
    return summaries;
}
