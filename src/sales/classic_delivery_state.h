#pragma once

#include "client/classic_delivery_address.h"
#include "client/pos_entity_search_result.h"
#include "client/pos_reads.h"
#include "platform/url_launcher.h"
#include "sales/map_provider.h"
#include "settings/global_data.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The delivery view's state: the customer's delivery addresses as the back
// office keeps them, the address being typed and the one the map shows. It
// changes nothing on the server or in the workspace. The map follows the
// field 700 ms after the last keystroke, or at once on request.
class ClassicDeliveryState : public ScreenState {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kDebounce{700};

    ClassicDeliveryState(GlobalData session, std::optional<PosEntitySearchResult> entity,
                         std::shared_ptr<UrlLauncher> launcher, PosReads reads = PosReads(),
                         QObject* parent = nullptr);
    ~ClassicDeliveryState() override;

    const std::optional<PosEntitySearchResult>& entity() const { return m_entity; }
    // Name and VAT number joined by " · ", else the code; "" without an entity.
    QString _entityText() const;
    const QString& addressText() const { return m_addressText; }
    const QList<ClassicDeliveryAddress>& addresses() const { return m_addresses; }
    bool loading() const { return m_loading; }
    const QString& message() const { return m_message; }
    const QString& mapQuery() const { return m_mapQuery; }
    bool debouncing() const { return bool(m_debounce); }
    const std::optional<MapProvider>& provider() const { return m_provider; }

    // The addresses of the entity, once, at opening; nothing without one.
    QCoro::Task<> _load();
    // A keystroke: the map follows once the field rests.
    void setAddressText(const QString& text);
    // The map shows the field's text, trimmed, now.
    void _locate();
    // "Limpar": an empty field and the placeholder.
    void clear();
    // A tapped row fills the field and locates it.
    void chooseAddress(int index);
    // "Abrir Google Maps": the provider's search for the field's text in the browser.
    void _openMaps();
    // The view closed: no timer fires and no late reply lands.
    void close();

  private:
    void cancelDebounce();

    GlobalData m_session;
    std::optional<PosEntitySearchResult> m_entity;
    std::shared_ptr<UrlLauncher> m_launcher;
    PosReads m_reads;
    std::optional<MapProvider> m_provider;

    QString m_addressText;
    QList<ClassicDeliveryAddress> m_addresses;
    bool m_loading = false;
    QString m_message;
    QString m_mapQuery;
    // The pending timer's context: deleting it cancels the timer.
    std::unique_ptr<QObject> m_debounce;
    bool m_loadStarted = false;
    bool m_closed = false;
};
