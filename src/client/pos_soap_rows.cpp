/*
 * Feeds NestedRowReader with a level class that turns elements into rows. Each visited element is
 * either taken as a leaf or has its leaf children gathered, and one key name among them makes
 * those children a row. Rows go to the PosRowTable handed to the constructor, while the inherited
 * take calls deal with text that may hold a further document.
 */
#include "client/pos_soap_rows.h"

#include "client/carried_documents.h"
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

// One document of the reply: its rows, and what it carries to be read deeper.
class SoapRowLevel : public CarriedDocuments {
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

    explicit SoapRowLevel(PosRowTable& rows) : CarriedDocuments(rows) {}

    WalkStep visit(XmlElement element) {
        const std::string_view name = element.localNameView();
        if (takeIfLeaf(name, element, carriesPayload(name))) {
            return WalkStep::Descend;
        }
        // The buffer is a member shared by all visits, so it must be emptied here or leaves of the
        // previous element would slip into this row.
        m_children.clear();
        bool allLeaves = true;
        bool keyed = false;
        element.forEachChild([&](XmlElement child) {
            const std::optional<Leaf> leaf = leafOf(child);
            if (!leaf) {
                allLeaves = false;
                return;
            }
            // One key is enough, and leaves before and after it belong to the row too: Descricao,
            // Talao, Valor gives three fields.
            keyed = keyed || isRowKey(leaf->name);
            m_children.push_back(*leaf);
        });
        if (keyed) {
            addRow();
        }
        // With a non-leaf child the walk must go on below, even if a row was just added, since
        // that child may hold rows of its own.
        return allLeaves ? takeLeaves(m_children, carriesPayload) : WalkStep::Descend;
    }

  private:
    void addRow() {
        m_fields.clear();
        for (const Leaf& child : m_children) {
            // Pieces of a cut-up document are no fields of the row.
            if (!SoapPayload::isFragmentName(child.name)) {
                m_fields.push_back({child.name, child.trimmed});
            }
        }
        m_rows.addRow(m_fields);
    }

    std::vector<Leaf> m_children;
    std::vector<PosRowTable::Field> m_fields;
};

}  // namespace

QList<PosFieldMap> readPosSoapRows(const QString& reply) {
    return NestedRowReader<SoapRowLevel>::read(reply);
}
