#pragma once

#include "backoffice/entity_form_dialog_state.h"
#include "client/pos_changes.h"
#include "client/pos_entity_search_result.h"
#include "client/pos_field_map.h"
#include "client/pos_reads.h"
#include "client/pos_sx_entity_service.h"
#include "client/soap_transport.h"
#include "settings/global_data.h"
#include "ui/screen_state.h"
#include "ui/typed_search.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The customer and supplier register: the search as the user types, the
// choice handed back with "Usar NIF", the record open in the entity form and
// its save. Searches are not serialised, but the newest search wins: a reply
// overtaken by a later search of another text or a keystroke sets nothing,
// and the loading flag stays until the newest search ends. Two searches of
// the same text (Enter, then the pause it does not cancel) each set the rows
// as their replies come, the first to come clearing the loading flag. A save
// whose answer was lost may be repeated as itself while its record stays
// open or is opened again; another record, the form's cancel or "Usar NIF"
// end that, and no entity found under a new one's VAT number is taken for it
// unless it carries what was sent.
class PosEntitySearchScreenState : public ScreenState {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kSearchPause{400};

    explicit PosEntitySearchScreenState(
        GlobalData session,
        std::shared_ptr<const SoapTransport> transport = SoapTransport::standard(),
        std::shared_ptr<PosPendingChanges> pending = PosPendingChanges::shared(),
        QObject* parent = nullptr);

    const GlobalData& session() const { return m_session; }

    // The first name of names present in the row gives its value, even empty.
    static QString firstPresent(const PosFieldMap& row, const QStringList& names);
    // What the list shows of a row.
    static QString listCode(const PosFieldMap& row);
    static QString listName(const PosFieldMap& row);
    static QString listVatNumber(const PosFieldMap& row);
    // The code "Usar NIF" hands back, the record read and the form identified by.
    static QString codeOf(const PosFieldMap& row);
    static PosEntitySearchResult resultOf(const PosFieldMap& row);
    // The rows of a reply; with entity, rows without a code are left out.
    static QList<PosFieldMap> maps(const QString& reply, bool entity = true);

    const QString& searchText() const { return m_searchText; }
    // A change of the field's text: the search runs after a pause without
    // further changes.
    void editSearch(const QString& text);
    // The field's enter key: the search runs at once; a pause already running
    // still ends in a search.
    void submitSearch();
    QCoro::Task<> load();

    bool loading() const { return m_loading; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    const QList<PosFieldMap>& rows() const { return m_rows; }

    // "Usar NIF": the screen closes with the row's entity.
    void use(const PosFieldMap& row);
    QCoro::Task<> edit(PosFieldMap row);
    void newRecord();
    void cancelForm();

    const std::optional<PosFieldMap>& record() const { return m_record; }
    bool isNewRecord() const { return m_isNew; }
    // The form shown for the open record; none while no record is open.
    EntityFormDialogState* form() const { return m_form; }
    QString formIdentity() const;

    // The form's operations.
    QCoro::Task<QList<PosFieldMap>> lookup(QString action, QString parameter);
    QCoro::Task<> save(PosEntityValues values);

  signals:
    void chosen(const PosEntitySearchResult& result);

  private:
    void openRecord(PosFieldMap record, bool isNew);
    // The context of the open record's changes.
    QString recordContext() const;
    // Tells what of the open record is still unconfirmed, if anything.
    QCoro::Task<> showUnconfirmed(QString context);
    static QString vatNumberOf(const PosEntityValues& values);
    bool creationUnconfirmed(const QString& vat) const;
    void forgetUnconfirmed(const QString& vat);
    // The register's entities under the VAT number; none when the search cannot tell.
    QCoro::Task<std::optional<QList<PosFieldMap>>> entitiesWithVat(QString vat);
    // Of the entities held, the first whose full record carries what was
    // sent; none when no one does.
    QCoro::Task<std::optional<PosFieldMap>> carrying(QList<PosFieldMap> held, PosEntityValues sent);
    // An entity whose creation the register turned out to hold opens in the
    // form as saved, in place of a second one.
    QCoro::Task<> openSaved(PosFieldMap row, QString vat);

    GlobalData m_session;
    std::shared_ptr<const SoapTransport> m_transport;
    PosReads m_reads;
    PosChanges m_changes;

    QString m_searchText;
    TypedSearch m_typing;
    bool m_loading = false;
    bool m_isNew = false;
    std::optional<QString> m_errorText;
    QList<PosFieldMap> m_rows;
    std::optional<PosFieldMap> m_record;
    QPointer<EntityFormDialogState> m_form;
    // The VAT numbers of new entities whose save went unanswered: before one
    // is created again, the register is asked whether it holds it.
    QStringList m_unconfirmedVats;
};
