/*
 * Sets up the world the salesperson state tests share: a back office, a tax number service and the
 * stores that hold pending changes. startWorld() must come first, since sessions and states draw
 * on what it creates. Small builders then produce sessions, screen states and scripted table
 * replies.
 */
#include "salesperson_state_test.h"

#include "client/entity_tax_id_service.h"
#include "support/back_office_actions.h"
#include "support/task_outcome.h"

using namespace Qt::StringLiterals;

bool SalespersonStateTest::startWorld() {
    m_office = std::make_unique<SignedInBackOffice>();
    m_vies = std::make_unique<ViesStandIn>();
    m_secrets = std::make_shared<MemorySecureStore>();
    m_profile = std::make_shared<MemoryPreferenceStore>();
    // Comes after both stores are created, because the pending changes are built over them.
    restart();
    if (!m_vies->start() || !m_office->server().start()) {
        return false;
    }
    BackOfficeActions::openSampleShop(m_office->server());
    return true;
}

void SalespersonStateTest::stopWorld() {
    m_office.reset();
    m_vies.reset();
}

GlobalData SalespersonStateTest::session(const QString& level, const QString& vendedor,
                                         const QString& pos) const {
    GlobalData::Fields fields = SignedInBackOffice::signedInFields();
    fields.nivel = level;
    fields.vendedor = vendedor;
    fields.pos = pos;
    fields.pais = u"PT"_s;
    return m_office->session(fields);
}

// The same user and fields under another session key, as a second sign-in would give.
GlobalData SalespersonStateTest::signedInAgain() const {
    GlobalData::Fields fields = session().fields();
    fields.sessao = u"KEY-2"_s;
    return GlobalData(std::move(fields));
}

// Replaces only the object over the stores. What was written to them stays, as it would when the
// application starts again.
void SalespersonStateTest::restart() {
    m_pending = std::make_shared<PosPendingChanges>(m_secrets, ConfigService(m_profile));
}

std::unique_ptr<PosVendedorScreenState> SalespersonStateTest::makeState(GlobalData session) {
    PosVendedorScreenState::Dependencies deps;
    deps.pending = m_pending;
    deps.config = std::make_shared<ConfigService>(std::make_shared<MemoryPreferenceStore>());
    // The address is copied, so the factory does not depend on this fixture when it is called
    // later.
    const QUrl vies = m_vies->endpoint();
    deps.taxIdService = [vies] { return std::make_unique<EntityTaxIdService>(vies); };
    return std::make_unique<PosVendedorScreenState>(std::move(session), std::move(deps));
}

std::unique_ptr<PosVendedorScreenState> SalespersonStateTest::openedState() {
    auto state = makeState(session());
    // The lookups are awaited, so a test receives a state whose loading has ended.
    run(state->lookups().loadLookups());
    return state;
}

void SalespersonStateTest::run(QCoro::Task<> task) {
    POS_AWAIT(std::move(task));
}

ScriptedReply SalespersonStateTest::tableRows(const QString& operation, const QStringList& rows) {
    return ScriptedReply::result(operation,
                                 u"<NewDataSet>"_s + rows.join(QString()) + u"</NewDataSet>"_s);
}

QString SalespersonStateTest::row(const QList<std::pair<QString, QString>>& fields) {
    QString out = u"<Table>"_s;
    for (const auto& [name, value] : fields) {
        // Values are escaped so that an ampersand cannot break the reply, while names go in as
        // given. Both are filled in by one arg() call, so a value containing "%1" is not replaced
        // again.
        out += u"<%1>%2</%1>"_s.arg(name, value.toHtmlEscaped());
    }
    return out + u"</Table>"_s;
}
