#include "sales/classic_workspace_state.h"

#include "backoffice/pos_entity_search_screen.h"
#include "backoffice/pos_history_screen.h"
#include "backoffice/pos_report_screen.h"
#include "client/pos_line_grouping.h"
#include "client/pos_service.h"
#include "client/pos_session_expired_exception.h"
#include "client/pos_temporary_service.h"
#include "foundation/edge_runner.h"
#include "foundation/pos_exception.h"
#include "sales/classic_article_search_dialog.h"
#include "sales/classic_copy_document_dialog.h"
#include "sales/classic_delivery_screen.h"
#include "sales/classic_keypad.h"
#include "sales/classic_table_numbers.h"
#include "sales/classic_terminal_selector_screen.h"
#include "sales/classic_vat_dialog.h"
#include "ui/message_dialog.h"
#include "ui/navigator.h"
#include "ui/routes.h"

#include <cmath>
#include <exception>
#include <initializer_list>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kNoConfig = u"Não foi possível ler Empresa.Tipo_Documento."_s;
const QString kNoDocumentType = u"Empresa.Tipo_Documento não está configurado."_s;
const QString kNoTicket = u"Não foi possível confirmar o talão."_s;
const QString kNoLines = u"Não foi possível confirmar as linhas do talão."_s;
const QString kNoTable = u"Selecione a mesa ou comanda."_s;
const QString kWholeQuantity = u"O contrato SOAP atual aceita quantidades inteiras positivas."_s;
const QString kDraining = u"A terminar pedidos pendentes..."_s;
const QString kUnexpected = u"Exception: erro inesperado."_s;
const QString kOutcomeUnknown =
    u"Sem resposta do servidor: a alteração pode ter sido feita. Verifique antes de repetir."_s;

// The first of the names the row has, present even when empty.
std::optional<QString> firstOf(const PosFieldMap& row, std::initializer_list<QStringView> names) {
    for (QStringView name : names) {
        if (std::optional<QString> value = row.value(name)) {
            return value;
        }
    }
    return std::nullopt;
}

ClassicArticle adHoc(const QString& reference, const QString& description) {
    return ClassicArticle{reference, description, QString(), std::nullopt};
}

// The ticket as one read found it.
struct TicketRead {
    QList<LinhaPos> raw;
    QString ticket;
    double net = 0;
    double tax = 0;
    double total = 0;
};

TicketRead readRows(const QList<PosFieldMap>& rows, QString ticket) {
    TicketRead read;
    read.ticket = std::move(ticket);
    for (const PosFieldMap& row : rows) {
        const QString reference = row.value(u"Referencia").value_or(QString());
        const QString description = row.value(u"Descricao").value_or(reference);
        const QString flavours =
            firstOf(row, {u"Flavours", u"Flavour", u"Flavor"}).value_or(QString());
        if (const QString talao = row.value(u"Talao").value_or(QString()); !talao.isEmpty()) {
            read.ticket = talao;
        }
        if (reference.isEmpty() && description.isEmpty() && flavours.isEmpty()) {
            continue;
        }
        read.net += ClassicPosRepository::number(row.value(u"Valor_Linha"));
        read.tax += ClassicPosRepository::number(row.value(u"Valor_Imposto"));
        const std::optional<QString> lineTotal = row.value(u"Valor_Linha_Total");
        read.total += ClassicPosRepository::number(lineTotal);
        read.raw.append(LinhaPos{
            .numeroLinha = firstOf(row, {u"Numero_Linha", u"Numero_Linha_Talao", u"Linha"})
                               .value_or(QString()),
            .numeroLinhaDocumento = row.value(u"Numero_Linha_Documento").value_or(QString()),
            .referencia = reference,
            .descricao = description,
            .quantidade = row.value(u"Quantidade").value_or(u"0"_s),
            .valor = row.value(u"Valor").value_or(u"0"_s),
            .valorLinhaTotal = lineTotal.value_or(u"0"_s),
            .percentagemImposto = firstOf(row, {u"Iva", u"Taxa_Imposto"}).value_or(QString()),
            .flavours = flavours,
            .lei = QString(),
        });
    }
    return read;
}

}  // namespace

