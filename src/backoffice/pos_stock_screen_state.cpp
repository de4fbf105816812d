/*
 * Holds what a stock terminal works with, namely mode, company, supplier, quantities, found
 * products and spoken lines, and turns it into product searches and stock entries for the server.
 * Typed, submitted, spoken and scanned terms all pass through fetchProducts, which fills the
 * product list. sendProduct then builds an entry from the current mode, supplier and quantities,
 * and the result is told through the one status text. The server work runs in coroutines, so those
 * that touch the object after a wait take an alive guard first. A company counter and a search
 * number let a late reply be recognised and kept off the screen.
 */
#include "backoffice/pos_stock_screen_state.h"

#include "backoffice/pos_supplier_search_screen.h"
#include "backoffice/stock_barcode_scanner_page.h"
#include "client/pos_change_context.h"
#include "client/pos_change_uncertain_exception.h"
#include "client/pos_changes.h"
#include "client/pos_pending_change.h"
#include "client/pos_product_reader.h"
#include "client/pos_reads.h"
#include "foundation/clock.h"
#include "foundation/edge_runner.h"
#include "i18n/pos_text.h"
#include "platform/media_module.h"
#include "settings/pos_access_policy.h"
#include "ui/frame_locale.h"
#include "ui/message_dialog.h"
#include "ui/navigator.h"
#include "ui/routes.h"

#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kDefaultSpeechLocale = u"pt-PT"_s;
// Also compared with the current status in dropSupplierRequired, so it has to be set unchanged:
// with anything added to it, filling in the supplier would no longer clear it.
const QString kSupplierRequired = u"Na entrada, informe o fornecedor."_s;
const QString kQuantityRequired = u"Informe uma quantidade."_s;
const QString kSpeechUnavailable = u"O reconhecimento de voz não está disponível."_s;
const QString kListening = u"A ouvir stock..."_s;
const QString kUnreadableVoice =
    u"Não consegui ler. Use por exemplo: 45 do L50 ou 1200 do por1234 cor 0."_s;
const QString kCloseNotOffered =
    u"Falta expor no Soap_Mob a action oficial de fecho de documentos de stock. "
    "Não fechei por SQL direto."_s;
// As long as the stock quantities a server writes, for the room kept for them.
const QString kLongQuantity = u"-0000000.000"_s;

// The texts are looked up for the default locale at each call, so a change of language shows from
// the next status on.
QString ui(const QString& key, const PosTextParams& params = {}) {
    return PosText::of(QLocale()).ui(key, params);
}

// A decimal number with a point; text that is no finite number gives none.
std::optional<double> decimalOf(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString pointed(const QString& text) {
    return text.trimmed().replace(u',', u'.');
}

// This text and the ones below are built in functions because both the sends and
// statusesWhileListed need them; a wording changed here reaches the two alike.
QString sendingText(const QString& description) {
    return u"A enviar "_s + description + u"..."_s;
}

QString sentText(const QString& description) {
    return description + u" enviado com sucesso."_s;
}

QString notSentText(const QString& description) {
    return u"Não foi possível enviar "_s + description + u"."_s;
}

QString noStockText(const QString& description) {
    return ui(u"productNoStock"_s, {{u"product"_s, description}});
}

QString stockOnServerText(const QString& description, const QString& quantity) {
    return PosChangeUncertainException::kText + u" Stock de "_s + description +
           u" no servidor: "_s + quantity + u"."_s;
}

// A line as the status of a send still unconfirmed names it.
QString lineWhat(const QString& description, const QString& quantity, const QString& unit) {
    return description + u" ("_s + quantity + u' ' + unit + u')';
}

QString voiceLinesText(qsizetype count) {
    return QString::number(count) + u" linha(s) adicionada(s) por voz/texto."_s;
}

}  // namespace

