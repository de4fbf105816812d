#pragma once

#include "backoffice/lookup_value.h"
#include "client/pos_field_map.h"
#include "client/pos_sx_entity_service.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The entity form: its 26 field texts filled from the open record, the type
// and two switches, the four choice lists read from the register, validation
// on save and the values a save sends. It reaches the server only through the
// operations the search screen hands it.
class EntityFormDialogState : public ScreenState {
    Q_OBJECT

  public:
    using LookupOperation =
        std::function<QCoro::Task<QList<PosFieldMap>>(QString action, QString parameter)>;
    using SaveOperation = std::function<QCoro::Task<>(PosEntityValues values)>;
    using CancelOperation = std::function<void()>;

    EntityFormDialogState(const PosFieldMap& record, bool isNew, QString identity,
                          LookupOperation lookup, SaveOperation save, CancelOperation cancel,
                          QObject* parent = nullptr);

    // The record's own value when present and not empty, else the first
    // alternative name present (even empty), else "".
    static QString value(const PosFieldMap& record, const QString& key);
    static bool boolValue(const PosFieldMap& record, const QString& key, bool fallback = false);
    static QList<LookupValue> parseLookup(const QList<PosFieldMap>& rows,
                                          const QStringList& codeNames,
                                          const QStringList& labelNames);
    // The first of names whose trimmed value is not empty, trimmed; "" when none.
    static QString first(const PosFieldMap& row, const QStringList& names);
    // The list led by an entry for the trimmed current value when no code
    // equals it ignoring case; unchanged for a blank value.
    static QList<LookupValue> withCurrent(const QList<LookupValue>& list, const QString& current);

    const QString& identity() const { return m_identity; }
    bool isNew() const { return m_isNew; }

    QString text(const QString& key) const { return m_texts.value(key); }
    // What the user typed; the view keeps its own field, so nothing redraws.
    void setText(const QString& key, const QString& text);

    const QString& type() const { return m_type; }
    void chooseType(const QString& type);
    bool active() const { return m_active; }
    void setActive(bool on);
    bool isPrivate() const { return m_private; }
    void setPrivate(bool on);

    // The entries a choice list offers for its key (Pais, Actividade, Estado,
    // Municipio): its list led by the field's current value when missing.
    QList<LookupValue> entries(const QString& key) const;
    const QList<LookupValue>& countries() const { return m_countries; }
    const QList<LookupValue>& activities() const { return m_activities; }
    const QList<LookupValue>& states() const { return m_states; }
    const QList<LookupValue>& municipalities() const { return m_municipalities; }
    bool lookupsLoading() const { return m_lookupsLoading; }
    bool saving() const { return m_saving; }

    // Reads the lists the form starts with: countries, activities, states.
    void start();
    QCoro::Task<> loadLookups();
    QCoro::Task<> loadStates();
    QCoro::Task<> loadCities();
    // A choice of a list entry; a country or state also empties what depends
    // on it and reads its list again, without waiting.
    void choose(const QString& key, const QString& code);
    // The refresh button of a choice list.
    void refresh(const QString& key);

    // "Obrigatório" under a required field that the last save found blank.
    std::optional<QString> fieldError(const QString& key) const;
    // Validates, then hands the values to the save operation; a failure goes
    // out as a notification and the form keeps its values.
    QCoro::Task<> save();
    PosEntityValues values() const;
    void cancel();

  signals:
    // A save found required fields blank: the view brings the first into sight.
    void requiredFieldsMissing();

  private:
    QCoro::Task<QList<PosFieldMap>> lookupRows(QString action, QString parameter);

    QString m_identity;
    bool m_isNew;
    LookupOperation m_lookup;
    SaveOperation m_save;
    CancelOperation m_cancel;

    QHash<QString, QString> m_texts;
    QHash<QString, QString> m_errors;
    bool m_saving = false;
    bool m_lookupsLoading = false;
    bool m_active = true;
    bool m_private = false;
    QString m_type;
    QList<LookupValue> m_countries;
    QList<LookupValue> m_activities;
    QList<LookupValue> m_states;
    QList<LookupValue> m_municipalities;
};
