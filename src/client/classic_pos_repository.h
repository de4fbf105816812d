#pragma once

#include "client/classic_article.h"
#include "client/classic_category.h"
#include "client/classic_layout_family.h"
#include "client/pos_envelope.h"
#include "client/pos_field_map.h"
#include "settings/global_data.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// The sales terminal's reader of the server's catalogue and ticket replies.
// An instance keeps the categories and articles of the last catalogue read;
// the static operations read rows, numbers and the open ticket of a table
// from replies fetched elsewhere.
class ClassicPosRepository {
  public:
    explicit ClassicPosRepository(GlobalData session);
    // A copy would share the catalogue a load fills in.
    ClassicPosRepository(const ClassicPosRepository&) = delete;
    ClassicPosRepository& operator=(const ClassicPosRepository&) = delete;

    // Reads the layout (POS.XML) and then the catalogue (POS.Catalog) and
    // replaces both lists. A layout that cannot be read fails the load and
    // leaves the lists as they were; a catalogue that cannot be read only
    // leaves the articles without pictures. The load may outlive this object.
    QCoro::Task<> loadLayout();

    // The categories of the last load; a later load does not change a list
    // handed out before.
    QList<ClassicCategory> categories() const;
    // The articles of one category, in catalogue order.
    QList<ClassicArticle> articles(const QString& categoryId) const;

    // The https address of a catalogue picture: an http or https address as
    // https, a relative path resolved at the root of the session's server;
    // none for no picture, another scheme or a server path without a host.
    std::optional<QUrl> imageUri(const QString& picture) const;

    // The rows of a reply: every Table or Empresa element with at least one
    // leaf child, as all its children's local names and trimmed texts.
    // Documents carried as text are read down to five levels; deeper ones are
    // left out. A leaf whose text does not parse as a document is only its
    // text. Raises StateError for a SOAP fault, and the XML parser's error for
    // an unreadable reply or XML_ pieces, a document too deep to walk, or a
    // carried text that did not parse when no row was found at all.
    static QList<PosFieldMap> rows(const QString& reply);
    // The same rows of a reply held as UTF-8, with only their Referencia and
    // Imagem fields, as the catalogue's pictures need them: the other fields
    // are never read.
    static QList<PosFieldMap> pictureRows(QByteArray utf8Reply);

    // The families of a POS.XML reply, found in it or in the documents it
    // carries, down to six levels; a leaf whose text does not parse as a
    // document is only its text. StateError for a SOAP fault or a reply
    // without a family list; the XML parser's error for an unreadable one,
    // or for a carried text that did not parse when no family list was found.
    static QList<ClassicLayoutFamily> parseLayout(const QString& reply);

    // A number as the ticket replies write it, with a decimal comma or point;
    // spaces are dropped, and what does not read as a finite number is 0.
    static double number(const std::optional<QString>& text);

    // A table or command as the workspace compares them: digits in canonical
    // decimal ("0057", "057" and "57" are one command), any other text trimmed.
    static QString canonicalTable(const QString& table);

    // The newest open ticket row of a table and document type: not cancelled,
    // not closed, with a ticket number; none when there is none. Tables are
    // compared by canonicalTable.
    static std::optional<PosFieldMap> openTicket(const QList<PosFieldMap>& rows,
                                                 const QString& table, const QString& documentType);

  private:
    struct State {
        GlobalData session;
        QList<ClassicCategory> categories{};
        QList<ClassicArticle> articles{};
    };

    // The reply of one one-line Mob request for an action of the catalogue,
    // as UTF-8; StateError when nothing or only blanks came back.
    static QCoro::Task<QByteArray> _read(GlobalData session, QString action,
                                         PosEnvelopeFields extra);
    static QCoro::Task<> load(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};
