/*
 * Holds the state of one selling terminal and gives the screen a new set of inputs after a change.
 * What the user does comes back through the callbacks in those inputs. Work for the server takes
 * two ways: exclusive steps go through _run, one at a time under the busy state, while line
 * changes go through a queue, so that articles can be tapped while earlier ones are still being
 * sent. Both can end in a read of the ticket, whose reader reports changes back to update().
 * _drainServerQueueForClose joins the two ways by waiting for the queue before an exclusive step.
 */
#include "sales/classic_workspace_state.h"

#include "client/pos_line_change.h"
#include "client/pos_session_expired_exception.h"
#include "client/pos_temporary_service.h"
#include "foundation/edge_runner.h"
#include "foundation/pos_exception.h"
#include "sales/classic_keypad.h"
#include "sales/classic_table_numbers.h"
#include "sales/classic_terminal_kind.h"
#include "sales/classic_terminal_selector_screen.h"
#include "ui/message_dialog.h"
#include "ui/navigator.h"

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kNoConfig = u"Não foi possível ler Empresa.Tipo_Documento."_s;
const QString kNoDocumentType = u"Empresa.Tipo_Documento não está configurado."_s;
const QString kNoTable = u"Selecione a mesa ou comanda."_s;
const QString kWholeQuantity = u"O contrato SOAP atual aceita quantidades inteiras positivas."_s;
const QString kDraining = u"A terminar pedidos pendentes..."_s;
const QString kUnexpected = u"Exception: erro inesperado."_s;

}  // namespace

// The ticket reader is built from m_session, as the parameter has been moved from by then. It gets
// the table through a callback, so it can ask for the current one instead of keeping the one from
// construction.
ClassicWorkspaceState::ClassicWorkspaceState(GlobalData session, PosTerminal kind, QObject* parent)
    : ScreenState(parent),
      m_session(std::move(session)),
      m_kind(kind),
      m_queue(ClassicLineChangeQueue::create()),
      m_ticket(m_session, kind, [this] { return _activeMesa(); }),
      m_actions(*this),
      m_close(*this),
      m_entryCommit(*this) {
    // The number of pending changes counts as state too: ClassicWorkspace looks at it to see that
    // a burst is over and can be drawn at once.
    connect(m_queue.get(), &ClassicLineChangeQueue::pendingChanged, this,
            &ClassicWorkspaceState::update);
    connect(&m_ticket, &ClassicTicketReader::changed, this, &ClassicWorkspaceState::update);
}

// Until a page is set navigator() returns null, and the actions that open a view do nothing.
void ClassicWorkspaceState::setPage(NavigatorPage* page) {
    m_page = page;
}

bool ClassicWorkspaceState::commandMode() const {
    return classicCommandMode(m_kind);
}

bool ClassicWorkspaceState::entryOnly() const {
    return classicEntryOnly(m_kind);
}

// The one place that says which table is in use. An empty result means none is chosen, and callers
// test for that before they send anything. A table-zero terminal gives "0", so it counts as having
// a table from the start.
QString ClassicWorkspaceState::_activeMesa() const {
    return mesaZero() ? u"0"_s : m_tableText.trimmed();
}

// A chosen customer is shown as "Name · 123", or by whichever of the two parts is not empty.
// Without a customer the label is the tax id as it was entered.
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
    return classicPositionCode(m_kind);
}

QString ClassicWorkspaceState::insertVersion() const {
    return commandMode() ? u"2.0"_s : u"1.0"_s;
}

QString ClassicWorkspaceState::positionLabel() const {
    return commandMode() ? u"Comanda"_s : u"Posição"_s;
}

