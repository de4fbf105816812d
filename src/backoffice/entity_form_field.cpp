/*
 * Holds the fixed table of the entity form's fields and the headings of its sections. The table is
 * built on the first call of all() and handed out by reference from then on. Each row ties a
 * record key to its section, its label and its kind of input, so adding or moving a field is a
 * change of one row.
 */
#include "backoffice/entity_form_field.h"

using namespace Qt::StringLiterals;

const QList<EntityFormField>& EntityFormField::all() {
    using S = Section;
    using I = Input;
    // A function-local static is initialised once, even with several threads calling, and the
    // reference returned stays good until the program ends. A row that leaves out the last value
    // is not required. Rows of one section need not stand together: Tipo_Preco is comercial but
    // stands between fiscal and morada, so grouping by section has to look through the whole list.
    static const QList<EntityFormField> fields = {
        {u"Entidade"_s, S::identificacao, u"Código"_s, I::text, {u"Codigo"_s, u"Entity"_s}},
        {u"Nome"_s, S::identificacao, u"Nome"_s, I::text, {u"Descricao"_s, u"Name"_s}, true},
        {u"Alias"_s, S::identificacao, u"Nome abreviado"_s, I::text, {}},
        {u"Contribuinte"_s, S::fiscal, u"Contribuinte"_s, I::text, {u"VatNumber"_s, u"NIF"_s}},
        {u"Pais"_s, S::fiscal, u"País"_s, I::choice, {u"Country"_s}},
        {u"Actividade"_s, S::fiscal, u"Atividade"_s, I::choice, {u"Activity"_s}},
        {u"Tipo_Preco"_s, S::comercial, u"Tipo preço"_s, I::text, {}},
        {u"Morada1"_s, S::morada, u"Morada"_s, I::text, {u"Morada"_s, u"Address"_s}, true},
        {u"Numero"_s, S::morada, u"Número"_s, I::text, {}},
        {u"Morada2"_s, S::morada, u"Complemento"_s, I::text, {u"Address_"_s}},
        {u"Localidade"_s, S::morada, u"Localidade"_s, I::text, {u"District"_s}, true},
        {u"Estado"_s, S::morada, u"Estado"_s, I::choice, {u"State"_s}},
        {u"Municipio"_s, S::morada, u"Município"_s, I::choice, {u"City"_s}},
        {u"Codigo_Postal"_s, S::morada, u"Código postal"_s, I::text, {u"ZipCode"_s, u"CP"_s}, true},
        {u"Descricao_Postal"_s, S::morada, u"Descrição postal"_s, I::text, {u"Zip"_s}, true},
        {u"Nome_Contacto"_s, S::contactos, u"Contacto"_s, I::text, {u"Contact"_s}},
        {u"Telefone"_s, S::contactos, u"Telefone"_s, I::phone, {u"Phone"_s}},
        {u"Telemovel"_s, S::contactos, u"Telemóvel"_s, I::phone, {u"Mobile"_s}},
        {u"E_Mail"_s, S::contactos, u"E-mail"_s, I::email, {u"Email"_s}},
        {u"Prazo_Pagamento"_s, S::comercial, u"Prazo pagamento"_s, I::number, {}},
        {u"Limite_Credito"_s, S::comercial, u"Limite crédito"_s, I::number, {}},
        {u"Desconto1"_s, S::comercial, u"Desconto 1"_s, I::number, {}},
        {u"Desconto2"_s, S::comercial, u"Desconto 2"_s, I::number, {}},
        {u"Vendedor"_s, S::comercial, u"Vendedor"_s, I::text, {}},
        {u"Zona"_s, S::comercial, u"Zona"_s, I::text, {}},
        {u"Observacoes"_s, S::observacoes, u"Observações"_s, I::multiLine, {u"Note"_s}},
    };
    return fields;
}

QString EntityFormField::sectionTitle(Section section) {
    // There is no default case, so a compiler that checks enum switches can point out a section
    // added without a title.
    switch (section) {
        case Section::identificacao:
            return u"Identificação"_s;
        case Section::fiscal:
            return u"Fiscal"_s;
        case Section::morada:
            return u"Morada"_s;
        case Section::contactos:
            return u"Contactos"_s;
        case Section::comercial:
            return u"Comercial"_s;
        case Section::observacoes:
            return u"Observações"_s;
    }
    // Reached only with a value that is none of the enumerators; the title is then a null string.
    return {};
}
