/*
 * Makes changed copies of a session record, leaving the original as it was; switching company is
 * one such copy.
 */
#include "settings/global_data.h"

GlobalData::GlobalData(Fields fields) : m_fields(std::move(fields)) {}

GlobalData GlobalData::copyWith(const CompanyChange& change) const {
    Fields fields = m_fields;
    // Tests whether a value was given, not its content: a given empty string still replaces the
    // old header.
    if (change.header) {
        fields.header = *change.header;
    }
    if (change.description) {
        fields.description = *change.description;
    }
    if (change.empresa) {
        fields.empresa = *change.empresa;
    }
    return GlobalData(std::move(fields));
}

GlobalData GlobalData::copyWithCompany(const AccessibleCompany& company) const {
    return copyWith({.header = company.cabecalho,
                     .description = company.descricao,
                     .empresa = company.empresa});
}
