#include "client/classic_pos_repository.h"

#include "client/pos_row_table.h"
#include "client/soap_payload.h"
#include "foundation/pos_exception.h"

#include <utility>
#include <vector>

namespace {

// Levels 0 to 5 are read; anything nested deeper is left out.
constexpr int kRowLevels = 6;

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
            const std::optional<std::string_view> text = textOf(child);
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

    // The text of a leaf, none for another element. A text in several pieces
    // is joined and kept with the rows.
    std::optional<std::string_view> textOf(XmlElement child) {
        std::optional<std::string_view> text = SoapPayload::textIfLeaf(child, m_scratch);
        if (text && text->data() == m_scratch.data()) {
            text = m_rows.keep(m_scratch);
        }
        return text;
    }

    PosRowTable& m_rows;
    std::vector<Child> m_children;
    std::vector<PosRowTable::Field> m_fields;
    std::string m_scratch;
};

class ClassicRowReader {
  public:
    explicit ClassicRowReader(QList<PosFieldMap>& rows) : m_rows(rows) {}

    void read(QByteArray text, int level) {
        if (level >= kRowLevels) {
            return;
        }
        if (SoapPayload::isEscaped(SoapPayload::view(text))) {
            read(SoapPayload::unescape(SoapPayload::view(text)), level + 1);
            return;
        }
        const size_t textBytes = size_t(text.size());
        const auto document =
            std::make_shared<const XmlDocument>(XmlDocument::parseUtf8(std::move(text)));
        PosRowTable table(document, textBytes);
        ClassicRowLevel found(table);
        SoapPayload::forEachElement(*document,
                                    [&found](XmlElement element) { return found.visit(element); });
        if (found.fault) {
            throw StateError(QStringLiteral("O servidor SOAP devolveu um erro."));
        }
        if (!SoapPayload::trimmed(found.fragments).empty()) {
            read(QByteArray::fromStdString(found.fragments), level + 1);
        }
        QList<PosFieldMap> rows = table.takeRows();
        if (found.payloads.empty() && m_rows.isEmpty()) {
            m_rows = std::move(rows);
            return;
        }
        qsizetype taken = 0;
        for (auto& [before, payload] : found.payloads) {
            for (; taken < before; ++taken) {
                m_rows.append(std::move(rows[taken]));
            }
            read(std::move(payload), level + 1);
        }
        for (; taken < rows.size(); ++taken) {
            m_rows.append(std::move(rows[taken]));
        }
    }

  private:
    QList<PosFieldMap>& m_rows;
};

}  // namespace

QList<PosFieldMap> ClassicPosRepository::rows(const QString& reply) {
    QList<PosFieldMap> rows;
    ClassicRowReader(rows).read(reply.toUtf8(), 0);
    return rows;
}
