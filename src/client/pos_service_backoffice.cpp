#include "client/pos_document_reference.h"
#include "client/pos_service.h"
#include "foundation/pos_exception.h"

namespace {

const QString kOrder = QStringLiteral("Encomenda");

PosEnvelopeField field(const char* name, const QString& value) {
    return {QString::fromLatin1(name), value.trimmed()};
}

QString trimmedOr(const QString& value, const QString& fallback) {
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// Quantities and prices are typed with a decimal comma and sent with a point.
QString decimalPoint(const QString& number) {
    return number.trimmed().replace(u',', u'.');
}

// ReadEntity and ReadSupplier differ only in the action.
PosRequest entitySearch(const GlobalData& session, const QString& comId, const QString& action,
                        const QString& text) {
    return PosRequest::mobAction(session, comId, action, QStringLiteral("2.0"), text.trimmed());
}

}  // namespace

PosRequest PosService::readEntityAddressesRequest(const GlobalData& session, const QString& comId,
                                                  const QString& entity) {
    return PosRequest::mobAction(session, comId, QStringLiteral("ReadAddress"),
                                 QStringLiteral("2.0"), QString(), {field("Entity", entity)});
}

QCoro::Task<std::optional<QString>> PosService::readEntityAddresses(GlobalData session,
                                                                    QString entity) {
    co_return co_await PosRequest::send(
        readEntityAddressesRequest(session, newComId(session), entity));
}

PosRequest PosService::searchEntitiesRequest(const GlobalData& session, const QString& comId,
                                             const QString& text) {
    return entitySearch(session, comId, QStringLiteral("ReadEntity"), text);
}

QCoro::Task<std::optional<QString>> PosService::searchEntities(GlobalData session, QString text) {
    co_return co_await PosRequest::send(searchEntitiesRequest(session, newComId(session), text));
}

PosRequest PosService::searchSuppliersRequest(const GlobalData& session, const QString& comId,
                                              const QString& text) {
    return entitySearch(session, comId, QStringLiteral("ReadSupplier"), text);
}

QCoro::Task<std::optional<QString>> PosService::searchSuppliers(GlobalData session, QString text) {
    co_return co_await PosRequest::send(searchSuppliersRequest(session, newComId(session), text));
}

PosRequest PosService::readEntityDetailRequest(const GlobalData& session, const QString& comId,
                                               const QString& entity) {
    return PosRequest::mobAction(session, comId, QStringLiteral("ReadEntity"),
                                 QStringLiteral("1.0"), entity.trimmed());
}

QCoro::Task<std::optional<QString>> PosService::readEntityDetail(GlobalData session,
                                                                 QString entity) {
    co_return co_await PosRequest::send(
        readEntityDetailRequest(session, newComId(session), entity));
}

PosRequest PosService::readVendorLookupRequest(const GlobalData& session, const QString& comId,
                                               const QString& action, const QString& query,
                                               bool includeVersion,
                                               const std::optional<QString>& state) {
    PosEnvelopeFields fields = {field("Action", action)};
    if (includeVersion) {
        fields.append(field("Version", QStringLiteral("1.0")));
    }
    fields.append(field("Query", query));
    if (state) {
        fields.append(field("State", *state));
    }
    fields.append({{QStringLiteral("Empresa"), session.empresa()},
                   {QStringLiteral("User"), session.utilizador()}});
    return PosRequest::mob(session, comId, fields);
}

QCoro::Task<std::optional<QString>> PosService::readVendorLookup(GlobalData session, QString action,
                                                                 QString query, bool includeVersion,
                                                                 std::optional<QString> state) {
    co_return co_await PosRequest::send(
        readVendorLookupRequest(session, newComId(session), action, query, includeVersion, state));
}

PosRequest PosService::getDocumentEmailPayloadRequest(const GlobalData& session,
                                                      const QString& comId,
                                                      const QString& documentId,
                                                      const QString& language) {
    const std::optional<QString> document = PosDocumentReference::normalizeInternalId(documentId);
    if (!document) {
        throw ArgumentError(
            QStringLiteral("O envio por email exige o ID interno numérico do talão."),
            QStringLiteral("documentId"));
    }
    const QString languageCode = language.trimmed();
    return PosRequest::mobAction(
        session, comId, QStringLiteral("ReadDocumentEmailPayload"), QStringLiteral("1.0"),
        *document,
        {field("Document", *document),
         {QStringLiteral("Codigo_Lingua"),
          languageCode.isEmpty() ? session.codigoLingua() : languageCode}});
}

QCoro::Task<std::optional<QString>> PosService::getDocumentEmailPayload(GlobalData session,
                                                                        QString documentId,
                                                                        QString language) {
    co_return co_await PosRequest::send(
        getDocumentEmailPayloadRequest(session, newComId(session), documentId, language));
}

PosRequest PosService::searchDocumentEmailsByVatRequest(const GlobalData& session,
                                                        const QString& comId,
                                                        const QString& vatNumber) {
    return PosRequest::mobAction(session, comId, QStringLiteral("POS.Email.Candidates"),
                                 QStringLiteral("1.0"), vatNumber.trimmed(),
                                 {field("VatNumber", vatNumber)});
}

QCoro::Task<std::optional<QString>> PosService::searchDocumentEmailsByVat(GlobalData session,
                                                                          QString vatNumber) {
    co_return co_await PosRequest::send(
        searchDocumentEmailsByVatRequest(session, newComId(session), vatNumber));
}

PosRequest PosService::saveStockRequest(const GlobalData& session, const QString& comId,
                                        const StockEntry& entry) {
    return PosRequest::mobAction(
        session, comId, QStringLiteral("SaveStock"), QStringLiteral("2.0"), entry.mode.trimmed(),
        {field("Entity", trimmedOr(entry.entity, QStringLiteral("0"))),
         field("Product", entry.product), field("Qty", decimalPoint(entry.quantity)),
         field("GrossQty", decimalPoint(entry.grossQuantity)),
         field("Type", trimmedOr(entry.unit, QStringLiteral("Un")))});
}

QCoro::Task<std::optional<QString>> PosService::saveStock(GlobalData session, StockEntry entry) {
    co_return co_await PosRequest::send(saveStockRequest(session, newComId(session), entry));
}

PosRequest PosService::saveRequestRequest(const GlobalData& session, const QString& comId,
                                          const OrderLine& line) {
    return PosRequest::mobAction(
        session, comId, QStringLiteral("SaveRequest"), QStringLiteral("2.0"), kOrder,
        {field("Entity", line.entity), field("Address", line.address),
         field("Product", line.product), field("Qty", decimalPoint(line.quantity)),
         field("Price", decimalPoint(line.price)),
         field("Type", trimmedOr(line.unit, QStringLiteral("Un"))),
         field("Discount", decimalPoint(line.discount))});
}

QCoro::Task<std::optional<QString>> PosService::saveRequest(GlobalData session, OrderLine line) {
    co_return co_await PosRequest::send(saveRequestRequest(session, newComId(session), line));
}

PosRequest PosService::closeRequestRequest(const GlobalData& session, const QString& comId,
                                           const QString& address, const QString& entity) {
    return PosRequest::mobAction(session, comId, QStringLiteral("CloseRequest"),
                                 QStringLiteral("2.0"), kOrder,
                                 {field("Entity", entity), field("Address", address)});
}

QCoro::Task<std::optional<QString>> PosService::closeRequest(GlobalData session, QString address,
                                                             QString entity) {
    co_return co_await PosRequest::send(
        closeRequestRequest(session, newComId(session), address, entity));
}

PosRequest PosService::saveEntityRequest(const GlobalData& session, const QString& comId,
                                         const CustomerRecord& customer) {
    const QString entity = customer.entity.trimmed();
    return PosRequest::mobAction(session, comId, QStringLiteral("SaveEntity"),
                                 QStringLiteral("2.0"),
                                 entity.isEmpty() ? QStringLiteral("0") : entity,
                                 {
                                     field("Entity", entity),
                                     field("Country", customer.country),
                                     field("Name", customer.name),
                                     field("Alias", customer.alias),
                                     field("Type", QStringLiteral("C")),
                                     field("Activity", customer.activity),
                                     field("VatNumber", customer.vatNumber),
                                     field("Address", customer.address),
                                     field("Number", customer.number),
                                     field("Address_", QString()),
                                     field("District", customer.district),
                                     field("State", customer.state),
                                     field("City", customer.city),
                                     field("ZipCode", customer.zipCode),
                                     field("Zip", customer.zip),
                                     field("Contact", customer.contact),
                                     field("Phone", customer.phone),
                                     field("Mobile", customer.mobile),
                                     field("Email", customer.email),
                                     field("Note", customer.note),
                                     field("Date", QString()),
                                     field("StateRegistration", customer.stateRegistration),
                                     field("MunicipalRegistration", customer.municipalRegistration),
                                     field("Inscricao_Estadual", customer.stateRegistration),
                                     field("Inscricao_Municipal", customer.municipalRegistration),
                                     field("Color", customer.color),
                                     field("Cor", customer.color),
                                 });
}

QCoro::Task<std::optional<QString>> PosService::saveEntity(GlobalData session,
                                                           CustomerRecord customer) {
    co_return co_await PosRequest::send(saveEntityRequest(session, newComId(session), customer));
}