// m_typing calls back into searchProducts with the typed text, so a search after a pause takes the
// same path as a submitted one.
PosStockScreenState::PosStockScreenState(GlobalData session, Dependencies dependencies,
                                         QObject* parent)
    : ScreenState(parent),
      m_session(std::move(session)),
      m_dependencies(std::move(dependencies)),
      m_typing(kSearchPause, [this](QString text) { return searchProducts(std::move(text)); }) {}

// A destructor cannot wait, so the stop is started on its own. The recognizer may be the shared
// instance, which would otherwise go on listening after this object is gone.
PosStockScreenState::~PosStockScreenState() {
    if (recognizer().isListening()) {
        EdgeRunner::start(recognizer().stop(), {});
    }
}

bool PosStockScreenState::truthy(const QString& text) {
    return PosAccessPolicy::enabled(text);
}

bool PosStockScreenState::canUseStock() const {
    return PosAccessPolicy::allows(PosTerminal::stock, m_session.nivel(), m_session.pos(),
                                   m_session.vendedor());
}

// Takes the success mark away with every new text. A success therefore has to write m_status and
// the mark itself, as sendProduct does.
void PosStockScreenState::setStatus(std::optional<QString> status) {
    m_status = std::move(status);
    m_statusReportsSuccess = false;
    update();
}

// --- mode and company ------------------------------------------------------

void PosStockScreenState::chooseMode(PosStockMode mode) {
    // Going to inventory drops the listed products without stock control at once. Going back to
    // entrance does not bring them back; they return with the next search.
    m_mode = mode;
    if (mode == PosStockMode::inventory) {
        m_products.removeIf([](const ProdutoPos& product) { return !product.hasStockEnabled(); });
    }
    setStatus(std::nullopt);
}

// Code "1" with name "Loja" gives "1 · Loja"; an empty name, or one equal to the code, gives the
// code alone.
QString PosStockScreenState::companyLabel(const AccessibleCompany& company) {
    const QString code = company.empresa.trimmed();
    const QString name = company.descricao.trimmed();
    if (name.isEmpty() || name == code) {
        return code;
    }
    return code + u" · "_s + name;
}

QCoro::Task<> PosStockScreenState::chooseCompany(QString code) {
    // Choosing the active company again must change nothing, or its unconfirmed count, supplier
    // and products would be lost.
    if (code == m_session.empresa()) {
        co_return;
    }
    // A code that is not among the session's companies is still taken, with its other fields left
    // empty.
    AccessibleCompany chosen{code, {}, {}};
    for (const AccessibleCompany& company : m_session.companies()) {
        if (company.empresa == code) {
            chosen = company;
            break;
        }
    }
    // The earlier company's count is over: what of it is unconfirmed is not repeated.
    EdgeRunner::start(
        m_dependencies.pending->end(m_session, PosChangeContext::stockCount(m_session)), {});
    // Has to follow the end call above, whose context is built from the session of the company
    // being left.
    m_session = m_session.copyWithCompany(chosen);
    // A counter and not the company code: after switching from A to B and back to A the code would
    // match again, and a reply from before the switches would pass as current.
    ++m_companyGeneration;
    // Supplier and products were found under the earlier company and must not go into an entry for
    // the new one.
    m_supplierNumber.clear();
    m_supplierName.reset();
    m_products.clear();
    // The earlier company's search is dropped when it answers.
    m_loading = false;
    setStatus(u"Empresa ativa: "_s + companyLabel(chosen));
    // The same minimum of two characters as in fetchProducts, counted after trimming.
    if (m_searchText.trimmed().size() >= 2) {
        QCoro::Task<> search = searchProducts(m_searchText);
        co_await search;
    }
}

// --- supplier ----------------------------------------------------------------

void PosStockScreenState::editSupplierNumber(const QString& text) {
    m_supplierNumber = text;
    // The name belongs to the number picked in the supplier search; once the number is edited by
    // hand it may name somebody else.
    m_supplierName.reset();
    dropSupplierRequired();
    update();
}