QList<ClassicTicketLine> ClassicWorkspaceState::ticketLinesOf(const QList<LinhaPos>& raw) {
    QList<ClassicTicketLine> out;
    for (const LinhaUI& row : agruparLinhas(raw)) {
        out.append({row.referencia, row.descricao, row.detalhes, row.quantidade,
                    ClassicPosRepository::number(row.total)});
    }
    return out;
}

ClassicWorkspaceState::ClassicWorkspaceState(GlobalData session, PosTerminal kind, QObject* parent)
    : ScreenState(parent),
      m_session(std::move(session)),
      m_kind(kind),
      m_queue(ClassicLineChangeQueue::create()) {
    connect(m_queue.get(), &ClassicLineChangeQueue::pendingChanged, this,
            &ClassicWorkspaceState::update);
}

void ClassicWorkspaceState::setPage(NavigatorPage* page) {
    m_page = page;
}

bool ClassicWorkspaceState::commandMode() const {
    return m_kind == PosTerminal::balcao || m_kind == PosTerminal::varejo;
}

bool ClassicWorkspaceState::entryOnly() const {
    return m_kind == PosTerminal::restaurante2 || m_kind == PosTerminal::varejo;
}

QString ClassicWorkspaceState::_activeMesa() const {
    return mesaZero() ? u"0"_s : m_tableText.trimmed();
}

QString ClassicWorkspaceState::_entityLabel() const {
    if (!m_customer) {
        return m_taxId;
    }
    const QString name = m_customer->name.trimmed();
    const QString taxId = m_customer->vatNumber.trimmed();
    if (name.isEmpty()) {
        return taxId;
    }
    return taxId.isEmpty() ? name : name + u" · "_s + taxId;
}

ClassicBrand ClassicWorkspaceState::brand() const {
    return classicBrandForServer(m_session.apiOverride().value_or(m_session.caminho()));
}

QString ClassicWorkspaceState::positionCode() const {
    return commandMode() ? u"-1"_s : u"00"_s;
}

QString ClassicWorkspaceState::insertVersion() const {
    return commandMode() ? u"2.0"_s : u"1.0"_s;
}

QString ClassicWorkspaceState::positionLabel() const {
    return commandMode() ? u"Comanda"_s : u"Posição"_s;
}

ClassicPosInputs ClassicWorkspaceState::inputs() {
    const QPointer<ClassicWorkspaceState> self(this);
    ClassicPosInputs in;
    in.articles = m_articles;
    in.categories = m_categories;
    in.lines = m_lines;
    in.imageNamespace = m_session.caminho() + u'|' + m_session.empresa();
    in.activeMesa = _activeMesa();
    in.user = m_session.utilizador();
    in.entityLabel = _entityLabel();
    in.net = m_net;
    in.tax = m_tax;
    in.total = m_total;
    in.busy = busy();
    in.mesaZero = mesaZero();
    in.entryOnly = entryOnly();
    in.positionLabel = positionLabel();
    if (!mesaZero() && !commandMode()) {
        in.onChoosePosition = [self] {
            if (self) {
                self->launch(self->_choosePosition());
            }
        };
    }
    if (!entryOnly()) {
        in.onEditVat = [self] {
            if (self) {
                self->launch(self->_editVat());
            }
        };
    }
    in.command = m_nextCommand;
    in.paddedMesa = _activeMesa().rightJustified(2, u'0');
    in.error = m_error;
    in.brand = brand();
    in.onInsert = [self](const ClassicArticle& article, ClassicKeypad& keypad,
                         const QString& position) {
        if (self) {
            self->_insert(article, keypad, position);
        }
    };
    in.onAction = [self](const QString& label, ClassicKeypad& keypad, const QString& position) {
        if (self) {
            self->launch(self->_action(label, keypad, position));
        }
    };
    in.onCategory = [self](const QString& id) {
        if (self) {
            self->_category(id);
        }
    };
    if (!mesaZero()) {
        in.onPositionSubmitted = [self](const QString& text) {
            if (self) {
                self->launch(self->_submitPosition(text));
            }
        };
    }
    return in;
}

void ClassicWorkspaceState::launch(QCoro::Task<> task) {
    const QPointer<ClassicWorkspaceState> self(this);
    EdgeRunner::start(std::move(task), [self](const QString& text) {
        if (self) {
            self->showError(text);
        }
    });
}

Navigator* ClassicWorkspaceState::navigator() const {
    return m_page ? m_page->navigator() : nullptr;
}

