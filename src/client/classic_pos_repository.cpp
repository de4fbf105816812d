#include "client/classic_pos_repository.h"

#include "client/carried_documents.h"
#include "client/nested_row_reader.h"
#include "client/pos_row_table.h"
#include "client/soap_payload.h"
#include "foundation/pos_exception.h"

#include <utility>
#include <vector>

namespace {

bool isRowElement(std::string_view name) {
    return name == "Table" || name == "Empresa";
}

// Every field of a row.
struct AllFields {
    static bool kept(std::string_view) { return true; }
};

// The fields of a catalogue row that the sales grid shows: the reference and
// its picture.
struct PictureFields {
    static bool kept(std::string_view name) { return name == "Referencia" || name == "Imagem"; }
};

// One document of the reply: its rows, with the fields that `Fields` keeps,
// and what it carries to be read deeper. Which elements are rows does not
// depend on the fields kept.
template <typename Fields>
class ClassicRowLevel : public CarriedDocuments {
  public:
    // Levels 0 to 5 are read; anything nested deeper is left out.
    static constexpr int kLevels = 6;
    static void tooDeep() {}
    [[noreturn]] static void throwFault(const XmlDocument&) {
        throw StateError(QStringLiteral("O servidor SOAP devolveu um erro."));
    }

    explicit ClassicRowLevel(PosRowTable& rows) : CarriedDocuments(rows) {}

    WalkStep visit(XmlElement element) {
        const std::string_view name = element.localNameView();
        if (takeIfLeaf(name, element, true) || SoapPayload::isFragmentName(name)) {
            return WalkStep::Descend;
        }
        m_children.clear();
        m_branches.clear();
        bool allLeaves = true;
        const bool rowElement = isRowElement(name);
        for (XmlElement child = element.firstChildElement(); child;
             child = child.nextSiblingElement()) {
            if (const std::optional<Leaf> leaf = leafOf(child)) {
                m_children.push_back(*leaf);
                continue;
            }
            allLeaves = false;
            if (!rowElement) {
                // Its leaves are visited by the walk; nothing more to learn here.
                break;
            }
            // A child with children of its own is a field of its whole text.
            m_branches.emplace_back(m_children.size(), child);
            m_children.push_back({child.localNameView(), {}, {}});
        }
        if (rowElement) {
            addRow();
        }
        return allLeaves ? takeLeaves(m_children, [](std::string_view) { return true; })
                         : WalkStep::Descend;
    }

  private:
    // A row of every child, leaf or not, once the element has a leaf child;
    // a row that would carry an XML_ piece is not a row.
    void addRow() {
        for (const Leaf& child : m_children) {
            if (SoapPayload::isFragmentName(child.name)) {
                return;
            }
        }
        if (m_branches.size() == m_children.size()) {
            return;
        }
        for (const auto& [at, branch] : m_branches) {
            if (Fields::kept(m_children[at].name)) {
                m_children[at].trimmed =
                    SoapPayload::trimmed(m_rows.keep(branch.innerText().toStdString()));
            }
        }
        m_fields.clear();
        for (const Leaf& child : m_children) {
            if (Fields::kept(child.name)) {
                m_fields.push_back({child.name, child.trimmed});
            }
        }
        m_rows.addRow(m_fields);
    }

    std::vector<Leaf> m_children;
    // The children that are not leaves, by their place among m_children.
    std::vector<std::pair<size_t, XmlElement>> m_branches;
    std::vector<PosRowTable::Field> m_fields;
};

}  // namespace

QList<PosFieldMap> ClassicPosRepository::rows(const QString& reply) {
    return NestedRowReader<ClassicRowLevel<AllFields>>::read(reply);
}

QList<PosFieldMap> ClassicPosRepository::pictureRows(QByteArray utf8Reply) {
    return NestedRowReader<ClassicRowLevel<PictureFields>>::readUtf8(std::move(utf8Reply));
}