// Clears only the request for a supplier and leaves any other status alone. It does not call
// update, so its callers do that afterwards.
void PosStockScreenState::dropSupplierRequired() {
    if (!m_supplierNumber.trimmed().isEmpty() && m_status == kSupplierRequired) {
        m_status.reset();
    }
}

QCoro::Task<> PosStockScreenState::searchSupplier(Navigator& navigator) {
    const AliveGuard alive = aliveGuard();
    const QString company = m_session.empresa();
    auto* page = new PosSupplierSearchScreen(m_session, m_dependencies.transport);
    QCoro::Task<std::optional<PosEntitySearchResult>> choosing =
        navigator.push<PosEntitySearchResult>(page);
    const std::optional<PosEntitySearchResult> chosen = co_await choosing;
    // The page searched with the session it was opened with, so a supplier picked there is dropped
    // if the company has changed since. The alive check has to stand before the read of m_session.
    if (!chosen || !alive || m_session.empresa() != company) {
        co_return;
    }
    m_supplierNumber = chosen->code;
    m_supplierName = chosen->name;
    dropSupplierRequired();
    update();
}

// --- product search ----------------------------------------------------------

void PosStockScreenState::editSearch(const QString& text) {
    // Stored at once, without the typing pause, so a company switch in the meantime searches for
    // the newest text.
    m_searchText = text;
    m_typing.edit(text);
}

QCoro::Task<> PosStockScreenState::submitSearch(QString text) {
    m_searchText = text;
    QCoro::Task<> search = searchProducts(text);
    co_await search;
}

// For callers that need only the screen updated; the list itself is dropped here, while
// applyStockBarcodeScan calls fetchProducts directly to get it.
QCoro::Task<> PosStockScreenState::searchProducts(QString text) {
    QCoro::Task<std::optional<QList<ProdutoPos>>> fetching = fetchProducts(text);
    co_await fetching;
}

QCoro::Task<std::optional<QList<ProdutoPos>>> PosStockScreenState::fetchProducts(QString text) {
    // The result tells three cases apart: no value for a failed search, an empty list for a term
    // too short or without matches, and otherwise the products. The caller gets the list of its
    // own search even when a later one has taken over the screen.
    const AliveGuard alive = aliveGuard();
    const QString term = text.trimmed();
    // Numbered before the length check, so that emptying the field also overtakes a search still
    // under way; otherwise its reply would fill the list again.
    const int search = m_typing.begin();
    if (term.size() < 2) {
        m_products.clear();
        // A search still waiting for its reply is overtaken and shows nothing.
        m_loading = false;
        update();
        co_return QList<ProdutoPos>();
    }
    const int company = m_companyGeneration;
    // Copied because m_session may be replaced during the wait; the request stays with the company
    // it was started for.
    const GlobalData session = m_session;
    const std::shared_ptr<const SoapTransport> transport = m_dependencies.transport;
    m_loading = true;
    setStatus(std::nullopt);
    // No reply, or none the search can read, is a failed search: "no
    // product found" would send the clerk to count or book under another.
    std::optional<QList<ProdutoPos>> list;
    try {
        QCoro::Task<std::optional<QList<ProdutoPos>>> reading =
            PosReads(transport).stockProducts(session, term);
        const std::optional<QList<ProdutoPos>> read = co_await reading;
        if (!alive) {
            co_return std::nullopt;
        }
        // The mode is the one at arrival.
        if (read) {
            list = PosProductReader::stockList(*read, m_mode == PosStockMode::inventory);
        }
    } catch (...) {
        // An exception counts the same as a missing reply, and both end in the search-failed text.
        list.reset();
    }
    // A reply overtaken by a later search, or by a company switch, is not
    // shown; the caller still has the products of its own search.
    if (!alive || company != m_companyGeneration || !m_typing.isNewest(search)) {
        co_return list;
    }
    // A failed search empties the list too, so the products of an earlier term do not stay under
    // the failure text.
    m_products = list.value_or(QList<ProdutoPos>());
    m_loading = false;
    if (!list || list->isEmpty()) {
        m_status = ui(!list ? u"productSearchFailed"_s : u"noProductsFound"_s);
        m_statusReportsSuccess = false;
    }
    update();
    co_return list;
}

