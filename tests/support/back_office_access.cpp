/*
 * Gives the test back office server its answer to the "Access" request, a sign-in checked against
 * the users of the test's world. A match returns the user's companies and access record, a
 * mismatch an error element, both in the same SOAP envelope.
 */
#include "support/back_office_access.h"

#include "foundation/xml_text.h"
#include "support/back_office_world.h"
#include "support/test_back_office_server.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Only the value is escaped; the name must already be a valid tag. Both are filled in at once, so
// a "%1" inside a value is left alone.
QString element(const QString& name, const QString& value) {
    return QStringLiteral("<%1>%2</%1>").arg(name, xmlPrettyEscape(value));
}

// The result goes in unescaped, so it must be finished XML, as element and signedIn build it.
QString reply(const QString& result) {
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           u"<soap:Body><AccessResponse xmlns=\"http://tempuri.org/\"><AccessResult>"_s +
           result + u"</AccessResult></AccessResponse></soap:Body></soap:Envelope>"_s;
}

// User id 7 at the second sign-in gets the session "S7-2".
QString signedIn(const BackOfficeUser& user, int sessionNumber) {
    QString companies;
    for (const BackOfficeUser::Company& company : user.companies) {
        companies += u"<EmpresaAcesso>"_s + element(u"EMPRESA"_s, company.code) +
                     element(u"NOME"_s, company.name) + element(u"CABECALHO"_s, company.header) +
                     u"</EmpresaAcesso>"_s;
    }
    return u"<Empresas>"_s + companies + u"</Empresas><Acesso>"_s +
           element(u"Empresa"_s, user.company) +
           element(u"Sessao"_s, u"S%1-%2"_s.arg(user.userId).arg(sessionNumber)) +
           element(u"Codigo_Lingua"_s, user.languageCode) + element(u"Lingua"_s, u"Português"_s) +
           element(u"UserID"_s, user.userId) + element(u"Pais"_s, user.country) +
           element(u"Utilizador"_s, user.name) + element(u"Tela"_s, u"1"_s) +
           element(u"Nivel"_s, user.level) + element(u"Descricao"_s, user.companyName) +
           element(u"Caminho"_s, u"https://127.0.0.1/pos"_s) + element(u"Tela1"_s, u"0"_s) +
           element(u"Cabecalho"_s, user.header) + element(u"POS"_s, user.pos) +
           element(u"Vendedor"_s, user.vendedor) + element(u"iStock"_s, user.stock) +
           u"</Acesso>"_s;
}

}  // namespace

void BackOfficeAccess::install(TestBackOfficeServer& server) {
    // The counter lives in the handler and is shared by all users. It grows on successful sign-ins
    // alone, so repeated ones get different sessions.
    server.setHandler(u"Access"_s, [sessions = 0](const RecordedRequest& request,
                                                  BackOfficeWorld& world) mutable {
        const QString username = request.element(u"Username");
        const QString password = request.element(u"Password");
        for (const BackOfficeUser& user : world.users) {
            // The user name ignores case, the password does not, and the first match wins.
            if (user.username.compare(username, Qt::CaseInsensitive) == 0 &&
                user.password == password) {
                return ScriptedReply::text(reply(signedIn(user, ++sessions)));
            }
        }
        return ScriptedReply::text(
            reply(element(u"Erro"_s, u"Utilizador ou palavra-passe incorretos."_s)));
    });
}