// Takes a snapshot of the state for one drawing of the screen. The callbacks hold a guarded
// pointer, because the screen may still keep them when the state is gone. An action that the
// terminal does not have is left unset.
ClassicPosInputs ClassicWorkspaceState::inputs() {
    const QPointer<ClassicWorkspaceState> self(this);
    ClassicPosInputs in;
    in.articles = m_articles;
    in.categories = m_categories;
    in.lines = lines();
    in.imageNamespace = m_session.caminho() + u'|' + m_session.empresa();
    in.activeMesa = _activeMesa();
    in.user = m_session.utilizador();
    in.entityLabel = _entityLabel();
    in.net = net();
    in.tax = tax();
    in.total = total();
    in.busy = busy();
    in.mesaZero = mesaZero();
    in.entryOnly = entryOnly();
    in.positionLabel = positionLabel();
    // The same conditions as in _choosePosition, apart from the busy state, which can change
    // between the drawing and the tap.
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
    // Table "7" becomes "07" and "12" stays as it is, while an empty table gives "00".
    in.paddedMesa = _activeMesa().rightJustified(2, u'0');
    in.error = m_error;
    in.brand = brand();
    // Called directly and not launched: _insert only checks the input and queues the change, and
    // waits for nothing.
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
    // A table-zero terminal has a fixed table, so there is no position to submit.
    if (!mesaZero()) {
        in.onPositionSubmitted = [self](const QString& text) {
            if (self) {
                self->launch(self->_submitPosition(text));
            }
        };
    }
    return in;
}

// Starts a coroutine from a callback that cannot wait for it. An error text reported by the runner
// is shown only if the state still exists by then.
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

// Created on first use and then kept, because _category reads the layout that _start loaded into
// this same object.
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

// Keeps the text on the screen and sends it as a notification as well. setError alone serves for
// clearing the error and for the progress text while the queue drains.
void ClassicWorkspaceState::showError(const QString& text) {
    setError(text);
    notify(text);
}

void ClassicWorkspaceState::setTableText(QString text) {
    m_tableText = std::move(text);
    update();
}

void ClassicWorkspaceState::setNextCommand(QString command) {
    m_nextCommand = std::move(command);
    update();
}

// The tax id is passed separately because it can come without a customer, when it was typed by
// hand.
void ClassicWorkspaceState::setCustomer(std::optional<PosEntitySearchResult> customer,
                                        QString taxId) {
    m_customer = std::move(customer);
    m_taxId = std::move(taxId);
    update();
}

// --- exclusive steps ------------------------------------------------------

QCoro::Task<> ClassicWorkspaceState::_run(Step step) {
    // A step asked for while another one runs is dropped, not queued. The scope holds the busy
    // state until this coroutine ends, so it also covers the error handling below.
    const BusyScope busy = holdBusy();
    if (!busy) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    setError(std::nullopt);
    std::optional<QString> failure;
    // Failures stop here and become a message. A caller cannot tell from the return whether the
    // step worked, and what must not follow a failure belongs inside the step.
    try {
        QCoro::Task<> running = step();
        co_await running;
    } catch (const std::exception& error) {
        failure = userTextOf(error);
    } catch (...) {
        failure = genericFailureText();
    }
    // The state may have been destroyed while the step waited, and then there is nothing to show
    // the error on.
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
        // No reply and an empty reply are told apart: the first means that the configuration could
        // not be read, the second ends below as a document type that is not set.
        if (!config) {
            throw StateError(kNoConfig);
        }
        // Takes the first row only. A value of " ft " becomes "FT", and a missing row or field
        // becomes an empty string.
        m_documentType =
            config->isEmpty()
                ? QString()
                : config->first().value(u"Tipo_Documento").value_or(QString()).trimmed().toUpper();
        // The reader needs the document type before the first _ticket() below.
        m_ticket.setDocumentType(m_documentType);
        if (m_documentType.isEmpty()) {
            throw StateError(kNoDocumentType);
        }
        QCoro::Task<> loading = repository().loadLayout();
        co_await loading;
        if (!alive) {
            co_return;
        }
        // The screen opens on the first category. A layout without categories asks for the
        // articles of an empty id.
        m_categories = repository().categories();
        m_articles =
            repository().articles(m_categories.isEmpty() ? QString() : m_categories.first().id);
        // Lets the catalogue be drawn now, without waiting for the ticket to be read.
        update();
        if (!_activeMesa().isEmpty()) {
            QCoro::Task<> ticket = _ticket();
            co_await ticket;
        }
    });
    co_await starting;
    // Comes after the step, not inside it, since _choosePosition returns at once while the state
    // is busy. As _run keeps failures to itself, the choice is also offered after a start that
    // failed.
    if (alive && (m_kind == PosTerminal::restaurante || m_kind == PosTerminal::restaurante2) &&
        m_tableText.isEmpty()) {
        QCoro::Task<> choosing = _choosePosition();
        co_await choosing;
    }
}