// "AGUA_1L" is shown as "AGUA 1L". A description that is blank, or made of underscores alone,
// gives way to the reference.
QString PosStockScreenState::productDescription(const ProdutoPos& product) {
    const QString description = QString(product.descricao).replace(u'_', u' ').trimmed();
    return description.isEmpty() ? product.referencia.trimmed() : description;
}

// Gives status texts that can appear over the listed products, filled with long values such as a
// count of 999, so that enough room can be kept for them. A new status shown over the cards
// belongs here as well.
QStringList PosStockScreenState::statusesWhileListed(const QString& description) const {
    const QString afterSend = PosText(QLocale()).inventoryWebCloseAfterSend();
    QStringList statuses = {
        kSupplierRequired,
        kQuantityRequired,
        kSpeechUnavailable,
        kListening,
        kUnreadableVoice,
        kCloseNotOffered,
        voiceLinesText(999),
        PosChangeUncertainException::kText,
        FrameLocale::placeText().inventoryWebCloseAfterSend(),
        ui(u"barcodeNoProduct"_s),
        ui(u"barcodeMultipleProducts"_s),
        sendingText(description),
        sentText(description),
        notSentText(description),
        noStockText(description),
        stockOnServerText(description, kLongQuantity),
        // Any day but today: the time with its day.
        PosPendingChangeText::unconfirmed(
            {{.what = lineWhat(description, kLongQuantity, kDefaultUnit),
              .lostAt = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC)}}),
    };
    // The repeat wording changes the text's length, so these outcomes are listed a second time in
    // that form.
    for (const QString& outcome :
         {kCloseNotOffered, PosChangeUncertainException::kText, afterSend, sentText(description),
          notSentText(description), stockOnServerText(description, kLongQuantity)}) {
        statuses.append(PosPendingChangeText::repeated(outcome));
    }
    return statuses;
}

// --- quantities ----------------------------------------------------------------

void PosStockScreenState::editQuantity(const QString& text) {
    // Kept exactly as typed; it is read as a number only when a product is sent.
    m_quantity = text;
}

void PosStockScreenState::editGrossQuantity(const QString& text) {
    m_grossQuantity = text;
}

void PosStockScreenState::chooseUnit(const QString& unit) {
    m_unit = unit.isEmpty() ? kDefaultUnit : unit;
    update();
}

// Returns text and not a number, so the digits go out as typed: "2,50" becomes "2.50". Blank or
// unreadable text gives the fallback.
QString PosStockScreenState::normalizeNumber(const QString& text, const QString& fallback) {
    const QString normalized = pointed(text);
    return decimalOf(normalized) ? normalized : fallback;
}

// Text that is no number counts as 0, which suits the tests for a quantity above zero in
// sendProduct.
double PosStockScreenState::parseNumber(const QString& text) {
    return decimalOf(pointed(text)).value_or(0.0);
}

// --- sending -------------------------------------------------------------------