ClassicPosRepository& ClassicWorkspaceState::repository() {
    if (!m_repository) {
        m_repository = std::make_unique<ClassicPosRepository>(m_session);
    }
    return *m_repository;
}

void ClassicWorkspaceState::setError(std::optional<QString> error) {
    m_error = std::move(error);
    update();
}

void ClassicWorkspaceState::showError(const QString& text) {
    setError(text);
    notify(text);
}

// --- exclusive steps ------------------------------------------------------

QCoro::Task<> ClassicWorkspaceState::_run(Step step) {
    const BusyScope busy = holdBusy();
    if (!busy) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    setError(std::nullopt);
    std::optional<QString> failure;
    try {
        QCoro::Task<> running = step();
        co_await running;
    } catch (const std::exception& error) {
        failure = userTextOf(error);
    } catch (...) {
        failure = genericFailureText();
    }
    if (failure && alive) {
        showError(*failure);
    }
}

QCoro::Task<> ClassicWorkspaceState::_start() {
    const AliveGuard alive = aliveGuard();
    QCoro::Task<> starting = _run([this, alive]() -> QCoro::Task<> {
        if (mesaZero()) {
            m_tableText = u"0"_s;
        }
        const PosReads reads = m_reads;
        QCoro::Task<std::optional<QList<PosFieldMap>>> reading = reads.terminalConfig(m_session);
        const std::optional<QList<PosFieldMap>> config = co_await reading;
        if (!alive) {
            co_return;
        }
        if (!config) {
            throw StateError(kNoConfig);
        }
        m_documentType =
            config->isEmpty()
                ? QString()
                : config->first().value(u"Tipo_Documento").value_or(QString()).trimmed().toUpper();
        if (m_documentType.isEmpty()) {
            throw StateError(kNoDocumentType);
        }
        QCoro::Task<> loading = repository().loadLayout();
        co_await loading;
        if (!alive) {
            co_return;
        }
        m_categories = repository().categories();
        m_articles =
            repository().articles(m_categories.isEmpty() ? QString() : m_categories.first().id);
        update();
        if (!_activeMesa().isEmpty()) {
            QCoro::Task<> ticket = _ticket();
            co_await ticket;
        }
    });
    co_await starting;
    if (alive && (m_kind == PosTerminal::restaurante || m_kind == PosTerminal::restaurante2) &&
        m_tableText.isEmpty()) {
        QCoro::Task<> choosing = _choosePosition();
        co_await choosing;
    }
}

// --- the ticket -----------------------------------------------------------

ClassicWorkspaceState::ReadMark ClassicWorkspaceState::beginRead(const QString& table) {
    return {ClassicPosRepository::canonicalTable(table), ++m_readSerial};
}

bool ClassicWorkspaceState::isCurrent(const ReadMark& mark) const {
    return mark.serial > m_appliedSerial &&
           ClassicPosRepository::canonicalTable(_activeMesa()) == mark.table;
}

void ClassicWorkspaceState::forgetReads() {
    m_appliedSerial = ++m_readSerial;
}

QCoro::Task<> ClassicWorkspaceState::_ticket() {
    const QString table = _activeMesa();
    if (table.isEmpty()) {
        co_return;
    }
    const ReadMark mark = beginRead(table);
    const AliveGuard alive = aliveGuard();
    const GlobalData session = m_session;
    if (entryOnly()) {
        QCoro::Task<PosTemporaryResult> reading =
            PosTemporaryService::readTemporary(session, table, positionCode());
        const PosTemporaryResult result = co_await reading;
        if (alive) {
            _applyTemporaryLines(result.lines(), mark);
        }
        co_return;
    }
    const PosReads reads = m_reads;
    const QString documentType = m_documentType;
    QCoro::Task<std::optional<QList<PosFieldMap>>> asking =
        reads.tableTickets(session, table, commandMode());
    const std::optional<QList<PosFieldMap>> tickets = co_await asking;
    if (!tickets) {
        throw StateError(kNoTicket);
    }
    QList<PosFieldMap> rows = *tickets;
    if (rows.isEmpty()) {
        QCoro::Task<std::optional<QList<PosFieldMap>>> askingAll = reads.openTables(session);
        if (std::optional<QList<PosFieldMap>> all = co_await askingAll) {
            rows = std::move(*all);
        }
    }
    const std::optional<PosFieldMap> open =
        ClassicPosRepository::openTicket(rows, table, documentType);
    const QString ticket = open ? open->value(u"Talao").value_or(QString()) : QString();
    QList<PosFieldMap> lineRows;
    if (!ticket.isEmpty()) {
        QCoro::Task<std::optional<QString>> whole = PosService::getTalaoCompleto(session, ticket);
        if (const std::optional<QString> reply = co_await whole) {
            lineRows = ClassicPosRepository::rows(*reply);
        }
    }
    if (lineRows.isEmpty()) {
        QCoro::Task<std::optional<QList<PosFieldMap>>> askingLines =
            reads.ticketLines(session, table);
        const std::optional<QList<PosFieldMap>> lines = co_await askingLines;
        if (!lines) {
            throw StateError(kNoLines);
        }
        lineRows = *lines;
    }
    const TicketRead read = readRows(lineRows, ticket);
    if (alive) {
        applyTicket(read.raw, read.ticket, read.net, read.tax, read.total, mark);
    }
}

