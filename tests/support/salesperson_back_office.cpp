#include "support/salesperson_back_office.h"

#include "client/entity_tax_id_service.h"
#include "platform/memory_preference_store.h"
#include "support/back_office_actions.h"

bool SalespersonBackOffice::start() {
    if (!m_vies.start() || !m_office.server().start()) {
        return false;
    }
    // The sample shop is opened only once both servers listen.
    BackOfficeActions::openSampleShop(m_office.server());
    return true;
}

GlobalData SalespersonBackOffice::session(const QString& level) const {
    GlobalData::Fields fields = SignedInBackOffice::signedInFields();
    fields.nivel = level;
    fields.pais = QStringLiteral("PT");
    fields.utilizador = QStringLiteral("ana");
    return m_office.session(fields);
}

PosVendedorScreenState::Dependencies SalespersonBackOffice::dependencies() const {
    PosVendedorScreenState::Dependencies deps;
    // A new store for each call keeps one screen's settings from reaching another.
    deps.config = std::make_shared<ConfigService>(std::make_shared<MemoryPreferenceStore>());
    const QUrl vies = m_vies.endpoint();
    // The address is captured by value, so the factory does not refer back to this object.
    deps.taxIdService = [vies] { return std::make_unique<EntityTaxIdService>(vies); };
    return deps;
}

PosVendedorScreen* SalespersonBackOffice::makeScreen(const GlobalData& session) const {
    return new PosVendedorScreen(session, dependencies());
}