// --- the ticket -----------------------------------------------------------

QCoro::Task<> ClassicWorkspaceState::_ticket() {
    co_return co_await m_ticket.read();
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
    // Leaving the selector without a choice keeps the current table and its ticket.
    const std::optional<QString> number = co_await choosing;
    if (!alive || !number) {
        co_return;
    }
    QCoro::Task<> step = _run([this, table = *number]() -> QCoro::Task<> {
        // Customer, tax id and command belong to the table being left, so they are reset along
        // with its lines. This happens before the read, and the screen shows zero totals while it
        // waits.
        m_tableText = table;
        m_customer.reset();
        m_taxId.clear();
        m_nextCommand = u"I"_s;
        m_ticket.forgetReads();
        m_ticket.clear(ClassicTicketReader::Totals::zero);
        QCoro::Task<> reading = _ticket();
        co_await reading;
    });
    co_await step;
}

// Unlike _choosePosition, this keeps the customer and leaves the old lines on the screen until the
// read answers. Only a failed read clears them, with unknown totals, because zero would claim an
// empty ticket.
QCoro::Task<> ClassicWorkspaceState::_submitPosition(QString text) {
    const AliveGuard alive = aliveGuard();
    QCoro::Task<> step = _run([this, alive, text]() -> QCoro::Task<> {
        m_tableText = text;
        m_ticket.forgetReads();
        update();
        try {
            QCoro::Task<> reading = _ticket();
            co_await reading;
        } catch (...) {
            // The previous command's ticket must not stay under the new one.
            if (alive) {
                m_ticket.clear(ClassicTicketReader::Totals::unknown);
            }
            // Passed on so that _run can show the reason.
            throw;
        }
    });
    co_await step;
}

// --- line changes ---------------------------------------------------------

void ClassicWorkspaceState::_insert(const ClassicArticle& article, ClassicKeypad& keypad,
                                    const QString& position) {
    // All input is checked before the keypad is cleared, so after a mistake the typed numbers are
    // still there to correct.
    try {
        // On a command terminal the position typed beside the keypad can serve as the table, even
        // if it was not submitted. A table that is already set takes precedence.
        if (_activeMesa().isEmpty() && commandMode()) {
            if (const std::optional<QString> code = classicCommandCode(position)) {
                m_tableText = *code;
            }
        }
        if (_activeMesa().isEmpty()) {
            throw FormatException(kNoTable);
        }
        const QString quantityText = keypad.value(ClassicField::quantity);
        // An empty quantity means one.
        const double quantity =
            quantityText.isEmpty() ? 1.0 : ClassicPosRepository::number(quantityText);
        // Written as a negation so that a value that is not a number is refused too. 2 passes, 0
        // and 2.5 do not, and the upper limit keeps the conversion to int below in range.
        if (!(quantity > 0) || std::floor(quantity) != quantity ||
            quantity > std::numeric_limits<int>::max()) {
            throw StateError(kWholeQuantity);
        }
        const QString valueText = keypad.value(ClassicField::value);
        // Sent with two decimals, so a value of 12.5 becomes "12.50". An empty field goes out as
        // "0".
        const QString price =
            valueText.isEmpty() ? u"0"_s
                                : QString::number(ClassicPosRepository::number(valueText), 'f', 2);
        // Goes out as typed, except that a comma becomes a point: "2,5" is sent as "2.5".
        const QString discountText =
            QString(keypad.value(ClassicField::discount)).replace(u',', u'.');
        // Copies everything the request needs. It may wait behind earlier changes, and by then the
        // user can have moved to another table or set another command.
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
        // A command holds for one article only, so the one after a deletion is inserted again.
        m_nextCommand = u"I"_s;
        m_error.reset();
        update();
        _enqueueServerMutation(std::move(mutation));
    } catch (const PosException& error) {
        update();
        showError(error.userText());
    }
}

// The queued function owns copies of the session, the change service and the change, and only a
// guarded pointer to the state. A change already queued can therefore still be sent after the
// state is gone.
void ClassicWorkspaceState::_enqueueServerMutation(ClassicPendingMutation mutation) {
    m_queue->enqueue([state = QPointer<ClassicWorkspaceState>(this), session = m_session,
                      changes = m_changes, mutation = std::move(mutation)]() {
        return _sendServerMutation(state, session, changes, mutation);
    });
}

