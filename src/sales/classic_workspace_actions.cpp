/*
 * Turns the labels of the sales screen into work on the workspace. Most actions are coroutines of
 * one shape: fetch the navigator, give up without one, open a view, wait for its answer, and check
 * that the workspace still exists before touching it. Changes to the ticket's tax number and the
 * removal of all lines run inside the workspace's _run, which holds the busy state and shows
 * failures. Articles found or typed go to the workspace's _insert instead, which only queues them.
 * The object keeps nothing but a reference to the workspace, so it must not outlive it.
 */
#include "sales/classic_workspace_actions.h"

#include "backoffice/pos_entity_search_screen.h"
#include "backoffice/pos_history_screen.h"
#include "backoffice/pos_report_screen.h"
#include "client/pos_line_change.h"
#include "client/pos_reads.h"
#include "client/pos_session_expired_exception.h"
#include "client/pos_temporary_service.h"
#include "client/pos_ticket_change_outcome.h"
#include "sales/classic_article_search_dialog.h"
#include "sales/classic_copy_document_dialog.h"
#include "sales/classic_delivery_screen.h"
#include "sales/classic_keypad.h"
#include "sales/classic_table_numbers.h"
#include "sales/classic_vat_dialog.h"
#include "sales/classic_workspace_state.h"
#include "ui/alive_guard.h"
#include "ui/message_dialog.h"
#include "ui/routes.h"

#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// For a removal that got no answer and could not be checked by reading the ticket either, so that
// neither success nor failure may be claimed.
const QString kOutcomeUnknown =
    u"Sem resposta do servidor: a alteração pode ter sido feita. Verifique antes de repetir."_s;

// Wraps a bare reference as an article. Only the reference goes to the server with the change, so
// typed entries can use it as their description too.
ClassicArticle adHoc(const QString& reference, const QString& description) {
    return ClassicArticle{reference, description, QString(), std::nullopt};
}

}  // namespace

