#include "client/pos_iva_parser.h"

#include "client/pos_field_lookup.h"
#include "client/soap_payload.h"

#include <QSet>

namespace {

// Levels 0 to 2 are read.
constexpr int kDeepestLevel = 2;

constexpr QStringView kImposto[] = {u"Impostos", u"Imposto"};
constexpr QStringView kIncidencia[] = {u"Incidencia"};
constexpr QStringView kTaxa[] = {u"Taxa"};
constexpr QStringView kLei[] = {u"Lei"};
constexpr QStringView kValor[] = {u"Valor"};

// Only children under these names can give a summary's texts.
bool isSummaryName(const QString& normalized) {
    return normalized == u"impostos" || normalized == u"imposto" || normalized == u"incidencia" ||
           normalized == u"taxa" || normalized == u"lei" || normalized == u"valor";
}

std::optional<PosIvaSummary> summaryOf(XmlElement element) {
    PosFieldMap texts;
    element.forEachChild([&texts](XmlElement child) {
        const QString name = child.localName();
        if (texts.contains(name) || !isSummaryName(PosFieldLookup::normalizedName(name))) {
            return;
        }
        const QString value = child.innerText().trimmed();
        if (!value.isEmpty()) {
            texts.insert(name, value);
        }
    });
    if (texts.isEmpty()) {
        return std::nullopt;
    }
    const PosFieldLookup lookup(texts);
    std::optional<QString> imposto = lookup.first(kImposto);
    std::optional<QString> incidencia = lookup.first(kIncidencia);
    std::optional<QString> taxa = lookup.first(kTaxa);
    std::optional<QString> valor = lookup.first(kValor);
    if (!imposto && !incidencia && !taxa && !valor) {
        return std::nullopt;
    }
    return PosIvaSummary(imposto.value_or(QString()), incidencia.value_or(QString()),
                         taxa.value_or(QString()), lookup.first(kLei).value_or(QString()),
                         valor.value_or(QString()));
}

bool isInside(XmlElement element, XmlElement ancestor) {
    for (XmlElement up = element.parent(); up; up = up.parent()) {
        if (up.node() == ancestor.node()) {
            return true;
        }
    }
    return false;
}

class SummaryReader {
  public:
    // Raises the XML parser's error for the text itself; nested texts that do
    // not read are skipped.
    static void read(QByteArray text, int level, QList<PosIvaSummary>& summaries) {
        if (level > kDeepestLevel || SoapPayload::trimmed(SoapPayload::view(text)).empty()) {
            return;
        }
        const XmlDocument document = XmlDocument::parseUtf8(std::move(text));
        // A summary carried as text shows in the inner text of every element
        // around it too. It is read at the outermost element whose text reads
        // as a document, and nothing inside that element is read again, so
        // each row comes out once: also when it is cut over several siblings
        // that only join in their parent.
        XmlElement carrier;
        QSet<QByteArray> tried;
        std::string scratch;
        SoapPayload::forEachElement(document, [&](XmlElement element) {
            if (carrier && !isInside(element, carrier)) {
                carrier = XmlElement();
            }
            QByteArray nested;
            const std::optional<std::string_view> leaf = SoapPayload::textIfLeaf(element, scratch);
            if (!leaf) {
                if (std::optional<PosIvaSummary> summary = summaryOf(element)) {
                    summaries.append(std::move(*summary));
                }
                if (carrier || !SoapPayload::innerTextStartsWith(element, '<')) {
                    return;
                }
                nested = element.innerText().trimmed().toUtf8();
            } else {
                if (carrier) {
                    return;
                }
                const std::string_view value = SoapPayload::trimmed(*leaf);
                nested = QByteArray(value.data(), qsizetype(value.size()));
            }
            if (!nested.startsWith('<') || !nested.contains('>') || tried.contains(nested)) {
                return;
            }
            tried.insert(nested);
            if (readNested(nested, level + 1, summaries)) {
                carrier = element;
            }
        });
    }

  private:
    static bool readNested(const QByteArray& text, int level, QList<PosIvaSummary>& summaries) {
        QList<PosIvaSummary> found;
        try {
            read(text, level, found);
        } catch (const XmlParseError&) {
            return false;
        }
        summaries.append(found);
        return true;
    }
};

}  // namespace

QList<PosIvaSummary> PosIvaParser::parse(const QString& reply) {
    QList<PosIvaSummary> summaries;
    SummaryReader::read(reply.toUtf8(), 0, summaries);
    return summaries;
}
