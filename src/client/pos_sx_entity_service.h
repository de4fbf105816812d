#pragma once

#include "client/pos_request.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The fields of an entity form, by name, in the form's order.
using PosEntityValues = QList<std::pair<QString, QString>>;

// The customer and supplier register over the SX operation: search, full
// record, reference lists and saving. Each xxxRequest builds the whole request
// with the given identifier; the action of the same name builds it with a new
// identifier and posts it once.
class PosSxEntityService {
  public:
    static PosRequest searchEntitiesRequest(const GlobalData& session, const QString& comId,
                                            const QString& text);
    static QCoro::Task<std::optional<QString>> searchEntities(GlobalData session, QString text);

    static PosRequest readEntityDetailRequest(const GlobalData& session, const QString& comId,
                                              const QString& entity);
    static QCoro::Task<std::optional<QString>> readEntityDetail(GlobalData session, QString entity);

    // kind: "ReadCountry", "ReadActivity", "ReadState" or "ReadCity" (a state
    // as second value narrows a city search); any other kind is an
    // ArgumentError before anything is sent.
    static PosRequest readLookupRequest(const GlobalData& session, const QString& comId,
                                        const QString& kind, const QString& query,
                                        const std::optional<QString>& secondValue = std::nullopt);
    static QCoro::Task<std::optional<QString>> readLookup(
        GlobalData session, QString kind, QString query,
        std::optional<QString> secondValue = std::nullopt);

    // Creates or changes an entity from its form. Only fields whose name is a
    // plain XML name and whose value is not blank are sent.
    static PosRequest saveEntityValuesRequest(const GlobalData& session, const QString& comId,
                                              bool isNew, const PosEntityValues& values);
    static QCoro::Task<std::optional<QString>> saveEntityValues(GlobalData session, bool isNew,
                                                                PosEntityValues values);
};
