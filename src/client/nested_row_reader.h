#pragma once

#include "client/pos_field_map.h"
#include "client/pos_row_table.h"
#include "client/soap_payload.h"
#include "foundation/xml_tree.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <utility>

// Reads the rows of a reply and of the documents it carries as text (escaped,
// cut into XML_ pieces, or in leaves), in document order: the rows of a
// carried document stand where it stands among its carrier's rows.
//
// A leaf whose text opens like a document but does not parse as one (a name
// such as "<18 anos") is only its text, at any level. When no row at all is
// found and such a text was met, the parser's error of the first one is
// raised: the rows may have been in it, and an unreadable result must not
// read as an empty one. The reply itself and its XML_ pieces must parse, and
// a document too deep to walk to its end fails the reply.
//
// `Level` reads one parsed document. It is built on that document's
// PosRowTable, visits each element of the walk (`WalkStep visit(XmlElement)`)
// and then offers `fault`, `fragments` (the joined XML_ pieces) and `payloads`
// (carried documents, each with the number of rows before it). Its statics
// decide how deep a reply is read, `kLevels` levels from 0, what a document
// below them does (`tooDeep()` raises or returns to leave it out), and what a
// fault raises (`throwFault(document)`).
template <typename Level>
class NestedRowReader {
  public:
    static QList<PosFieldMap> read(const QString& reply) { return readUtf8(reply.toUtf8()); }
    // The same for a reply held as UTF-8.
    static QList<PosFieldMap> readUtf8(QByteArray reply) {
        QList<PosFieldMap> rows;
        NestedRowReader reader(rows);
        reader.readLevel(std::move(reply), 0);
        if (rows.isEmpty() && reader.m_unread) {
            std::rethrow_exception(reader.m_unread);
        }
        return rows;
    }

  private:
    explicit NestedRowReader(QList<PosFieldMap>& rows) : m_rows(rows) {}

    // A leaf's text read as a document; what a text that does not parse gave
    // is taken back, and the text stays a value.
    void readCarried(QByteArray text, int level) {
        const qsizetype before = m_rows.size();
        try {
            readLevel(std::move(text), level);
        } catch (const XmlTooDeepError&) {
            throw;
        } catch (const XmlParseError&) {
            m_rows.remove(before, m_rows.size() - before);
            if (!m_unread) {
                m_unread = std::current_exception();
            }
        }
    }

    void readLevel(QByteArray text, int level) {
        if (level >= Level::kLevels) {
            Level::tooDeep();
            return;
        }
        if (SoapPayload::isEscaped(SoapPayload::view(text))) {
            readLevel(SoapPayload::unescape(SoapPayload::view(text)), level + 1);
            return;
        }
        const size_t textBytes = size_t(text.size());
        const auto document = std::make_shared<const XmlDocument>(
            XmlDocument::parseUtf8(std::move(text), XmlDocument::BlankText::KeepInLeaves));
        PosRowTable table(document, textBytes);
        Level found(table);
        SoapPayload::forEachElement(*document,
                                    [&found](XmlElement element) { return found.visit(element); });
        if (found.fault) {
            Level::throwFault(*document);
        }
        if (!SoapPayload::trimmed(found.fragments).empty()) {
            readLevel(QByteArray::fromStdString(found.fragments), level + 1);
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
            readCarried(std::move(payload), level + 1);
        }
        for (; taken < rows.size(); ++taken) {
            m_rows.append(std::move(rows[taken]));
        }
    }

    QList<PosFieldMap>& m_rows;
    // The first carried text that did not parse.
    std::exception_ptr m_unread;
};