QCoro::Task<> PosStockScreenState::sendProduct(ProdutoPos product, Navigator* navigator,
                                               bool askClose, std::optional<QString> ownQuantity) {
    const AliveGuard alive = aliveGuard();
    const QString description = productDescription(product);
    // This check and the two below return before m_sending is set, so a refused send leaves
    // nothing to undo.
    if (!product.hasStockEnabled()) {
        setStatus(noStockText(description));
        co_return;
    }
    // Only an entrance needs the supplier, whose number becomes the entry's entity; a count is
    // sent with "0" there.
    if (m_mode == PosStockMode::entrance && m_supplierNumber.trimmed().isEmpty()) {
        setStatus(kSupplierRequired);
        co_return;
    }
    // A blank quantity means 1 and a blank gross quantity 0, so sending with both fields empty
    // enters one unit. A quantity handed in by the caller goes before the field.
    const QString quantity = normalizeNumber(ownQuantity.value_or(m_quantity), u"1"_s);
    const QString gross = normalizeNumber(m_grossQuantity, u"0"_s);
    // One of the two above zero is enough: quantity "0" with gross "12" is sent, "0" with "0" is
    // not.
    if (!(parseNumber(quantity) > 0) && !(parseNumber(gross) > 0)) {
        setStatus(kQuantityRequired);
        co_return;
    }
    m_sending = true;
    setStatus(sendingText(description));

    const bool entrance = m_mode == PosStockMode::entrance;
    // Filled in before the wait, so later edits to supplier, unit or mode do not change what is
    // being sent.
    const PosStockEntry entry{
        .entity = entrance ? m_supplierNumber.trimmed() : u"0"_s,
        .grossQuantity = gross,
        .quantity = quantity,
        .mode = entrance ? u"Entrance"_s : u"Stock"_s,
        .product = product.referencia.trimmed(),
        .unit = m_unit,
    };
    // Local copies, because the pending change is ended after the wait and before the alive check:
    // a send that was taken must be settled even if the screen has closed.
    const GlobalData session = m_session;
    const std::shared_ptr<PosPendingChanges> pending = m_dependencies.pending;
    const PosChanges changes(m_dependencies.transport, pending);
    std::optional<PosChangeOutcome> outcome;
    try {
        QCoro::Task<PosChangeOutcome> sending =
            changes.stockEntry(session, entry, lineWhat(description, quantity, entry.unit));
        outcome = co_await sending;
    } catch (...) {
        outcome.reset();
    }
    if (outcome && outcome->done()) {
        // Taken: what comes next is a new count, never the repeat of one left unconfirmed.
        QCoro::Task<> ending = pending->end(session, PosChangeContext::stockCount(session));
        co_await ending;
    }
    if (!alive) {
        co_return;
    }
    m_sending = false;
    // Adds the repeat wording when the outcome says this send repeated an earlier one; without an
    // outcome the text stays plain.
    const auto told = [&outcome](const QString& text) {
        return outcome && outcome->repeat() ? PosPendingChangeText::repeated(text) : text;
    };
    // The uncertain text is shown first and stands if the server's stock cannot be read;
    // showStockOnServer replaces it only when it finds a figure.
    if (outcome && outcome->unknown()) {
        setStatus(told(PosChangeUncertainException::kText));
        QCoro::Task<> reading = showStockOnServer(entry.product, description);
        co_await reading;
        co_return;
    }
    // An exception left the outcome empty, so it ends here together with a plain refusal.
    if (!outcome || !outcome->done()) {
        setStatus(told(notSentText(description)));
        co_return;
    }
    // Written directly because setStatus would take away the success mark set on the next line.
    m_status = told(sentText(description));
    m_statusReportsSuccess = true;
    if (!askClose) {
        update();
        co_return;
    }
    // In an entrance the close question may wait for an answer, so the success is shown before it.
    // In inventory the next call sets its own status straight away.
    if (m_mode == PosStockMode::entrance) {
        update();
    }
    // The close step may replace the sent text and with it the repeat wording, which is then added
    // again below. The check of the ending avoids adding it twice where the sent text still
    // stands.
    const bool repeat = outcome->repeat();
    QCoro::Task<> asking = askCloseDocuments(navigator);
    co_await asking;
    // The text after the send says it too.
    if (alive && repeat && m_status && !m_status->endsWith(PosPendingChangeText::kRepeat)) {
        // In the style of what it follows.
        m_status = PosPendingChangeText::repeated(*m_status);
        update();
    }
}

