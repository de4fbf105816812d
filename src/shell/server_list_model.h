#pragma once

#include "settings/api_configuration.h"

#include <QList>
#include <QString>

#include <optional>

// The saved servers of the settings screen and which of them is active. Only
// the active entry is edited, through the name and server fields; the other
// entries are carried along as stored until one of them is made active. Every
// reading (count, labels, preview, save) sees the fields merged into the list.
class ServerListModel {
  public:
    static constexpr qsizetype kMaxNameLength = ApiConfiguration::kMaxDescriptionLength;

    // The servers of a stored configuration, with the entry of activeId made active.
    void load(const QList<ApiConfiguration>& saved, const QString& activeId);
    // The single entry of a terminal without a configuration: "api_1", "POS",
    // the default service host over HTTPS.
    void loadDefault();

    const QList<ApiConfiguration>& saved() const { return m_saved; }
    const std::optional<QString>& activeId() const { return m_activeId; }
    const QString& name() const { return m_name; }
    const QString& server() const { return m_server; }
    void setName(const QString& text) { m_name = text; }
    void setServer(const QString& text) { m_server = text; }

    // The saved list with the edits of the active entry merged in (appended
    // when no saved entry has its identifier).
    QList<ApiConfiguration> updatedApiConfigurations() const;
    // Makes the first entry with that identifier (else the first entry) active
    // and shows it in the fields. With preserveCurrent the edits of the entry
    // that was active stay in the list.
    void selectApi(const QString& id, bool preserveCurrent = true);
    // A new entry on the first free "api_<n>" from the list's size + 1, on the
    // default service host, made active.
    void addApi();
    // Removes every entry with that identifier and makes the first one left
    // active; nothing happens while at most one entry is saved.
    void deleteApi(const QString& id);
    // The address the active entry will use.
    QString apiPreview() const;

    // The picker and the delete button need a second saved entry.
    bool hasSeveral() const { return m_saved.size() > 1; }
    // Characters in the name field, a character outside the BMP counting once.
    qsizetype nameLength() const;
    // The entry a save makes active within list: the active identifier's, else the first.
    ApiConfiguration activeEntry(const QList<ApiConfiguration>& list) const;

    // The key of the settings text that refuses a field, or nothing.
    static std::optional<QString> validateDescription(const QString& text);
    static std::optional<QString> validateServer(const QString& text);
    // "POS · host": the trimmed name (or "Configuração") and the normalised server.
    static QString entryLabel(const ApiConfiguration& entry);

  private:
    void show(const QList<ApiConfiguration>& list, const ApiConfiguration& chosen);

    QList<ApiConfiguration> m_saved;
    std::optional<QString> m_activeId;
    QString m_name;
    QString m_server;
};
