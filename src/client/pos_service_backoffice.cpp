/*
 * Builds and sends the back-office requests: entity and supplier lookups, vendor lookups, document
 * emails, stock entries, orders and customer records. The work is split in pairs: a builder turns
 * its arguments into a PosRequest without sending it, and a coroutine asks newComId for an
 * identifier, calls the builder and awaits PosRequest::send. The reply text comes back unparsed,
 * as the optional that send gives. No state is kept between calls; an order is saved line by line
 * and then closed by a separate request that repeats its entity and address.
 */
#include "client/pos_document_reference.h"
#include "client/pos_service.h"
#include "foundation/pos_exception.h"

namespace {

// Sent as the query of both SaveRequest and CloseRequest, so the lines and the closing name the
// same kind of request. It is data for the server, not a label to translate.
const QString kOrder = QStringLiteral("Encomenda");

// An element of the request with the value trimmed.
PosEnvelopeField trimmedField(const char* name, const QString& value) {
    // Only the ends are trimmed; spaces inside the value stay. A blank value still gives a field,
    // with empty content. The name is read as Latin-1, so it must keep to that character set.
    return {QString::fromLatin1(name), value.trimmed()};
}

// Treats a value of spaces like an empty one: with the fallback "Un", "  " gives "Un" and " kg "
// gives "kg". The fallback itself is returned untrimmed.
QString trimmedOr(const QString& value, const QString& fallback) {
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// Quantities and prices are typed with a decimal comma and sent with a point.
QString decimalPoint(const QString& number) {
    // Works on the text without parsing it, so the decimals stay as typed: " 2,50 " becomes
    // "2.50", and an empty string stays empty. trimmed() makes a new string, which leaves the
    // caller's value unchanged.
    return number.trimmed().replace(u',', u'.');
}

// ReadEntity and ReadSupplier differ only in the action.
PosRequest entitySearch(const GlobalData& session, const QString& comId, const QString& action,
                        const QString& text) {
    // The version matters here: readEntityDetailRequest also sends ReadEntity, but as "1.0" and
    // with an entity as its query. Changing "2.0" would blur the search with the detail request.
    return PosRequest::mobAction(session, comId, action, QStringLiteral("2.0"), text.trimmed());
}

}  // namespace

// The entity travels in its own field and the query stays empty, whereas readEntityDetailRequest
// passes the entity as the query.
PosRequest PosService::readEntityAddressesRequest(const GlobalData& session, const QString& comId,
                                                  const QString& entity) {
    return PosRequest::mobAction(session, comId, QStringLiteral("ReadAddress"),
                                 QStringLiteral("2.0"), QString(),
                                 {trimmedField("Entity", entity)});
}

// The arguments arrive by value, so the coroutine frame holds its own copies whatever the caller
// does with its own during the wait. The other coroutines here follow the same rule; keep it when
// adding one.
QCoro::Task<std::optional<QString>> PosService::readEntityAddresses(GlobalData session,
                                                                    QString entity) {
    co_return co_await PosRequest::send(
        readEntityAddressesRequest(session, newComId(session), entity));
}

PosRequest PosService::searchEntitiesRequest(const GlobalData& session, const QString& comId,
                                             const QString& text) {
    return entitySearch(session, comId, QStringLiteral("ReadEntity"), text);
}

// The text is not checked for being empty: a blank search is still sent, with an empty query.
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

// Reads one entity through the same action as the search; version "1.0" and the entity code as
// query make the difference.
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

// Puts its field list together by hand and passes it to PosRequest::mob instead of mobAction,
// because Version and State may be left out. With neither, the list is Action, Query, Empresa,
// User; with both it is Action, Version, Query, State, Empresa, User.
PosRequest PosService::readVendorLookupRequest(const GlobalData& session, const QString& comId,
                                               const QString& action, const QString& query,
                                               bool includeVersion,
                                               const std::optional<QString>& state) {
    PosEnvelopeFields fields = {trimmedField("Action", action)};
    // Version has to be added here to stand between Action and Query; fields are appended in the
    // order they are to have in the list.
    if (includeVersion) {
        fields.append(trimmedField("Version", QStringLiteral("1.0")));
    }
    fields.append(trimmedField("Query", query));
    // An absent state and an empty one differ: nullopt leaves the field out, while an empty string
    // adds a State field with no content.
    if (state) {
        fields.append(trimmedField("State", *state));
    }
    // These come from the session as they are, without the trimming the other fields get.
    fields.append({{QStringLiteral("Empresa"), session.empresa()},
                   {QStringLiteral("User"), session.utilizador()}});
    return PosRequest::mob(session, comId, fields);
}

// The state stays an optional all the way to the builder, so that the difference between absent
// and empty is not lost.
QCoro::Task<std::optional<QString>> PosService::readVendorLookup(GlobalData session, QString action,
                                                                 QString query, bool includeVersion,
                                                                 std::optional<QString> state) {
    co_return co_await PosRequest::send(
        readVendorLookupRequest(session, newComId(session), action, query, includeVersion, state));
}

// Accepts only an identifier that PosDocumentReference can normalize, and throws ArgumentError for
// the rest, so no request exists for a refused one.
PosRequest PosService::getDocumentEmailPayloadRequest(const GlobalData& session,
                                                      const QString& comId,
                                                      const QString& documentId,
                                                      const QString& language) {
    // From here on the normalized form is used, in the query and in the Document field alike, so
    // the two cannot differ. The raw documentId must not be sent.
    const std::optional<QString> document = PosDocumentReference::normalizeInternalId(documentId);
    if (!document) {
        throw ArgumentError(
            QStringLiteral("O envio por email exige o ID interno numérico do talão."),
            QStringLiteral("documentId"));
    }
    // A blank language falls back on the session's: "  " sends session.codigoLingua(), while " EN
    // " sends "EN".
    const QString languageCode = language.trimmed();
    return PosRequest::mobAction(
        session, comId, QStringLiteral("ReadDocumentEmailPayload"), QStringLiteral("1.0"),
        *document,
        {trimmedField("Document", *document),
         {QStringLiteral("Codigo_Lingua"),
          languageCode.isEmpty() ? session.codigoLingua() : languageCode}});
}

// The builder runs inside the coroutine, so its ArgumentError reaches the caller when the task is
// awaited, not at the call itself. Nothing has been sent by then.
QCoro::Task<std::optional<QString>> PosService::getDocumentEmailPayload(GlobalData session,
                                                                        QString documentId,
                                                                        QString language) {
    co_return co_await PosRequest::send(
        getDocumentEmailPayloadRequest(session, newComId(session), documentId, language));
}

// The number goes out twice, as the query and as VatNumber, trimmed both times. Its form is not
// checked here.
PosRequest PosService::searchDocumentEmailsByVatRequest(const GlobalData& session,
                                                        const QString& comId,
                                                        const QString& vatNumber) {
    return PosRequest::mobAction(session, comId, QStringLiteral("POS.Email.Candidates"),
                                 QStringLiteral("1.0"), vatNumber.trimmed(),
                                 {trimmedField("VatNumber", vatNumber)});
}

QCoro::Task<std::optional<QString>> PosService::searchDocumentEmailsByVat(GlobalData session,
                                                                          QString vatNumber) {
    co_return co_await PosRequest::send(
        searchDocumentEmailsByVatRequest(session, newComId(session), vatNumber));
}

// The entry's mode becomes the query. A blank entity is sent as "0" and a blank unit as "Un", but
// product and quantities have no fallback and go out empty. A quantity of "1,5" with no unit gives
// Qty "1.5" and Type "Un".
PosRequest PosService::saveStockRequest(const GlobalData& session, const QString& comId,
                                        const PosStockEntry& entry) {
    return PosRequest::mobAction(
        session, comId, QStringLiteral("SaveStock"), QStringLiteral("2.0"), entry.mode.trimmed(),
        {trimmedField("Entity", trimmedOr(entry.entity, QStringLiteral("0"))),
         trimmedField("Product", entry.product), trimmedField("Qty", decimalPoint(entry.quantity)),
         trimmedField("GrossQty", decimalPoint(entry.grossQuantity)),
         trimmedField("Type", trimmedOr(entry.unit, QStringLiteral("Un")))});
}

QCoro::Task<std::optional<QString>> PosService::saveStock(GlobalData session, PosStockEntry entry) {
    co_return co_await PosRequest::send(saveStockRequest(session, newComId(session), entry));
}

// Carries a single order line. Quantity, price and discount all go through decimalPoint, so "3,20"
// is sent as "3.20"; a new numeric field needs the same step. Unlike in saveStockRequest, a blank
// entity stays empty instead of becoming "0".
PosRequest PosService::saveRequestRequest(const GlobalData& session, const QString& comId,
                                          const OrderLine& line) {
    return PosRequest::mobAction(
        session, comId, QStringLiteral("SaveRequest"), QStringLiteral("2.0"), kOrder,
        {trimmedField("Entity", line.entity), trimmedField("Address", line.address),
         trimmedField("Product", line.product), trimmedField("Qty", decimalPoint(line.quantity)),
         trimmedField("Price", decimalPoint(line.price)),
         trimmedField("Type", trimmedOr(line.unit, QStringLiteral("Un"))),
         trimmedField("Discount", decimalPoint(line.discount))});
}

// An order of three lines takes three calls, each asking for its own identifier. Saving a line
// does not close the order; closeRequest does that.
QCoro::Task<std::optional<QString>> PosService::saveRequest(GlobalData session, OrderLine line) {
    co_return co_await PosRequest::send(saveRequestRequest(session, newComId(session), line));
}

// Contains no lines: besides the session and the identifier, only kOrder, the entity and the
// address say which order is meant. Address comes before entity in the parameters, and as both are
// strings, the compiler would not notice a swap.
PosRequest PosService::closeRequestRequest(const GlobalData& session, const QString& comId,
                                           const QString& address, const QString& entity) {
    return PosRequest::mobAction(
        session, comId, QStringLiteral("CloseRequest"), QStringLiteral("2.0"), kOrder,
        {trimmedField("Entity", entity), trimmedField("Address", address)});
}

// Keeps the builder's parameter order, address first, although the fields are sent with the entity
// first.
QCoro::Task<std::optional<QString>> PosService::closeRequest(GlobalData session, QString address,
                                                             QString entity) {
    co_return co_await PosRequest::send(
        closeRequestRequest(session, newComId(session), address, entity));
}

// Serves customers with and without a code. With the entity " 15 ", both the query and the Entity
// field are "15"; with a blank one the query is "0" while the Entity field stays empty.
PosRequest PosService::saveEntityRequest(const GlobalData& session, const QString& comId,
                                         const PosCustomerRecord& customer) {
    const QString entity = customer.entity.trimmed();
    // Type is fixed to "C", and Address_ and Date are sent empty. The two registrations and the
    // colour each go out under two field names filled from the same member, so a change to one of
    // a pair must be made to the other too.
    return PosRequest::mobAction(
        session, comId, QStringLiteral("SaveEntity"), QStringLiteral("2.0"),
        entity.isEmpty() ? QStringLiteral("0") : entity,
        {
            trimmedField("Entity", entity),
            trimmedField("Country", customer.country),
            trimmedField("Name", customer.name),
            trimmedField("Alias", customer.alias),
            trimmedField("Type", QStringLiteral("C")),
            trimmedField("Activity", customer.activity),
            trimmedField("VatNumber", customer.vatNumber),
            trimmedField("Address", customer.address),
            trimmedField("Number", customer.number),
            trimmedField("Address_", QString()),
            trimmedField("District", customer.district),
            trimmedField("State", customer.state),
            trimmedField("City", customer.city),
            trimmedField("ZipCode", customer.zipCode),
            trimmedField("Zip", customer.zip),
            trimmedField("Contact", customer.contact),
            trimmedField("Phone", customer.phone),
            trimmedField("Mobile", customer.mobile),
            trimmedField("Email", customer.email),
            trimmedField("Note", customer.note),
            trimmedField("Date", QString()),
            trimmedField("StateRegistration", customer.stateRegistration),
            trimmedField("MunicipalRegistration", customer.municipalRegistration),
            trimmedField("Inscricao_Estadual", customer.stateRegistration),
            trimmedField("Inscricao_Municipal", customer.municipalRegistration),
            trimmedField("Color", customer.color),
            trimmedField("Cor", customer.color),
        });
}

// The customer is copied into the coroutine, so a form may go on changing its own record while the
// request is under way.
QCoro::Task<std::optional<QString>> PosService::saveEntity(GlobalData session,
                                                           PosCustomerRecord customer) {
    co_return co_await PosRequest::send(saveEntityRequest(session, newComId(session), customer));
}