void ClassicWorkspaceState::applyTicket(const QList<LinhaPos>& raw, const QString& ticket,
                                        double net, double tax, double total,
                                        const ReadMark& mark) {
    if (!isCurrent(mark)) {
        return;
    }
    m_appliedSerial = mark.serial;
    m_lines = ticketLinesOf(raw);
    m_rawLines = raw;
    m_ticketNumber = ticket;
    m_net = net;
    m_tax = tax;
    m_total = total;
    update();
}

void ClassicWorkspaceState::_applyTemporaryLines(const QList<LinhaPos>& lines,
                                                 const ReadMark& mark) {
    if (!isCurrent(mark)) {
        return;
    }
    m_appliedSerial = mark.serial;
    m_rawLines = lines;
    m_lines = ticketLinesOf(lines);
    double total = 0;
    for (const LinhaPos& line : lines) {
        total += ClassicPosRepository::number(line.valorLinhaTotal);
    }
    m_total = total;
    m_net.reset();
    m_tax.reset();
    update();
}

void ClassicWorkspaceState::clearTicket() {
    m_lines.clear();
    m_rawLines.clear();
    m_ticketNumber.clear();
    m_net.reset();
    m_tax.reset();
    m_total.reset();
}

// --- catalogue ------------------------------------------------------------

void ClassicWorkspaceState::_category(const QString& categoryId) {
    // The catalogue read at start holds every family's articles, so a tap
    // shows them at once and no answer of an earlier tap can overtake it.
    m_articles = repository().articles(categoryId);
    update();
}

// --- tables and commands --------------------------------------------------

QCoro::Task<> ClassicWorkspaceState::_choosePosition() {
    if (busy() || mesaZero() || commandMode()) {
        co_return;
    }
    Navigator* nav = navigator();
    if (!nav) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    QCoro::Task<std::optional<QString>> choosing =
        nav->push<QString>(new ClassicTerminalSelectorScreen(m_session, m_kind, m_tableText));
    const std::optional<QString> number = co_await choosing;
    if (!alive || !number) {
        co_return;
    }
    QCoro::Task<> step = _run([this, table = *number]() -> QCoro::Task<> {
        m_tableText = table;
        m_customer.reset();
        m_taxId.clear();
        clearTicket();
        m_net = 0;
        m_tax = 0;
        m_total = 0;
        m_nextCommand = u"I"_s;
        forgetReads();
        update();
        QCoro::Task<> reading = _ticket();
        co_await reading;
    });
    co_await step;
}

QCoro::Task<> ClassicWorkspaceState::_submitPosition(QString text) {
    const AliveGuard alive = aliveGuard();
    QCoro::Task<> step = _run([this, alive, text]() -> QCoro::Task<> {
        m_tableText = text;
        forgetReads();
        update();
        try {
            QCoro::Task<> reading = _ticket();
            co_await reading;
        } catch (...) {
            // The previous command's ticket must not stay under the new one.
            if (alive) {
                clearTicket();
                update();
            }
            throw;
        }
    });
    co_await step;
}

// --- line changes ---------------------------------------------------------