// Works without a live state: each use of it is preceded by a check, because the state can
// disappear during any wait.
QCoro::Task<> ClassicWorkspaceState::_sendServerMutation(QPointer<ClassicWorkspaceState> state,
                                                         GlobalData session,
                                                         PosTicketChanges changes,
                                                         ClassicPendingMutation mutation) {
    std::optional<QString> failure;
    // The ticket is read back after every change but an entry that answered
    // with its lines: one refused or unanswered may still have been carried
    // out, and the next tap must not bill the article twice.
    bool readBack = true;
    try {
        if (mutation.entryOnly) {
            // Stays empty when the state is already gone. The change is sent all the same, and the
            // lines of the reply are then dropped.
            std::optional<ClassicTicketReader::Mark> mark;
            if (state) {
                mark = state->m_ticket.begin(mutation.table);
            }
            QCoro::Task<PosTemporaryResult> sending = PosTemporaryService::insertTemporary(
                mutation.command, session, mutation.table, mutation.position, mutation.quantity,
                mutation.article.reference, mutation.price, mutation.discount);
            const PosTemporaryResult result = co_await sending;
            // Reached only when the entry has answered. If sending it throws, the flag stays true
            // and the ticket is read.
            readBack = false;
            if (state && mark) {
                state->m_ticket.applyEntryLines(result.lines(), *mark);
            }
        } else {
            QCoro::Task<PosTicketChangeOutcome> sending =
                changes.line(session, PosLineChange{
                                          .command = mutation.command,
                                          .table = mutation.table,
                                          .position = mutation.position,
                                          .quantity = mutation.quantity,
                                          .reference = mutation.article.reference,
                                          .version = mutation.insertVersion,
                                          .price = mutation.price,
                                          .discount = mutation.discount,
                                      });
            const PosTicketChangeOutcome outcome = co_await sending;
            // A refusal arrives as a normal outcome, so it has to be turned into an exception to
            // be reported below.
            outcome.requireDone();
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
    // Shown before the ticket is read, so that the user does not wait for a second request to
    // learn of the failure.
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
        // The state is checked once more, as it may have been destroyed during the read.
        if (!failure && state) {
            state->showError(userTextOf(error));
        }
    } catch (...) {
        if (!failure && state) {
            state->showError(kUnexpected);
        }
    }
}

// Waits for the queued changes and returns true only if none is left. On false the caller must not
// go on, since a change could still reach the server after its own request.
QCoro::Task<bool> ClassicWorkspaceState::_drainServerQueueForClose() {
    if (m_queue->pending() == 0) {
        co_return true;
    }
    const AliveGuard alive = aliveGuard();
    // A second owner, so that the queue outlives the wait even if the state does not.
    const std::shared_ptr<ClassicLineChangeQueue> queue = m_queue;
    // Optional so that the busy state can be given up before returning: the caller's next _run
    // would otherwise be dropped as busy.
    std::optional<BusyScope> busy;
    busy.emplace(this);
    setError(kDraining);
    try {
        // The end of the queue as it is now; what is queued later comes behind it.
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
    // _insert does not look at the busy state, so another change may have been queued during the
    // wait. The count is therefore tested again.
    if (queue->pending() == 0) {
        setError(std::nullopt);
        co_return true;
    }
    co_return false;
}

// --- actions --------------------------------------------------------------

QCoro::Task<> ClassicWorkspaceState::_action(QString label, ClassicKeypad& keypad,
                                             QString position) {
    co_return co_await m_actions._action(std::move(label), keypad, std::move(position));
}

QCoro::Task<> ClassicWorkspaceState::_editVat() {
    co_return co_await m_actions._editVat();
}

// Shows a message with a single button and waits until it is closed. Without a navigator it
// returns at once and the text is not shown.
QCoro::Task<> ClassicWorkspaceState::_notice(QString title, QString text) {
    Navigator* nav = navigator();
    if (!nav) {
        co_return;
    }
    QCoro::Task<QVariant> telling = nav->showDialog(new MessageDialog(title, text, {u"OK"_s}));
    co_await telling;
}
