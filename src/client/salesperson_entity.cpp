/*
 * Builds a customer from a reply row and lays one customer over another. fromRow looks each field
 * up through SalespersonReply::first under the element names the server may use, and mergedWith
 * settles each field through pick. Both return a new value and leave their input alone. A field
 * added to the struct has to be added to both functions, or it comes out empty.
 */
#include "client/salesperson_entity.h"

#include "client/salesperson_reply.h"

namespace {

// Blank text never overwrites: "Lisboa" against "  " stays "Lisboa", so a merge cannot clear a
// field. The trimming is only for the test; the winner is returned as it stands.
QString pick(const QString& mine, const QString& theirs) {
    return theirs.trimmed().isEmpty() ? mine : theirs;
}

}  // namespace

SalespersonEntity SalespersonEntity::fromRow(const XmlElement& row) {
    // The order of the names in a list gives no priority: the child that comes first in the row
    // wins, even when it is empty.
    const auto f = [&row](QStringList names) { return SalespersonReply::first(row, names); };
    // C++20 requires these initialisers in the order the header declares the fields, and one left
    // out gives an empty field without an error.
    return {
        .code = f({u"Entidade"_qs, u"Entity"_qs}),
        .name = f({u"Nome"_qs, u"Name"_qs}),
        .alias = f({u"Alias"_qs}),
        .taxId = f({u"Contribuinte"_qs, u"VatNumber"_qs, u"NIF"_qs}),
        .country = f({u"Pais"_qs, u"Country"_qs}),
        .activity = f({u"Actividade"_qs, u"Atividade"_qs, u"Activity"_qs}),
        .color = f({u"Cor"_qs, u"Color"_qs}),
        .address = f({u"Morada1"_qs, u"Morada"_qs, u"Address"_qs}),
        .number = f({u"Numero"_qs, u"Number"_qs}),
        .locality = f({u"Localidade"_qs, u"District"_qs}),
        .state = f({u"Estado_Descricao"_qs, u"StateDescription"_qs, u"Estado"_qs, u"State"_qs}),
        .city = f({u"Municipio_Descricao"_qs, u"Cidade_Descricao"_qs, u"CityDescription"_qs,
                   u"Municipio"_qs, u"Cidade"_qs, u"City"_qs}),
        .postalCode = f({u"Codigo_Postal"_qs, u"ZipCode"_qs, u"CP"_qs}),
        .postalDescription = f({u"Descricao_Postal"_qs, u"Zip"_qs}),
        .contact = f({u"Nome_Contacto"_qs, u"Contact"_qs}),
        .phone = f({u"Telefone"_qs, u"Phone"_qs}),
        .mobile = f({u"Telemovel"_qs, u"Mobile"_qs}),
        .email = f({u"E_Mail"_qs, u"Email"_qs}),
        .notes = f({u"Observacoes"_qs, u"Note"_qs}),
        .stateRegistration = f({u"Inscricao_Estadual"_qs, u"StateRegistration"_qs}),
        .municipalRegistration = f({u"Inscricao_Municipal"_qs, u"MunicipalRegistration"_qs}),
    };
}

// Not symmetric: where both sides have text, the argument's is kept, so the newer data belongs in
// the argument.
SalespersonEntity SalespersonEntity::mergedWith(const SalespersonEntity& o) const {
    return {
        .code = pick(code, o.code),
        .name = pick(name, o.name),
        .alias = pick(alias, o.alias),
        .taxId = pick(taxId, o.taxId),
        .country = pick(country, o.country),
        .activity = pick(activity, o.activity),
        .color = pick(color, o.color),
        .address = pick(address, o.address),
        .number = pick(number, o.number),
        .locality = pick(locality, o.locality),
        .state = pick(state, o.state),
        .city = pick(city, o.city),
        .postalCode = pick(postalCode, o.postalCode),
        .postalDescription = pick(postalDescription, o.postalDescription),
        .contact = pick(contact, o.contact),
        .phone = pick(phone, o.phone),
        .mobile = pick(mobile, o.mobile),
        .email = pick(email, o.email),
        .notes = pick(notes, o.notes),
        .stateRegistration = pick(stateRegistration, o.stateRegistration),
        .municipalRegistration = pick(municipalRegistration, o.municipalRegistration),
    };
}