void ClassicWorkspaceState::_insert(const ClassicArticle& article, ClassicKeypad& keypad,
                                    const QString& position) {
    try {
        if (_activeMesa().isEmpty() && commandMode()) {
            if (const std::optional<QString> code = classicCommandCode(position)) {
                m_tableText = *code;
            }
        }
        if (_activeMesa().isEmpty()) {
            throw FormatException(kNoTable);
        }
        const QString quantityText = keypad.value(ClassicField::quantity);
        const double quantity =
            quantityText.isEmpty() ? 1.0 : ClassicPosRepository::number(quantityText);
        if (!(quantity > 0) || std::floor(quantity) != quantity ||
            quantity > std::numeric_limits<int>::max()) {
            throw StateError(kWholeQuantity);
        }
        const QString valueText = keypad.value(ClassicField::value);
        const QString price =
            valueText.isEmpty() ? u"0"_s
                                : QString::number(ClassicPosRepository::number(valueText), 'f', 2);
        const QString discountText =
            QString(keypad.value(ClassicField::discount)).replace(u',', u'.');
        ClassicPendingMutation mutation{
            .article = article,
            .table = _activeMesa(),
            .command = m_nextCommand,
            .quantity = int(quantity),
            .price = price,
            .discount = discountText.isEmpty() ? u"0"_s : discountText,
            .position = positionCode(),
            .insertVersion = insertVersion(),
            .entryOnly = entryOnly(),
        };
        keypad.clear();
        m_nextCommand = u"I"_s;
        m_error.reset();
        update();
        _enqueueServerMutation(std::move(mutation));
    } catch (const PosException& error) {
        update();
        showError(error.userText());
    }
}

void ClassicWorkspaceState::_enqueueServerMutation(ClassicPendingMutation mutation) {
    m_queue->enqueue([state = QPointer<ClassicWorkspaceState>(this), session = m_session,
                      mutation = std::move(mutation)]() {
        return _sendServerMutation(state, session, mutation);
    });
}

QCoro::Task<> ClassicWorkspaceState::_sendServerMutation(QPointer<ClassicWorkspaceState> state,
                                                         GlobalData session,
                                                         ClassicPendingMutation mutation) {
    std::optional<QString> failure;
    // The ticket is read back after every change but an entry that answered
    // with its lines: one refused or unanswered may still have been carried
    // out, and the next tap must not bill the article twice.
    bool readBack = true;
    try {
        if (mutation.entryOnly) {
            std::optional<ReadMark> mark;
            if (state) {
                mark = state->beginRead(mutation.table);
            }
            QCoro::Task<PosTemporaryResult> sending = PosTemporaryService::insertTemporary(
                mutation.command, session, mutation.table, mutation.position, mutation.quantity,
                mutation.article.reference, mutation.price, mutation.discount);
            const PosTemporaryResult result = co_await sending;
            readBack = false;
            if (state && mark) {
                state->_applyTemporaryLines(result.lines(), *mark);
            }
        } else {
            QCoro::Task<std::optional<QString>> sending =
                PosService::insertPOS(session, PosService::LineChange{
                                                   .command = mutation.command,
                                                   .table = mutation.table,
                                                   .position = mutation.position,
                                                   .quantity = mutation.quantity,
                                                   .reference = mutation.article.reference,
                                                   .version = mutation.insertVersion,
                                                   .price = mutation.price,
                                                   .discount = mutation.discount,
                                               });
            const std::optional<QString> reply = co_await sending;
            ClassicPosRepository::requireNoFault(reply);
        }
    } catch (const PosSessionExpiredException& error) {
        // A read would only meet the expiry again.
        readBack = false;
        failure = userTextOf(error);
    } catch (const std::exception& error) {
        failure = userTextOf(error);
    } catch (...) {
        failure = kUnexpected;
    }
    if (failure && state) {
        state->showError(*failure);
    }
    if (!readBack || !state) {
        co_return;
    }
    // A failed change keeps its own error on the screen; the read's shows
    // only after a change that went through.
    try {
        QCoro::Task<> reading = state->_ticket();
        co_await reading;
    } catch (const std::exception& error) {
        if (!failure && state) {
            state->showError(userTextOf(error));
        }
    } catch (...) {
        if (!failure && state) {
            state->showError(kUnexpected);
        }
    }
}

