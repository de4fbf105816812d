#include "client/pos_soap_rows.h"

#include "client/nested_row_reader.h"
#include "client/pos_row_table.h"
#include "client/soap_payload.h"
#include "foundation/pos_exception.h"

#include <utility>
#include <vector>

namespace {

bool isRowKey(std::string_view name) {
    return name == "Referencia" || name == "Talao" || name == "Tipo_Documento" ||
           name == "Numero_Documento";
}

bool carriesPayload(std::string_view name) {
    return name.ends_with("Result") || name == "string" || name == "return";
}

// A leaf child of the element being visited.
struct Child {
    std::string_view name;
    std::string_view text;
    std::string_view trimmed;
};

// One document of the reply: its rows, and what it carries to be read deeper.
class SoapRowLevel {
  public:
    // Levels 0 to 8 are read; a document nested deeper refuses the reply.
    static constexpr int kLevels = 9;
    [[noreturn]] static void tooDeep() {
        throw FormatException(QStringLiteral("Resposta SOAP demasiado aninhada."));
    }
    [[noreturn]] static void throwFault(const XmlDocument& document) {
        throw FormatException(
            document.root().innerText().contains(QLatin1String("POS_SESSION_EXPIRED"))
                ? QStringLiteral("Sessão terminada. Volte a entrar no POS.")
                : QStringLiteral("O servidor devolveu um erro SOAP."));
    }

    bool fault = false;
    std::string fragments;
    // Documents carried in result leaves, each with the number of this
    // document's rows that come before it.
    std::vector<std::pair<qsizetype, QByteArray>> payloads;

    explicit SoapRowLevel(PosRowTable& rows) : m_rows(rows) {}

    WalkStep visit(XmlElement element) {
        const std::string_view name = element.localNameView();
        fault = fault || name == "Fault";
        if (const std::optional<std::string_view> text =
                SoapPayload::textIfLeaf(element, m_scratch)) {
            visitLeaf(name, *text, SoapPayload::trimmed(*text));
            return WalkStep::Descend;
        }
        m_children.clear();
        bool allLeaves = true;
        bool keyed = false;
        element.forEachChild([&](XmlElement child) {
            const std::optional<std::string_view> text = m_rows.leafText(child, m_scratch);
            if (!text) {
                allLeaves = false;
                return;
            }
            const Child info{child.localNameView(), *text, SoapPayload::trimmed(*text)};
            keyed = keyed || isRowKey(info.name);
            m_children.push_back(info);
        });
        if (keyed) {
            addRow();
        }
        if (!allLeaves) {
            return WalkStep::Descend;
        }
        // Leaves only: nothing below them can come between, so they are dealt
        // with here and the walk need not visit them.
        for (const Child& child : m_children) {
            fault = fault || child.name == "Fault";
            visitLeaf(child.name, child.text, child.trimmed);
        }
        return WalkStep::SkipChildren;
    }

  private:
    void visitLeaf(std::string_view name, std::string_view text, std::string_view payload) {
        if (SoapPayload::isFragmentName(name)) {
            fragments += text;
        } else if (carriesPayload(name)) {
            if (SoapPayload::startsLikeDocument(payload)) {
                payloads.emplace_back(m_rows.rowCount(),
                                      QByteArray(payload.data(), qsizetype(payload.size())));
            }
        }
    }

    void addRow() {
        m_fields.clear();
        for (const Child& child : m_children) {
            if (!SoapPayload::isFragmentName(child.name)) {
                m_fields.push_back({child.name, child.trimmed});
            }
        }
        m_rows.addRow(m_fields);
    }

    PosRowTable& m_rows;
    std::vector<Child> m_children;
    std::vector<PosRowTable::Field> m_fields;
    std::string m_scratch;
};

}  // namespace

QList<PosFieldMap> readPosSoapRows(const QString& reply) {
    return NestedRowReader<SoapRowLevel>::read(reply);
}