QCoro::Task<> PosStockScreenState::showUnconfirmed() {
    const AliveGuard alive = aliveGuard();
    const int company = m_companyGeneration;
    // Remembered so that the notice appears only if nothing else happened during the read: a newer
    // status, a running send or a company switch each keeps it back.
    const std::optional<QString> status = m_status;
    QCoro::Task<QList<PosPendingChange>> reading =
        m_dependencies.pending->within(m_session, PosChangeContext::stockCount(m_session));
    const QList<PosPendingChange> pending = co_await reading;
    if (!alive || pending.isEmpty() || company != m_companyGeneration || m_sending ||
        m_status != status) {
        co_return;
    }
    setStatus(PosPendingChangeText::unconfirmed(pending));
}

// Used after a send with an unknown outcome, so the clerk can compare the server's stock. A failed
// read, or no matching product with a quantity, leaves the earlier status as it is.
QCoro::Task<> PosStockScreenState::showStockOnServer(QString reference, QString description) {
    const AliveGuard alive = aliveGuard();
    const int company = m_companyGeneration;
    const PosReads reads(m_dependencies.transport);
    std::optional<QList<ProdutoPos>> products;
    try {
        QCoro::Task<std::optional<QList<ProdutoPos>>> reading =
            reads.products(m_session, u"0"_s, reference);
        products = co_await reading;
    } catch (...) {
        products.reset();
    }
    if (!alive || company != m_companyGeneration || !products) {
        co_return;
    }
    // The reply may hold other products than the one asked for, so the reference is compared
    // again, ignoring case and outer blanks.
    for (const ProdutoPos& product : *products) {
        const QString quantity = product.existencias.trimmed();
        if (product.referencia.trimmed().compare(reference, Qt::CaseInsensitive) == 0 &&
            !quantity.isEmpty()) {
            setStatus(stockOnServerText(description, quantity));
            co_return;
        }
    }
}

QCoro::Task<> PosStockScreenState::askCloseDocuments(Navigator* navigator) {
    if (m_mode == PosStockMode::inventory) {
        setStatus(FrameLocale::placeText().inventoryWebCloseAfterSend());
        co_return;
    }
    if (!navigator) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    auto* dialog = new MessageDialog(ui(u"closeDocuments"_s),
                                     u"A entrada foi lançada em GRE aberto. Quer fechar agora?"_s,
                                     {ui(u"leaveOpen"_s), ui(u"close"_s)});
    dialog->setObjectName(u"stockCloseDocuments"_s);
    // Button 1 is the second label, close, and the same number is tested below. Leaving the
    // documents open or dismissing the dialog keeps the status of the send.
    dialog->emphasise(1);
    QCoro::Task<std::optional<int>> asking = navigator->showDialog<int>(dialog);
    const std::optional<int> answer = co_await asking;
    if (alive && answer == 1) {
        setStatus(kCloseNotOffered);
    }
}

// Removes the pages below as well, so going back from the login does not lead to the stock screen.
void PosStockScreenState::sair(Navigator& navigator) {
    navigator.pushNamedAndRemoveAll(Routes::login);
}

// --- spoken and typed stock lines ------------------------------------------

SpeechRecognizer& PosStockScreenState::recognizer() const {
    return m_dependencies.recognizer ? *m_dependencies.recognizer : SpeechRecognizer::instance();
}

// A configuration that cannot be loaded does not end the setup: speech is still started, with the
// default locale.
QCoro::Task<> PosStockScreenState::loadVoice() {
    const AliveGuard alive = aliveGuard();
    std::optional<AppConfig> config;
    try {
        QCoro::Task<std::optional<AppConfig>> loading = m_dependencies.config->load();
        config = co_await loading;
    } catch (...) {
        config.reset();
    }
    if (!alive) {
        co_return;
    }
    bool available = false;
    try {
        QCoro::Task<bool> starting =
            recognizer().initialize(config ? config->speechLocale() : kDefaultSpeechLocale);
        available = co_await starting;
    } catch (...) {
        available = false;
    }
    if (!alive) {
        co_return;
    }
    // Stored together after both waits, so the screen does not see a new configuration with the
    // old availability.
    m_config = std::move(config);
    m_speechAvailable = available;
    update();
}