QCoro::Task<bool> ClassicWorkspaceState::_drainServerQueueForClose() {
    if (m_queue->pending() == 0) {
        co_return true;
    }
    const AliveGuard alive = aliveGuard();
    const std::shared_ptr<ClassicLineChangeQueue> queue = m_queue;
    std::optional<BusyScope> busy;
    busy.emplace(this);
    setError(kDraining);
    try {
        QCoro::Task<> waiting = queue->tail();
        co_await waiting;
    } catch (const std::exception& error) {
        if (alive) {
            busy.reset();
            showError(userTextOf(error));
        }
        co_return false;
    }
    if (!alive) {
        co_return false;
    }
    busy.reset();
    if (queue->pending() == 0) {
        setError(std::nullopt);
        co_return true;
    }
    co_return false;
}

// --- actions --------------------------------------------------------------

QCoro::Task<> ClassicWorkspaceState::_action(QString label, ClassicKeypad& keypadRef,
                                             QString position) {
    if (busy()) {
        co_return;
    }
    static const QStringList ignoredOnEntry{u"Entidades"_s, u"Histórico"_s, u"Relatórios"_s,
                                            u"Copiar"_s,    u"Quick"_s,     u"Entrega"_s};
    if (entryOnly() && ignoredOnEntry.contains(label)) {
        co_return;
    }
    const QPointer<ClassicKeypad> keypad(&keypadRef);
    const QString reference = keypadRef.value(ClassicField::reference).trimmed();
    if (label == u"Inserir" || label == u"Eliminar") {
        m_nextCommand = label == u"Inserir" ? u"I"_s : u"E"_s;
        update();
        if (!reference.isEmpty()) {
            _insert(adHoc(reference, reference), keypadRef, position);
        }
    } else if (label == u"Inserir referência") {
        if (!reference.isEmpty()) {
            _insert(adHoc(reference, reference), keypadRef, position);
        }
    } else if (label == u"Elim. tudo") {
        QCoro::Task<> eliminating = _eliminateAll();
        co_await eliminating;
    } else if (label == u"Artigos") {
        QCoro::Task<> searching = _searchArticles(keypad, position);
        co_await searching;
    } else if (label == u"Ler código de barras") {
        QCoro::Task<> scanning = _readBarcode(keypad, position);
        co_await scanning;
    } else if (label == u"Copiar") {
        QCoro::Task<> copying = _copyDocument();
        co_await copying;
    } else if (label == u"Outros") {
        QCoro::Task<> menu = _others();
        co_await menu;
    } else if (label == u"Fechar" || label == u"Quick") {
        if (_activeMesa().isEmpty() && commandMode()) {
            if (const std::optional<QString> code = classicCommandCode(position)) {
                m_tableText = *code;
                update();
            }
        }
        QCoro::Task<> closing = _close(position, label == u"Quick");
        co_await closing;
    } else if (label == u"Entrega") {
        QCoro::Task<> delivering = _delivery();
        co_await delivering;
    } else if (label == u"Entidades") {
        QCoro::Task<> choosing = _selectEntity();
        co_await choosing;
    } else if (label == u"Relatórios") {
        QCoro::Task<> reports = _openAndWait(
            [this](QWidget* parent) { return new PosReportScreen(m_session, parent); });
        co_await reports;
    } else if (label == u"Histórico") {
        QCoro::Task<> history = _openAndWait(
            [this](QWidget* parent) { return new PosHistoryScreen(m_session, parent); });
        co_await history;
    }
}

QCoro::Task<> ClassicWorkspaceState::_openAndWait(Navigator::PageFactory build) {
    Navigator* nav = navigator();
    if (!nav) {
        co_return;
    }
    QCoro::Task<QVariant> showing = nav->push(build(nav));
    co_await showing;
}

QCoro::Task<> ClassicWorkspaceState::_selectEntity() {
    Navigator* nav = navigator();
    if (!nav) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    QCoro::Task<std::optional<PosEntitySearchResult>> choosing =
        nav->push<PosEntitySearchResult>(new PosEntitySearchScreen(m_session));
    const std::optional<PosEntitySearchResult> chosen = co_await choosing;
    if (!alive || !chosen) {
        co_return;
    }
    m_customer = *chosen;
    m_taxId = chosen->vatNumber.trimmed();
    update();
    if (!_activeMesa().isEmpty()) {
        QCoro::Task<> saving = _saveVat();
        co_await saving;
    }
    if (!alive) {
        co_return;
    }
    // The choice is told also when the tax id could not be saved.
    const QString name = chosen->name.trimmed();
    const QString taxId = chosen->vatNumber.trimmed();
    notify(name.isEmpty() ? u"Entidade selecionada"_s
                          : name + u' ' + (taxId.isEmpty() ? QString() : u"· "_s + taxId));
}

