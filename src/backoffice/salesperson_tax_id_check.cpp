/*
 * Checks a tax number for a country through a service and keeps one result, keyed by country and
 * trimmed number. validate() answers from a check in flight or from the stored result, and
 * otherwise starts run(), which stores what the service replies. An edit, a restart or a change of
 * country goes through reset(), which raises the generation so that a reply still on its way is
 * dropped.
 */
#include "backoffice/salesperson_tax_id_check.h"

#include "client/entity_tax_id_service.h"
#include "foundation/edge_runner.h"
#include "i18n/pos_text.h"

#include <QCoroSignal>
#include <QLocale>

using namespace Qt::StringLiterals;

// A VAT-number check in flight, whose outcome every caller that is not
// forced awaits instead of starting another.
class SalespersonTaxIdCheck::PendingCheck : public QObject {
    Q_OBJECT

  public:
    bool done = false;
    bool outcome = false;

    // The outcome is stored before the signal goes out, so a caller that comes later reads it
    // instead of waiting for a signal already sent.
    void finish(bool value) {
        done = true;
        outcome = value;
        emit finished(value);
    }

  signals:
    void finished(bool outcome);
};

namespace {

QString ui(const QString& key) {
    return PosText::of(QLocale()).ui(key);
}

// The pointer is taken by value so that the coroutine keeps the check alive while it waits, even
// after reset() or run() has let go of m_pending.
QCoro::Task<bool> awaitOutcome(std::shared_ptr<SalespersonTaxIdCheck::PendingCheck> pending) {
    if (pending->done) {
        co_return pending->outcome;
    }
    auto finished = qCoro(pending.get(), &SalespersonTaxIdCheck::PendingCheck::finished);
    const bool outcome = co_await finished;
    co_return outcome;
}

}  // namespace

SalespersonTaxIdCheck::SalespersonTaxIdCheck(std::unique_ptr<EntityTaxIdService> service,
                                             Country country, Found found)
    : m_service(std::move(service)), m_country(std::move(country)), m_found(std::move(found)) {}

SalespersonTaxIdCheck::~SalespersonTaxIdCheck() {
    m_service->dispose();
}

// Country "PT" and text " 123 " give "PT:123".
QString SalespersonTaxIdCheck::key() const {
    return m_country() + u":"_s + m_text.trimmed();
}

void SalespersonTaxIdCheck::edit(const QString& text) {
    m_text = text;
    reset(false);
}

void SalespersonTaxIdCheck::restart(const QString& text) {
    m_text = text;
    reset(true);
}

void SalespersonTaxIdCheck::countryChanged() {
    reset(true);
}

// An edit to the same text keeps the result and the check in flight. With countryChanged set, that
// test is skipped, so the same number is checked again for another country or customer.
void SalespersonTaxIdCheck::reset(bool countryChanged) {
    if (!countryChanged && m_text == m_lastText) {
        return;
    }
    m_lastText = m_text;
    ++m_generation;
    m_result.reset();
    m_key.reset();
    m_pending.reset();
    m_checking = false;
    update();
}

bool SalespersonTaxIdCheck::refused() const {
    return m_result && m_result->status == EntityTaxIdStatus::invalid;
}

std::optional<SalespersonTaxIdCheck::Message> SalespersonTaxIdCheck::message() const {
    // A forced check leaves the old result in place while it runs, so the checking note has to
    // come before it.
    if (m_checking) {
        return Message{ui(u"validatingTaxId"_s)};
    }
    if (!m_result) {
        return std::nullopt;
    }
    switch (m_result->status) {
        case EntityTaxIdStatus::checked:
            return Message{ui(u"taxIdValidated"_s)};
        case EntityTaxIdStatus::notRegistered:
            return Message{u"VIES: "_s + ui(u"noResults"_s)};
        case EntityTaxIdStatus::unavailable:
            return Message{u"VIES: "_s + PosText::of(QLocale()).connectionError()};
        case EntityTaxIdStatus::invalid:
            return Message{ui(u"taxIdInvalid"_s), true};
        default:
            return std::nullopt;
    }
}

QStringList SalespersonTaxIdCheck::messages() {
    return {ui(u"validatingTaxId"_s), ui(u"taxIdValidated"_s), u"VIES: "_s + ui(u"noResults"_s),
            u"VIES: "_s + PosText::of(QLocale()).connectionError(), ui(u"taxIdInvalid"_s)};
}

QCoro::Task<bool> SalespersonTaxIdCheck::validate(bool force) {
    if (!force && m_pending) {
        QCoro::Task<bool> shared = awaitOutcome(m_pending);
        const bool outcome = co_await shared;
        co_return outcome;
    }
    const QString current = key();
    if (!force && m_key == current) {
        co_return !refused();
    }
    const int generation = m_generation;
    m_checking = !m_text.trimmed().isEmpty();
    update();
    auto pending = std::make_shared<PendingCheck>();
    // Set before the start, because run() clears m_pending and may finish without suspending: set
    // afterwards, a finished check would stay there and answer later calls.
    m_pending = pending;
    EdgeRunner::start(
        [this, pending, current, generation]() -> QCoro::Task<> {
            QCoro::Task<bool> checking = run(current, generation);
            const bool outcome = co_await checking;
            pending->finish(outcome);
        },
        {});
    QCoro::Task<bool> waiting = awaitOutcome(pending);
    const bool outcome = co_await waiting;
    co_return outcome;
}

QCoro::Task<bool> SalespersonTaxIdCheck::run(QString checkedKey, int generation) {
    const AliveGuard alive = aliveGuard();
    QCoro::Task<EntityTaxIdResult> checking = m_service->validate(m_country(), m_text);
    const EntityTaxIdResult result = co_await checking;
    // The guard is tested first, since no member may be read once the object is gone. A reply for
    // an older generation or another key stores nothing.
    if (!alive || generation != m_generation || key() != checkedKey) {
        co_return false;
    }
    m_result = result;
    m_key = checkedKey;
    m_pending.reset();
    m_checking = false;
    // The result and its key are already in place here, so a validate() made from m_found for the
    // same country and number returns at once.
    if (result.status == EntityTaxIdStatus::checked) {
        m_found(result);
    }
    update();
    co_return result.status != EntityTaxIdStatus::invalid;
}

#include "salesperson_tax_id_check.moc"
