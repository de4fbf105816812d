#include "client/classic_pos_repository.h"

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

struct Child {
    XmlElement element;
    std::string_view name;
    bool leaf;
    // The text of a leaf, as it stands and trimmed.
    std::string_view text;
    std::string_view trimmed;
};

// One document of the reply: its rows, and what it carries to be read deeper.
class ClassicRowLevel {
  public:
    // Levels 0 to 5 are read; anything nested deeper is left out.
    static constexpr int kLevels = 6;
    static void tooDeep() {}
    [[noreturn]] static void throwFault(const XmlDocument&) {
        throw StateError(QStringLiteral("O servidor SOAP devolveu um erro."));
    }

    bool fault = false;
    std::string fragments;
    // Documents carried in leaves, each with the number of this document's
    // rows that come before it.
    std::vector<std::pair<qsizetype, QByteArray>> payloads;

    explicit ClassicRowLevel(PosRowTable& rows) : m_rows(rows) {}

    WalkStep visit(XmlElement element) {
        const std::string_view name = element.localNameView();
        fault = fault || name == "Fault";
        if (const std::optional<std::string_view> text =
                SoapPayload::textIfLeaf(element, m_scratch)) {
            visitLeaf(name, *text, SoapPayload::trimmed(*text));
            return WalkStep::Descend;
        }
        if (SoapPayload::isFragmentName(name)) {
            return WalkStep::Descend;
        }
        m_children.clear();
        bool allLeaves = true;
        const bool rowElement = isRowElement(name);
        for (pugi::xml_node node = element.node().first_child(); node; node = node.next_sibling()) {
            if (node.type() != pugi::node_element) {
                continue;
            }
            const XmlElement child(node);
            const std::optional<std::string_view> text = m_rows.leafText(child, m_scratch);
            if (text) {
                m_children.push_back(
                    {child, child.localNameView(), true, *text, SoapPayload::trimmed(*text)});
                continue;
            }
            allLeaves = false;
            if (!rowElement) {
                // Its leaves are visited by the walk; nothing more to learn here.
                break;
            }
            m_children.push_back({child, child.localNameView(), false, {}, {}});
        }
        if (rowElement) {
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
            return;
        }
        if (SoapPayload::startsLikeDocument(payload)) {
            payloads.emplace_back(m_rows.rowCount(),
                                  QByteArray(payload.data(), qsizetype(payload.size())));
        }
    }

    // A row of every child, leaf or not, once the element has a leaf child;
    // a row that would carry an XML_ piece is not a row.
    void addRow() {
        bool hasLeaf = false;
        for (const Child& child : m_children) {
            if (SoapPayload::isFragmentName(child.name)) {
                return;
            }
            hasLeaf = hasLeaf || child.leaf;
        }
        if (!hasLeaf) {
            return;
        }
        m_fields.clear();
        for (const Child& child : m_children) {
            const std::string_view value =
                child.leaf
                    ? child.trimmed
                    : SoapPayload::trimmed(m_rows.keep(child.element.innerText().toStdString()));
            m_fields.push_back({child.name, value});
        }
        m_rows.addRow(m_fields);
    }

    PosRowTable& m_rows;
    std::vector<Child> m_children;
    std::vector<PosRowTable::Field> m_fields;
    std::string m_scratch;
};

}  // namespace

QList<PosFieldMap> ClassicPosRepository::rows(const QString& reply) {
    return NestedRowReader<ClassicRowLevel>::read(reply);
}