QCoro::Task<> ClassicWorkspaceState::_delivery() {
    Navigator* nav = navigator();
    if (!nav) {
        co_return;
    }
    QCoro::Task<QVariant> showing =
        nav->push(new ClassicDeliveryScreen(m_session, m_customer, brand()));
    co_await showing;
}

void ClassicWorkspaceState::insertAdHoc(const QString& reference, const QString& description,
                                        const QPointer<ClassicKeypad>& keypad,
                                        const QString& position) {
    if (keypad) {
        _insert(adHoc(reference, description), *keypad, position);
    }
}

QCoro::Task<> ClassicWorkspaceState::_eliminateAll() {
    if (_activeMesa().isEmpty() || m_rawLines.isEmpty()) {
        co_return;
    }
    Navigator* nav = navigator();
    if (!nav) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    QCoro::Task<std::optional<int>> asking = nav->showDialog<int>(new MessageDialog(
        u"Eliminar todas as linhas?"_s, QString(), {u"Cancelar"_s, u"Eliminar"_s}));
    const std::optional<int> answer = co_await asking;
    if (!alive || answer != 1) {
        co_return;
    }
    QCoro::Task<bool> draining = _drainServerQueueForClose();
    const bool drained = co_await draining;
    if (!alive || !drained) {
        co_return;
    }
    QCoro::Task<> step = _run([this, alive]() -> QCoro::Task<> {
        const QString table = _activeMesa();
        const GlobalData session = m_session;
        // A removal refused or unanswered may still have been carried out:
        // the ticket is read back, as after any line change, and shows what
        // the server holds.
        std::exception_ptr failure;
        bool unanswered = false;
        try {
            if (entryOnly()) {
                const ReadMark mark = beginRead(table);
                QCoro::Task<PosTemporaryResult> removing = PosTemporaryService::insertTemporary(
                    u"R"_s, session, table, positionCode(), 0, QString());
                const PosTemporaryResult result = co_await removing;
                if (alive) {
                    _applyTemporaryLines(result.lines(), mark);
                }
                co_return;
            }
            QCoro::Task<std::optional<QString>> removing =
                PosService::insertPOS(session, PosService::LineChange{
                                                   .command = u"R"_s,
                                                   .table = table,
                                                   .position = positionCode(),
                                                   .quantity = 0,
                                                   .reference = QString(),
                                                   .version = insertVersion(),
                                               });
            const std::optional<QString> reply = co_await removing;
            unanswered = !reply || reply->trimmed().isEmpty();
            ClassicPosRepository::requireNoFault(reply);
        } catch (const PosSessionExpiredException&) {
            throw;
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        if (!alive) {
            co_return;
        }
        bool readBack = false;
        try {
            QCoro::Task<> reading = _ticket();
            co_await reading;
            readBack = true;
        } catch (const PosSessionExpiredException&) {
            throw;
        } catch (const std::exception&) {
            if (!failure) {
                throw;
            }
        }
        if (!failure || !alive) {
            co_return;
        }
        if (readBack && m_rawLines.isEmpty()) {
            // The lines are gone, as asked: the removal went through.
            co_return;
        }
        if (unanswered && !readBack) {
            showError(kOutcomeUnknown);
            co_return;
        }
        std::rethrow_exception(failure);
    });
    co_await step;
}

QCoro::Task<> ClassicWorkspaceState::_searchArticles(QPointer<ClassicKeypad> keypad,
                                                     QString position) {
    Navigator* nav = navigator();
    if (!nav) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    QCoro::Task<std::optional<ProdutoPos>> choosing = nav->showDialog<ProdutoPos>(
        new ClassicArticleSearchDialog(m_session, m_customer ? m_customer->code : QString()));
    const std::optional<ProdutoPos> product = co_await choosing;
    if (alive && product) {
        insertAdHoc(product->referencia, product->descricao, keypad, position);
    }
}

QCoro::Task<> ClassicWorkspaceState::_readBarcode(QPointer<ClassicKeypad> keypad,
                                                  QString position) {
    Navigator* nav = navigator();
    if (!nav || !nav->hasRoute(Routes::barcodeScanner)) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    QCoro::Task<std::optional<QString>> scanning = nav->pushNamed<QString>(Routes::barcodeScanner);
    const std::optional<QString> code = co_await scanning;
    if (!alive || !code || code->isEmpty()) {
        co_return;
    }
    const PosReads reads = m_reads;
    std::optional<QList<ProdutoPos>> products;
    try {
        QCoro::Task<std::optional<QList<ProdutoPos>>> looking =
            reads.products(m_session, m_customer ? m_customer->code : QString(), *code);
        products = co_await looking;
    } catch (...) {
        // A failed lookup ends the action without a message.
        co_return;
    }
    // No reply is a failed lookup as well: "no article" would be untrue.
    if (!alive || !products) {
        co_return;
    }
    if (products->size() == 1) {
        insertAdHoc(products->first().referencia, products->first().descricao, keypad, position);
        co_return;
    }
    QCoro::Task<> telling =
        _notice(u"Código de barras"_s,
                products->size() > 1 ? u"Existe mais do que um artigo para este código de barras."_s
                                     : u"Nenhum artigo encontrado para este código de barras."_s);
    co_await telling;
}

QCoro::Task<> ClassicWorkspaceState::_copyDocument() {
    if (!m_page) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    QCoro::Task<std::optional<CopyDocumentRequest>> asking = showCopyDocumentDialog(m_page);
    const std::optional<CopyDocumentRequest> request = co_await asking;
    if (!alive || !request) {
        co_return;
    }
    QCoro::Task<> telling = _notice(
        u"Copiar "_s + request->documentType + u' ' + request->series + u'/' + request->number,
        u"A identificação do documento foi recolhida. A cópia do documento completo será ligada ao "
        u"contrato SOAP original; não foram inseridas linhas."_s);
    co_await telling;
}

QCoro::Task<> ClassicWorkspaceState::_editVat() {
    if (entryOnly() || busy()) {
        co_return;
    }
    Navigator* nav = navigator();
    if (!nav) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    QCoro::Task<std::optional<QString>> asking =
        nav->showDialog<QString>(new ClassicVatDialog(m_taxId));
    const std::optional<QString> text = co_await asking;
    if (!alive || !text) {
        co_return;
    }
    m_taxId = *text;
    m_customer.reset();
    update();
    if (!_activeMesa().isEmpty()) {
        QCoro::Task<> saving = _saveVat();
        co_await saving;
    }
}

QCoro::Task<> ClassicWorkspaceState::_saveVat() {
    QCoro::Task<> step = _run([this]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> saving =
            PosService::posVat(m_session, _activeMesa(), m_taxId);
        const std::optional<QString> reply = co_await saving;
        ClassicPosRepository::requireNoFault(reply);
    });
    co_await step;
}

QCoro::Task<> ClassicWorkspaceState::_others() {
    Navigator* nav = navigator();
    if (!nav) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const QStringList options{u"Atualizar talão"_s, u"Configuração"_s, u"Sair"_s};
    QCoro::Task<std::optional<int>> asking =
        nav->showDialog<int>(new MessageDialog(u"Outros"_s, QString(), options));
    const std::optional<int> choice = co_await asking;
    if (!alive || !choice) {
        co_return;
    }
    nav = navigator();
    if (*choice == 0) {
        QCoro::Task<> step = _run([this]() -> QCoro::Task<> {
            QCoro::Task<> reading = _ticket();
            co_await reading;
        });
        co_await step;
    } else if (*choice == 1 && nav) {
        QCoro::Task<QVariant> settings = nav->pushNamed(Routes::config);
        co_await settings;
    } else if (*choice == 2 && nav) {
        nav->pushNamedAndRemoveAll(Routes::login);
    }
}

QCoro::Task<> ClassicWorkspaceState::_notice(QString title, QString text) {
    Navigator* nav = navigator();
    if (!nav) {
        co_return;
    }
    QCoro::Task<QVariant> telling = nav->showDialog(new MessageDialog(title, text, {u"OK"_s}));
    co_await telling;
}