QCoro::Task<> PosStockScreenState::toggleStockVoice() {
    const AliveGuard alive = aliveGuard();
    // Stopping comes before the availability check, so a recognizer already listening can be
    // switched off in any case.
    if (recognizer().isListening()) {
        QCoro::Task<> stopping = recognizer().stop();
        co_await stopping;
        if (alive) {
            update();
        }
        co_return;
    }
    if (!m_speechAvailable) {
        setStatus(kSpeechUnavailable);
        co_return;
    }
    SpeechListenOptions options{
        .partialResults = true,
        .locale = m_config ? m_config->speechLocale() : kDefaultSpeechLocale,
    };
    // Results arrive later and the recognizer may outlive this object, so the callback holds a
    // pointer that turns null instead of a bare this.
    const QPointer<PosStockScreenState> self(this);
    auto onResult = [self](const SpeechResult& result) {
        if (self) {
            self->onSpeechResult(result);
        }
    };
    try {
        QCoro::Task<> listening = recognizer().listen(std::move(options), std::move(onResult));
        co_await listening;
    } catch (...) {
        co_return;
    }
    if (alive) {
        setStatus(kListening);
    }
}

// Each result replaces the whole text and is not appended to it. Partial ones only show the words
// so far; the final one is parsed into lines, and its words stay in the field.
void PosStockScreenState::onSpeechResult(const SpeechResult& result) {
    m_voiceText = result.words;
    if (result.final) {
        addVoiceText(false);
    } else {
        update();
    }
}

void PosStockScreenState::editVoiceText(const QString& text) {
    m_voiceText = text;
    update();
}

