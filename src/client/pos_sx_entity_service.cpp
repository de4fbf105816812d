/*
 * Maps each operation on the register to a Soap_Sx action and its text, and lets PosRequest::sx
 * build the request around them. The coroutines draw a fresh identifier from PosService, call the
 * matching builder and await a single send. They take their arguments by value, because the
 * coroutine frame must own them while the reply is pending. The helpers above the methods choose
 * the lookup action, find a form value by name and write the form as XML.
 */
#include "client/pos_sx_entity_service.h"

#include "client/pos_service.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_text.h"

namespace {

// Compares ranges instead of asking QChar::isLetter, which also accepts letters outside ASCII:
// "Codigo" passes as a plain name, "Código" does not.
bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A letter or "_" followed by letters, digits or "_": safe to write as an element name.
bool isPlainXmlName(const QString& name) {
    // The empty test must stay first, since front() needs at least one character.
    if (name.isEmpty() || !(isAsciiLetter(name.front()) || name.front() == u'_')) {
        return false;
    }
    for (const QChar c : name) {
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'_') {
            return false;
        }
    }
    return true;
}

// Names are compared exactly and the first match wins when a name is listed twice. Nothing is
// returned only for an absent name; a blank value comes back as it is.
std::optional<QString> valueOf(const PosEntityValues& values, QStringView name) {
    for (const auto& [key, value] : values) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

// The match is exact, so "readcity" is refused like any other unknown kind.
QString lookupAction(const QString& kind) {
    if (kind == u"ReadCountry") {
        return QStringLiteral("Soap_Sx.Ver_Paises");
    }
    if (kind == u"ReadActivity") {
        return QStringLiteral("Soap_Sx.Ver_Actividades");
    }
    if (kind == u"ReadState") {
        return QStringLiteral("Soap_Sx.Ver_Estados");
    }
    if (kind == u"ReadCity") {
        return QStringLiteral("Soap_Sx.Ver_Municipios");
    }
    throw ArgumentError(QStringLiteral("Lista de consulta desconhecida: \"%1\".").arg(kind),
                        QStringLiteral("action"));
}

// The entity form as one element; names that are not plain XML names and
// blank values are left out, every value is escaped.
QString entidadeFicha(const PosEntityValues& values) {
    // Fields keep the order of the form, and a name listed twice is written twice. For example,
    // ("Local", " Porto "), ("1x", "a"), ("Fax", " ") gives
    // <EntidadeFicha><Local>Porto</Local></EntidadeFicha>: the second name starts with a digit and
    // the third value is blank.
    QString out = QStringLiteral("<EntidadeFicha>");
    for (const auto& [name, value] : values) {
        const QString trimmed = value.trimmed();
        // The name is written into the tags unescaped, so this test is what keeps the element well
        // formed. Names are not trimmed, so one with a leading space is skipped.
        if (!isPlainXmlName(name) || trimmed.isEmpty()) {
            continue;
        }
        out += u'<';
        out += name;
        out += u'>';
        out += xmlPrettyEscape(trimmed);
        out += u"</";
        out += name;
        out += u'>';
    }
    out += u"</EntidadeFicha>";
    return out;
}

}  // namespace

PosRequest PosSxEntityService::searchEntitiesRequest(const GlobalData& session,
                                                     const QString& comId, const QString& text) {
    return PosRequest::sx(session, comId, QStringLiteral("Soap_Sx.Ver_Entidades"), text);
}

QCoro::Task<std::optional<QString>> PosSxEntityService::searchEntities(GlobalData session,
                                                                       QString text) {
    co_return co_await PosRequest::send(
        searchEntitiesRequest(session, PosService::newComId(session), text));
}

PosRequest PosSxEntityService::readEntityDetailRequest(const GlobalData& session,
                                                       const QString& comId,
                                                       const QString& entity) {
    return PosRequest::sx(session, comId, QStringLiteral("Soap_Sx.Ver_Entidade_Completa_a_0"),
                          entity);
}

QCoro::Task<std::optional<QString>> PosSxEntityService::readEntityDetail(GlobalData session,
                                                                         QString entity) {
    co_return co_await PosRequest::send(
        readEntityDetailRequest(session, PosService::newComId(session), entity));
}

PosRequest PosSxEntityService::readLookupRequest(const GlobalData& session, const QString& comId,
                                                 const QString& kind, const QString& query,
                                                 const std::optional<QString>& secondValue) {
    // Resolved first, so that an unknown kind throws before a request is built; in readLookup the
    // error reaches the caller through the awaited task.
    const QString action = lookupAction(kind);
    QString text = query.trimmed();
    // The second value counts for cities alone and is ignored for the other kinds. Query " Porto "
    // with second value " 13 " is sent as "Porto|13"; without a second value it is "Porto".
    if (kind == u"ReadCity" && secondValue && !secondValue->trimmed().isEmpty()) {
        text += u'|' + secondValue->trimmed();
    }
    return PosRequest::sx(session, comId, action, text);
}

QCoro::Task<std::optional<QString>> PosSxEntityService::readLookup(
    GlobalData session, QString kind, QString query, std::optional<QString> secondValue) {
    co_return co_await PosRequest::send(
        readLookupRequest(session, PosService::newComId(session), kind, query, secondValue));
}

PosRequest PosSxEntityService::saveEntityValuesRequest(const GlobalData& session,
                                                       const QString& comId, bool isNew,
                                                       const PosEntityValues& values) {
    // The code of the entity is looked for under "Entidade" first. "Codigo" is consulted only when
    // the form has no "Entidade" field at all, not when that field is blank.
    std::optional<QString> code = valueOf(values, u"Entidade");
    if (!code) {
        code = valueOf(values, u"Codigo");
    }
    // Creating sends an empty code even if the form holds one, while changing sends the trimmed
    // code. The form goes along in both cases, and still includes the code field when it is not
    // blank.
    return PosRequest::sx(session, comId,
                          isNew ? QStringLiteral("Soap_Sx.Criar_Entidade")
                                : QStringLiteral("Soap_Sx.Alterar_Entidade"),
                          isNew ? QString() : code.value_or(QString()).trimmed(),
                          entidadeFicha(values));
}

QCoro::Task<std::optional<QString>> PosSxEntityService::saveEntityValues(GlobalData session,
                                                                         bool isNew,
                                                                         PosEntityValues values) {
    co_return co_await PosRequest::send(
        saveEntityValuesRequest(session, PosService::newComId(session), isNew, values));
}