// Routes by the literal text of the label: a label changed on the screen must be changed here as
// well, and an unknown one falls through and does nothing.
QCoro::Task<> ClassicWorkspaceActions::_action(QString label, ClassicKeypad& keypadRef,
                                               QString position) {
    if (m_workspace.busy()) {
        co_return;
    }
    static const QStringList ignoredOnEntry{u"Entidades"_s, u"Histórico"_s, u"Relatórios"_s,
                                            u"Copiar"_s,    u"Quick"_s,     u"Entrega"_s};
    if (m_workspace.entryOnly() && ignoredOnEntry.contains(label)) {
        co_return;
    }
    // The reference is read now, before the first wait. The search and the scanner use the keypad
    // only after their view has closed, when it may be gone, so they get a guarded pointer.
    const QPointer<ClassicKeypad> keypad(&keypadRef);
    const QString reference = keypadRef.value(ClassicField::reference).trimmed();
    // The command is set first because _insert copies it into the change and then puts it back to
    // "I". With no reference typed it stays set for the next article: "Eliminar" on an empty
    // keypad makes the next article tapped go out as "E".
    if (label == u"Inserir" || label == u"Eliminar") {
        m_workspace.setNextCommand(label == u"Inserir" ? u"I"_s : u"E"_s);
        if (!reference.isEmpty()) {
            m_workspace._insert(adHoc(reference, reference), keypadRef, position);
        }
    } else if (label == u"Inserir referência") {
        // Leaves the command as it is, so a reference entered this way after "Eliminar" still goes
        // out as "E".
        if (!reference.isEmpty()) {
            m_workspace._insert(adHoc(reference, reference), keypadRef, position);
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
        // A command number that was typed but not submitted is taken over here, so that the close
        // has a table to work on. Text that gives no command code leaves the table empty.
        if (m_workspace._activeMesa().isEmpty() && m_workspace.commandMode()) {
            if (const std::optional<QString> code = classicCommandCode(position)) {
                m_workspace.setTableText(*code);
            }
        }
        QCoro::Task<> closing = m_workspace.close()._close(position, label == u"Quick");
        co_await closing;
    } else if (label == u"Entrega") {
        QCoro::Task<> delivering = _delivery();
        co_await delivering;
    } else if (label == u"Entidades") {
        QCoro::Task<> choosing = _selectEntity();
        co_await choosing;
    } else if (label == u"Relatórios") {
        QCoro::Task<> reports = _openAndWait(
            [this](QWidget* parent) { return new PosReportScreen(m_workspace.session(), parent); });
        co_await reports;
    } else if (label == u"Histórico") {
        QCoro::Task<> history = _openAndWait([this](QWidget* parent) {
            return new PosHistoryScreen(m_workspace.session(), parent);
        });
        co_await history;
    }
}

// Opens the page that the factory builds with the navigator as its parent. The value the page
// closes with is dropped, and without a navigator the factory is not called.
QCoro::Task<> ClassicWorkspaceActions::_openAndWait(Navigator::PageFactory build) {
    Navigator* nav = m_workspace.navigator();
    if (!nav) {
        co_return;
    }
    QCoro::Task<QVariant> showing = nav->push(build(nav));
    co_await showing;
}

QCoro::Task<> ClassicWorkspaceActions::_selectEntity() {
    Navigator* nav = m_workspace.navigator();
    if (!nav) {
        co_return;
    }
    // The view stays open as long as the user likes, and the workspace may be destroyed meanwhile.
    // This object is part of the workspace, so the guard has to be checked after each wait, before
    // any member is used.
    const AliveGuard alive(&m_workspace);
    QCoro::Task<std::optional<PosEntitySearchResult>> choosing =
        nav->push<PosEntitySearchResult>(new PosEntitySearchScreen(m_workspace.session()));
    const std::optional<PosEntitySearchResult> chosen = co_await choosing;
    if (!alive || !chosen) {
        co_return;
    }
    // Must come before _saveVat, which reads the tax id back from the workspace. Without a table
    // the customer is only kept in the workspace and nothing is sent.
    m_workspace.setCustomer(*chosen, chosen->vatNumber.trimmed());
    if (!m_workspace._activeMesa().isEmpty()) {
        QCoro::Task<> saving = _saveVat();
        co_await saving;
    }
    // Checked a second time because the save has waited for the server.
    if (!alive) {
        co_return;
    }
    // The choice is told also when the tax id could not be saved.
    const QString name = chosen->name.trimmed();
    const QString taxId = chosen->vatNumber.trimmed();
    m_workspace.notify(name.isEmpty()
                           ? u"Entidade selecionada"_s
                           : name + u' ' + (taxId.isEmpty() ? QString() : u"· "_s + taxId));
}

QCoro::Task<> ClassicWorkspaceActions::_delivery() {
    Navigator* nav = m_workspace.navigator();
    if (!nav) {
        co_return;
    }
    QCoro::Task<QVariant> showing = nav->push(new ClassicDeliveryScreen(
        m_workspace.session(), m_workspace.customer(), m_workspace.brand()));
    co_await showing;
}

// Quantity, price and discount come from the keypad, so nothing is inserted once it is gone.
void ClassicWorkspaceActions::insertAdHoc(const QString& reference, const QString& description,
                                          const QPointer<ClassicKeypad>& keypad,
                                          const QString& position) {
    if (keypad) {
        m_workspace._insert(adHoc(reference, description), *keypad, position);
    }
}

// Asks first, then lets the queued line changes finish, and only then sends the removal as an
// exclusive step.
QCoro::Task<> ClassicWorkspaceActions::_eliminateAll() {
    if (m_workspace._activeMesa().isEmpty() || m_workspace.rawLines().isEmpty()) {
        co_return;
    }
    Navigator* nav = m_workspace.navigator();
    if (!nav) {
        co_return;
    }
    const AliveGuard alive(&m_workspace);
    // The dialog answers with the index of the button: 0 is "Cancelar", 1 is "Eliminar". An empty
    // answer differs from 1 too, so closing the dialog without a choice removes nothing.
    QCoro::Task<std::optional<int>> asking = nav->showDialog<int>(new MessageDialog(
        u"Eliminar todas as linhas?"_s, QString(), {u"Cancelar"_s, u"Eliminar"_s}));
    const std::optional<int> answer = co_await asking;
    if (!alive || answer != 1) {
        co_return;
    }
    // A queued line that reached the server after the removal would put an article back on the
    // emptied ticket. If the queue did not run empty, the removal is not sent.
    QCoro::Task<bool> draining = m_workspace._drainServerQueueForClose();
    const bool drained = co_await draining;
    if (!alive || !drained) {
        co_return;
    }
    QCoro::Task<> step = m_workspace._run([this, alive]() -> QCoro::Task<> {
        const QString table = m_workspace._activeMesa();
        const GlobalData session = m_workspace.session();
        // A removal refused or unanswered may still have been carried out:
        // the ticket is read back, as after any line change, and shows what
        // the server holds.
        std::exception_ptr failure;
        bool unanswered = false;
        try {
            if (m_workspace.entryOnly()) {
                // The mark is taken for this table before the request goes out and handed back
                // with the lines of the reply, so the order of begin, send and apply matters.
                const ClassicTicketReader::Mark mark = m_workspace.ticket().begin(table);
                QCoro::Task<PosTemporaryResult> removing = PosTemporaryService::insertTemporary(
                    u"R"_s, session, table, m_workspace.positionCode(), 0, QString());
                const PosTemporaryResult result = co_await removing;
                if (alive) {
                    m_workspace.ticket().applyEntryLines(result.lines(), mark);
                }
                // The reply has already brought the ticket's lines, so the read further down is
                // not needed.
                co_return;
            }
            QCoro::Task<PosTicketChangeOutcome> removing =
                m_workspace.changes().line(session, PosLineChange{
                                                        .command = u"R"_s,
                                                        .table = table,
                                                        .position = m_workspace.positionCode(),
                                                        .quantity = 0,
                                                        .reference = QString(),
                                                        .version = m_workspace.insertVersion(),
                                                    });
            const PosTicketChangeOutcome removed = co_await removing;
            // Noted before requireDone(), which throws when the change was not carried out and
            // would skip this line.
            unanswered = removed.lost;
            removed.requireDone();
        } catch (const PosSessionExpiredException&) {
            // Goes straight up to _run, as a read with the same expired session would fail too.
            throw;
        } catch (const std::exception&) {
            // Kept instead of shown: the read that follows decides whether the removal failed at
            // all.
            failure = std::current_exception();
        }
        if (!alive) {
            co_return;
        }
        // Say the removal got no answer. If the read then finds no lines, the step ends quietly;
        // if it finds three, the removal's own error is shown; if the read fails as well, the user
        // is told that the outcome is unknown.
        bool readBack = false;
        try {
            QCoro::Task<> reading = m_workspace._ticket();
            co_await reading;
            readBack = true;
        } catch (const PosSessionExpiredException&) {
            throw;
        } catch (const std::exception&) {
            // A failed read is an error of its own only after a removal that went through.
            // Otherwise the removal's failure is the one worth telling.
            if (!failure) {
                throw;
            }
        }
        if (!failure || !alive) {
            co_return;
        }
        if (readBack && m_workspace.rawLines().isEmpty()) {
            // The lines are gone, as asked: the removal went through.
            co_return;
        }
        if (unanswered && !readBack) {
            // Returns afterwards instead of throwing, because _run would replace this message with
            // the text of the failure.
            m_workspace.showError(kOutcomeUnknown);
            co_return;
        }
        // Reached by a removal that was refused, or by one without an answer whose lines are still
        // there. _run turns the exception into the message shown.
        std::rethrow_exception(failure);
    });
    co_await step;
}

QCoro::Task<> ClassicWorkspaceActions::_searchArticles(QPointer<ClassicKeypad> keypad,
                                                       QString position) {
    Navigator* nav = m_workspace.navigator();
    if (!nav) {
        co_return;
    }
    const AliveGuard alive(&m_workspace);
    // Without a customer the search gets an empty customer code. The position is the one passed in
    // with the label, not one read after the dialog closes.
    QCoro::Task<std::optional<ProdutoPos>> choosing =
        nav->showDialog<ProdutoPos>(new ClassicArticleSearchDialog(
            m_workspace.session(),
            m_workspace.customer() ? m_workspace.customer()->code : QString()));
    const std::optional<ProdutoPos> product = co_await choosing;
    if (alive && product) {
        insertAdHoc(product->referencia, product->descricao, keypad, position);
    }
}

QCoro::Task<> ClassicWorkspaceActions::_readBarcode(QPointer<ClassicKeypad> keypad,
                                                    QString position) {
    Navigator* nav = m_workspace.navigator();
    // The scanner is a named route that need not be registered; without it the label does nothing.
    if (!nav || !nav->hasRoute(Routes::barcodeScanner)) {
        co_return;
    }
    const AliveGuard alive(&m_workspace);
    QCoro::Task<std::optional<QString>> scanning = nav->pushNamed<QString>(Routes::barcodeScanner);
    const std::optional<QString> code = co_await scanning;
    if (!alive || !code || code->isEmpty()) {
        co_return;
    }
    const PosReads reads;
    std::optional<QList<ProdutoPos>> products;
    try {
        QCoro::Task<std::optional<QList<ProdutoPos>>> looking = reads.products(
            m_workspace.session(),
            m_workspace.customer() ? m_workspace.customer()->code : QString(), *code);
        products = co_await looking;
    } catch (...) {
        // A failed lookup ends the action without a message.
        co_return;
    }
    // No reply is a failed lookup as well: "no article" would be untrue.
    if (!alive || !products) {
        co_return;
    }
    // Only a single match is inserted. With none, or with two or more, the ticket stays as it is
    // and a notice says which of the two it was.
    if (products->size() == 1) {
        insertAdHoc(products->first().referencia, products->first().descricao, keypad, position);
        co_return;
    }
    QCoro::Task<> telling = m_workspace._notice(
        u"Código de barras"_s, products->size() > 1
                                   ? u"Existe mais do que um artigo para este código de barras."_s
                                   : u"Nenhum artigo encontrado para este código de barras."_s);
    co_await telling;
}

QCoro::Task<> ClassicWorkspaceActions::_copyDocument() {
    if (!m_workspace.page()) {
        co_return;
    }
    const AliveGuard alive(&m_workspace);
    QCoro::Task<std::optional<CopyDocumentRequest>> asking =
        showCopyDocumentDialog(m_workspace.page());
    const std::optional<CopyDocumentRequest> request = co_await asking;
    if (!alive || !request) {
        co_return;
    }
    QCoro::Task<> telling = m_workspace._notice(
        u"Copiar "_s + request->documentType + u' ' + request->series + u'/' + request->number,
        u"A identificação do documento foi recolhida. A cópia do documento completo será ligada ao "
        u"contrato SOAP original; não foram inseridas linhas."_s);
    co_await telling;
}

// The screen reaches this through its own callback and not through _action, so the checks for a
// busy workspace and an entry-only terminal are made here.
QCoro::Task<> ClassicWorkspaceActions::_editVat() {
    if (m_workspace.entryOnly() || m_workspace.busy()) {
        co_return;
    }
    Navigator* nav = m_workspace.navigator();
    if (!nav) {
        co_return;
    }
    const AliveGuard alive(&m_workspace);
    QCoro::Task<std::optional<QString>> asking =
        nav->showDialog<QString>(new ClassicVatDialog(m_workspace.taxId()));
    const std::optional<QString> text = co_await asking;
    // Only a cancel leaves the tax number alone. An empty text is an answer, and it clears the
    // number.
    if (!alive || !text) {
        co_return;
    }
    // A number typed by hand replaces the chosen customer, so the label shows the number alone and
    // later searches go without a customer code.
    m_workspace.setCustomer(std::nullopt, *text);
    if (!m_workspace._activeMesa().isEmpty()) {
        QCoro::Task<> saving = _saveVat();
        co_await saving;
    }
}

// A failure is shown by _run and not passed on, so callers carry on after this whether or not the
// number was saved.
QCoro::Task<> ClassicWorkspaceActions::_saveVat() {
    QCoro::Task<> step = m_workspace._run([this]() -> QCoro::Task<> {
        QCoro::Task<PosTicketChangeOutcome> saving = m_workspace.changes().vatNumber(
            m_workspace.session(), m_workspace._activeMesa(), m_workspace.taxId());
        const PosTicketChangeOutcome saved = co_await saving;
        // Turns a refused change into an exception, without which the step would end as if the
        // number had been saved.
        saved.requireDone();
    });
    co_await step;
}

QCoro::Task<> ClassicWorkspaceActions::_others() {
    Navigator* nav = m_workspace.navigator();
    if (!nav) {
        co_return;
    }
    const AliveGuard alive(&m_workspace);
    // The answer is an index into this list, so the order here must match the tests for 0, 1 and 2
    // below.
    const QStringList options{u"Atualizar talão"_s, u"Configuração"_s, u"Sair"_s};
    QCoro::Task<std::optional<int>> asking =
        nav->showDialog<int>(new MessageDialog(u"Outros"_s, QString(), options));
    const std::optional<int> choice = co_await asking;
    if (!alive || !choice) {
        co_return;
    }
    // Fetched again, since the page may have left its navigator while the dialog was open.
    // Refreshing the ticket needs no navigator and works without one.
    nav = m_workspace.navigator();
    if (*choice == 0) {
        QCoro::Task<> step = m_workspace._run([this]() -> QCoro::Task<> {
            QCoro::Task<> reading = m_workspace._ticket();
            co_await reading;
        });
        co_await step;
    } else if (*choice == 1 && nav) {
        QCoro::Task<QVariant> settings = nav->pushNamed(Routes::config);
        co_await settings;
    } else if (*choice == 2 && nav) {
        // Has to stay the last step: removing every page can destroy the workspace, and this
        // object with it.
        nav->pushNamedAndRemoveAll(Routes::login);
    }
}
