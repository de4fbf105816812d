/*
 * Keeps the typed address, the query the map shows and the loaded address list apart, and calls
 * update() when they change. Text flows from setAddressText() through a debounce timer into
 * _locate(), which turns it into the map query; clear() and chooseAddress() set the text and go
 * there directly. _load() runs beside this and fills the list. After close() the m_closed flag
 * stops these paths.
 */
#include "sales/classic_delivery_state.h"

#include "foundation/clock.h"
#include "foundation/pos_exception.h"

#include <QUrl>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kNoAddresses = u"Sem moradas para esta entidade."_s;
const QString kNoMaps = u"Não foi possível abrir o Maps."_s;

}  // namespace

ClassicDeliveryState::ClassicDeliveryState(GlobalData session,
                                           std::optional<PosEntitySearchResult> entity,
                                           std::shared_ptr<UrlLauncher> launcher, PosReads reads,
                                           QObject* parent)
    : ScreenState(parent),
      m_session(std::move(session)),
      m_entity(std::move(entity)),
      m_launcher(std::move(launcher)),
      m_reads(std::move(reads)),
      m_provider(MapProvider::configured()) {}

ClassicDeliveryState::~ClassicDeliveryState() = default;

QString ClassicDeliveryState::_entityText() const {
    if (!m_entity) {
        return {};
    }
    QStringList parts;
    // Blank parts are dropped, so a name without a VAT number stands alone with no separator; when
    // both are blank the code is used.
    for (const QString& part : {m_entity->name.trimmed(), m_entity->vatNumber.trimmed()}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts.isEmpty() ? m_entity->code : parts.join(u" · "_s);
}

QCoro::Task<> ClassicDeliveryState::_load() {
    if (!m_entity || m_loadStarted || m_closed) {
        co_return;
    }
    // Not reset afterwards, so a failed load is not tried again on this state.
    m_loadStarted = true;
    m_loading = true;
    m_message.clear();
    update();
    // The state may be destroyed during the wait. The guard and the local copy of the reads live
    // in the coroutine, and the guard is tested before any member is touched again.
    const AliveGuard alive = aliveGuard();
    const PosReads reads = m_reads;
    std::optional<QString> failure;
    std::optional<QList<ClassicDeliveryAddress>> found;
    try {
        QCoro::Task<std::optional<QList<ClassicDeliveryAddress>>> reading =
            reads.classicDeliveryAddresses(m_session, m_entity->code);
        found = co_await reading;
    } catch (const std::exception& error) {
        failure = userTextOf(error);
    }
    if (!alive || m_closed) {
        co_return;
    }
    if (failure) {
        m_message = *failure;
    } else {
        // A reply without a list counts as an empty one and gets the same message.
        m_addresses = found.value_or(QList<ClassicDeliveryAddress>());
        m_message = m_addresses.isEmpty() ? kNoAddresses : QString();
    }
    m_loading = false;
    update();
}

void ClassicDeliveryState::setAddressText(const QString& text) {
    if (m_closed) {
        return;
    }
    m_addressText = text;
    cancelDebounce();
    // A fresh context replaces the old one, which restarts the wait: keystrokes at 0, 300 and 600
    // ms lead to one _locate() at 1300 ms.
    m_debounce = std::make_unique<QObject>();
    Clock::instance().callAfter(kDebounce, m_debounce.get(), [this] { _locate(); });
    update();
}

void ClassicDeliveryState::cancelDebounce() {
    m_debounce.reset();
}

void ClassicDeliveryState::_locate() {
    // Drops a timer still pending, so Enter or a tapped row is not followed by a second run.
    cancelDebounce();
    if (m_closed) {
        return;
    }
    // Text made of spaces becomes an empty query, which brings the placeholder back; the field
    // keeps its spaces.
    m_mapQuery = m_addressText.trimmed();
    update();
}

void ClassicDeliveryState::clear() {
    m_addressText.clear();
    _locate();
}

void ClassicDeliveryState::chooseAddress(int index) {
    if (index < 0 || index >= m_addresses.size()) {
        return;
    }
    m_addressText = m_addresses.at(index).text;
    _locate();
}

void ClassicDeliveryState::_openMaps() {
    const QString text = m_addressText.trimmed();
    if (text.isEmpty() || m_closed) {
        return;
    }
    const bool opened =
        m_provider && m_launcher &&
        m_launcher->open(QUrl::fromEncoded(m_provider->searchAddress(text).toUtf8()));
    if (!opened) {
        notify(kNoMaps);
    }
}

void ClassicDeliveryState::close() {
    m_closed = true;
    cancelDebounce();
}