// "45 do L50; 1,5 de por1234 cor 0" gives two items: quantity "45" with reference "L50" and no
// description, and quantity "1.5" with reference "por1234" and description "cor 0".
QList<StockVoiceItem> PosStockScreenState::parseVoiceStock(const QString& text) {
    static const QRegularExpression lineBreaks(u"\\s*[;\\n]\\s*"_s);
    static const QRegularExpression separators(u"\\s*;\\s*"_s);
    static const QRegularExpression line(
        u"^([0-9]+(?:[,.][0-9]+)?)\\s+(?:do|da|de|dos|das|d)\\s+(.+)$"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blanks(u"\\s+"_s);
    // Line breaks become semicolons first, so lines typed one below the other and lines parted by
    // ";" are split alike.
    const QString joined = QString(text).replace(lineBreaks, u";"_s).trimmed();
    if (joined.isEmpty()) {
        return {};
    }
    // The time of the call joined with the item's position makes the id, so the first lines of two
    // batches can be told apart when one is removed.
    const QString batch = QString::number(Clock::instance().nowMicrosSinceEpoch());
    QList<StockVoiceItem> items;
    for (const QString& rawPart : joined.split(separators)) {
        const QString part = rawPart.trimmed();
        const QRegularExpressionMatch match = line.match(part);
        // A part that does not fit is skipped and the rest is kept: "abc; 45 do L50" still gives
        // one item, numbered 0 because items are counted and not parts.
        if (part.isEmpty() || !match.hasMatch()) {
            continue;
        }
        QStringList words = match.captured(2).trimmed().split(blanks, Qt::SkipEmptyParts);
        // There is a first word to take: the part was trimmed, so the captured text ends in a
        // character that is not blank.
        const QString reference = words.takeFirst().trimmed();
        items.append({
            .id = batch + u'-' + QString::number(items.size()),
            .quantity = match.captured(1).trimmed().replace(u',', u'.'),
            .reference = reference,
            .description = words.join(u' ').trimmed(),
        });
    }
    return items;
}

// When nothing can be read, the text and the lines gathered so far are left alone, so the input
// can be corrected and added again.
void PosStockScreenState::addVoiceText(bool clearInput) {
    const QList<StockVoiceItem> items = parseVoiceStock(m_voiceText);
    if (items.isEmpty()) {
        setStatus(kUnreadableVoice);
        return;
    }
    m_voiceItems.append(items);
    if (clearInput) {
        m_voiceText.clear();
    }
    setStatus(voiceLinesText(items.size()));
}

void PosStockScreenState::removeVoiceItem(const QString& id) {
    m_voiceItems.removeIf([&id](const StockVoiceItem& item) { return item.id == id; });
    update();
}

void PosStockScreenState::clearVoiceItems() {
    m_voiceItems.clear();
    update();
}

// Sends nothing; it fills the fields and searches, and the product is then sent from the list.
QCoro::Task<> PosStockScreenState::useVoiceItem(StockVoiceItem item) {
    m_quantity = item.quantity;
    // A gross quantity left from an earlier product would otherwise go out with this line.
    m_grossQuantity = u"0"_s;
    m_searchText = item.reference;
    // Emptied before the search, so the new quantity cannot be sent with a product of the previous
    // one.
    m_products.clear();
    setStatus(u"A pesquisar "_s + item.label() + u"..."_s);
    QCoro::Task<> search = searchProducts(item.reference);
    co_await search;
}

// --- the camera ------------------------------------------------------------

QCoro::Task<> PosStockScreenState::openBarcodeScanner(Navigator& navigator) {
    const AliveGuard alive = aliveGuard();
    const QPointer<PosStockScreenState> self(this);
    // Reads reach applyStockBarcodeScan in two ways: through this callback while the scanner page
    // is open, and as the page's result when it closes. Callback reads are started without
    // waiting, so one may still run when the next arrives.
    auto onRead = [self](const StockBarcodeScanResult& result) {
        if (self) {
            EdgeRunner::start(self->applyStockBarcodeScan(result), {});
        }
    };
    const BarcodeScannerFactory scanners =
        m_dependencies.scanners ? m_dependencies.scanners : MediaModule::cameraScanners();
    auto* page = new StockBarcodeScannerPage(scanners, std::move(onRead));
    QCoro::Task<std::optional<StockBarcodeScanResult>> reading =
        navigator.push<StockBarcodeScanResult>(page);
    const std::optional<StockBarcodeScanResult> result = co_await reading;
    // Closing the page without a code enters nothing.
    if (!alive || !result || result->code.trimmed().isEmpty()) {
        co_return;
    }
    QCoro::Task<> applying = applyStockBarcodeScan(*result);
    co_await applying;
}

QCoro::Task<> PosStockScreenState::applyStockBarcodeScan(StockBarcodeScanResult result) {
    const AliveGuard alive = aliveGuard();
    m_quantity = result.quantity;
    m_searchText = result.code;
    update();
    const int company = m_companyGeneration;
    QCoro::Task<std::optional<QList<ProdutoPos>>> fetching = fetchProducts(result.code);
    // Works on the list returned for this code and not on m_products, which a later read or search
    // may have replaced by now.
    const std::optional<QList<ProdutoPos>> searched = co_await fetching;
    // A read searched for a company switched away from books nothing; a
    // failed search has said so, and found no product.
    if (!alive || company != m_companyGeneration || !searched) {
        co_return;
    }
    const QList<ProdutoPos>& found = *searched;
    // Only a single match is sent without asking. With none or several the clerk gets a status and
    // nothing is entered.
    if (found.size() == 1) {
        const ProdutoPos& product = found.first();
        if (!product.hasStockEnabled()) {
            setStatus(noStockText(productDescription(product)));
            co_return;
        }
        // The read's own quantity: a later read may have changed the field meanwhile.
        QCoro::Task<> sending = sendProduct(product, nullptr, false, result.quantity);
        co_await sending;
        co_return;
    }
    setStatus(ui(found.isEmpty() ? u"barcodeNoProduct"_s : u"barcodeMultipleProducts"_s));
}
