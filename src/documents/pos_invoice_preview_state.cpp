/*
 * Drives the preview of one document: it holds the sheet form, second language and busy flags, and
 * turns them into a print, a shared PDF or a mail. The toolbar hands out callbacks that lead back
 * into the coroutines here. PDF and mail both go through one builder and one file name, so the two
 * outputs match. A coroutine that touches members after a wait takes an alive guard first and
 * tests it before going on, because the screen may close during the wait. Failures are kept as
 * exception pointers until that test, then shown as messages.
 */
#include "documents/pos_invoice_preview_state.h"

#include "client/pos_document_reference.h"
#include "documents/invoice_pdf_builder.h"
#include "documents/pos_email_delivery_service.h"
#include "documents/pos_email_suggestion_service.h"
#include "foundation/edge_runner.h"
#include "foundation/pos_exception.h"
#include "i18n/pos_locale_catalog.h"
#include "i18n/pos_text.h"
#include "platform/desktop_document_share.h"
#include "platform/settings_preference_store.h"
#include "platform/smtp_client.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace {

Q_LOGGING_CATEGORY(lcPreview, "pos.preview")

PosText texts() {
    // Built anew on each call from the application's default locale, so a message follows a
    // language change made while the screen is open.
    return PosText::of(QLocale());
}

// The text a failed step shows after its message.
QString errorText(std::exception_ptr error) {
    // Rethrowing is how the stored exception gets its type back. Something thrown that is no
    // std::exception has no text to read, so a plain std::exception stands in for it and yields
    // the general wording.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        return userTextOf(known);
    } catch (...) {
        return userTextOf(std::exception());
    }
}

// A mail the server took without confirming it is no failure to repeat:
// it may be in the customer's inbox already.
bool unconfirmedMail(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SmtpUnconfirmedError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Shown as it stands, without going through the text catalog.
const QString PosInvoicePreviewState::kMissingInternalId =
    QStringLiteral("Não foi possível enviar: falta o ID interno do talão.");

PosInvoicePreviewState::PosInvoicePreviewState(PosInvoice invoice, GlobalData session,
                                               Dependencies dependencies, QObject* parent)
    : ScreenState(parent),
      m_invoice(std::move(invoice)),
      m_session(std::move(session)),
      m_dependencies(std::move(dependencies)) {
    // Filled in here so that later steps can use both pointers without a null check. Stores passed
    // in by the caller are kept.
    if (!m_dependencies.preferences) {
        m_dependencies.preferences = std::make_shared<SettingsPreferenceStore>();
    }
    if (!m_dependencies.share) {
        m_dependencies.share = std::make_shared<DesktopDocumentShare>();
    }
}

void PosInvoicePreviewState::initState() {
    // Not awaited: the screen opens in the 58 mm form and switches once the stored size has been
    // read.
    EdgeRunner::start(_loadDefaultLayout(), {});
}

void PosInvoicePreviewState::setLayout(PreviewLayout layout) {
    // The value is stored before update() runs, so whatever that triggers already reads the new
    // one. The other setters keep the same order.
    m_layout = layout;
    update();
}

void PosInvoicePreviewState::setWarning(QString warning) {
    m_warning = std::move(warning);
    update();
}

void PosInvoicePreviewState::setSecondLanguage(PosDocumentLanguage language) {
    m_secondLanguage = language;
    update();
}

void PosInvoicePreviewState::setPrinting(bool printing) {
    m_printing = printing;
    update();
}

void PosInvoicePreviewState::setSending(bool sending) {
    m_sending = sending;
    update();
}

QList<SecondLanguageEntry> PosInvoicePreviewState::_secondaryLanguageSelector(
    const PosText& texts) const {
    // One entry per language, in the order values() gives them. The language without a locale
    // becomes the "none" entry, which lets the user go back to a single-language sheet.
    QList<SecondLanguageEntry> entries;
    for (const PosDocumentLanguage language : PosDocumentLanguage::values()) {
        const std::optional<PosLocaleTag> locale = language.locale();
        const QString label = locale ? texts.localeLabel(PosLocaleCatalog::resolveLocale(*locale))
                                     : texts.ui(QStringLiteral("none"));
        entries.append({language, label});
    }
    return entries;
}

PreviewToolbar PosInvoicePreviewState::_toolbar(const PosText& texts) {
    PreviewToolbar toolbar;
    // The callbacks capture this, so a toolbar must not be used after the state is gone. The
    // selected marks are a snapshot: after a layout change the toolbar has to be built again.
    toolbar.narrow = {QStringLiteral("58mm"), m_layout == PreviewLayout::mm58,
                      [this] { setLayout(PreviewLayout::mm58); }};
    toolbar.wide = {QStringLiteral("80mm"), m_layout == PreviewLayout::mm80,
                    [this] { setLayout(PreviewLayout::mm80); }};
    toolbar.pdf = {texts.ui(QStringLiteral("pdf")), [this] { return _openPdf(); }};
    if (m_sending) {
        // The empty action is what disables the button, so a second mail cannot be started from
        // this toolbar while one is on its way.
        toolbar.email = {texts.ui(QStringLiteral("sending")), {}};
    } else {
        toolbar.email = {texts.ui(QStringLiteral("sendEmail")),
                         [this] { return _sendPdfByEmail(); }};
    }
    return toolbar;
}

QCoro::Task<> PosInvoicePreviewState::_loadDefaultLayout() {
    const AliveGuard alive = aliveGuard();
    std::optional<AppConfig> config;
    try {
        auto loading = m_dependencies.config.load();
        config = co_await loading;
    } catch (const std::exception& error) {
        // An unreadable configuration leaves the narrow form; nothing to tell.
        qCWarning(lcPreview) << "configuration unreadable:" << error.what();
        co_return;
    }
    // With no stored configuration the form set at construction stays.
    if (!alive || !config) {
        co_return;
    }
    setLayout(config->printerPaperSize() == PrinterPaperSize::mm80 ? PreviewLayout::mm80
                                                                   : PreviewLayout::mm58);
}

QCoro::Task<> PosInvoicePreviewState::_printInvoice() {
    const AliveGuard alive = aliveGuard();
    setPrinting(true);
    std::exception_ptr failure;
    try {
        // The factory is called inside the try, so a failure to create the printer is reported
        // like a failed print.
        const ThermalPrinterService printer = m_dependencies.printer();
        auto printing = printer.printInvoice(m_invoice, m_secondLanguage);
        co_await printing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) {
        co_return;
    }
    // Cleared before the message or the close, so the screen is no longer busy in either case.
    setPrinting(false);
    if (failure) {
        notify(texts().ui(QStringLiteral("printFailed"),
                          {{QStringLiteral("error"), errorText(failure)}}));
        co_return;
    }
    // Reached after a successful print alone; a failed one leaves the screen open for another try.
    emit closeRequested(true);
}

QCoro::Task<QByteArray> PosInvoicePreviewState::_buildPdf() const {
    // Form and language are read when the build starts. A switch made during the build therefore
    // shows in the next PDF and not in this one.
    const PosInvoicePdfPaperSize size = m_layout == PreviewLayout::mm80
                                            ? PosInvoicePdfPaperSize::mm80
                                            : PosInvoicePdfPaperSize::mm58;
    auto building = buildPosInvoicePdf(m_invoice, size, m_secondLanguage);
    co_return co_await building;
}

QCoro::Task<> PosInvoicePreviewState::_openPdf() {
    const AliveGuard alive = aliveGuard();
    std::exception_ptr failure;
    std::optional<QString> savedAt;
    try {
        auto building = _buildPdf();
        QByteArray bytes = co_await building;
        // Tested here as well as after the try, since the share and the file name are read from
        // members next.
        if (!alive) {
            co_return;
        }
        // Kept alive through the wait even if the screen goes meanwhile.
        const std::shared_ptr<DocumentShare> share = m_dependencies.share;
        auto sharing = share->share(std::move(bytes), _pdfFileName());
        savedAt = co_await sharing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) {
        co_return;
    }
    // Three outcomes: a failure is shown, a path is shown, and a share that returned no path ends
    // without a message.
    if (failure) {
        notify(texts().ui(QStringLiteral("generatePdfFailed"),
                          {{QStringLiteral("error"), errorText(failure)}}));
    } else if (savedAt) {
        // A saved file is found again only by its place.
        notify(texts().ui(QStringLiteral("pdfSaved"), {{QStringLiteral("path"), *savedAt}}));
    }
}

QString PosInvoicePreviewState::_documentLabel() const {
    // Unique ID first, then number, then title. Blanks count as missing: with an ID of "  " and a
    // number of " 7 " the label is "7". The title may be empty too, which the file name has to
    // cope with.
    const QString uniqueId = m_invoice.uniqueId.trimmed();
    if (!uniqueId.isEmpty()) {
        return uniqueId;
    }
    const QString number = m_invoice.number.value_or(QString()).trimmed();
    if (!number.isEmpty()) {
        return number;
    }
    return m_invoice.title.trimmed();
}

QString PosInvoicePreviewState::_pdfFileName() const {
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9_-]+"));
    static const QRegularExpression underscores(QStringLiteral("_+"));
    // Example: the label "FT A/12" becomes "FT_A_12" and the file "pos_FT_A_12.pdf". Accented
    // letters fall outside the allowed set as well, so "Ação" gives "A_o".
    QString name = _documentLabel();
    name.replace(outside, QStringLiteral("_"));
    name.replace(underscores, QStringLiteral("_"));
    // Runs of underscores are already one character long, so removing a single one at each end is
    // enough. A label such as "//" shrinks to nothing here and gets the fallback name.
    if (name.startsWith(u'_')) {
        name.remove(0, 1);
    }
    if (name.endsWith(u'_')) {
        name.chop(1);
    }
    if (name.isEmpty()) {
        name = QStringLiteral("documento");
    }
    return QStringLiteral("pos_") + name + QStringLiteral(".pdf");
}

QCoro::Task<> PosInvoicePreviewState::_sendPdfByEmail() {
    const AliveGuard alive = aliveGuard();
    // Checked before the dialog opens, so the user does not enter an address for a document that
    // cannot be sent.
    if (!PosDocumentReference::normalizeInternalId(m_invoice.internalId)) {
        notify(kMissingInternalId);
        co_return;
    }
    auto asking = _askEmailAddress();
    const std::optional<EmailSelection> selection = co_await asking;
    // No selection means the user gave no address; that ends the step silently, before the sending
    // flag is set.
    if (!alive || !selection) {
        co_return;
    }
    setSending(true);
    std::exception_ptr failure;
    try {
        auto building = _buildPdf();
        QByteArray bytes = co_await building;
        if (!alive) {
            co_return;
        }
        // The session's language code goes in beside the chosen second language to settle the
        // language of the mail.
        const QString languageCode =
            m_secondLanguage.resolveEmailLanguageCode(m_session.codigoLingua());
        PosEmailDeliveryService delivery;
        auto sending = delivery.sendInvoice(m_session, m_invoice, languageCode, std::move(bytes),
                                            _pdfFileName(), selection->email);
        co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    // Needed before the flag and the preference store are touched. If the screen is gone, a mail
    // already sent stays sent and its address is not remembered.
    if (!alive) {
        co_return;
    }
    if (failure) {
        // An unconfirmed mail gets its own text in place of the failure message, which would
        // invite a second send.
        setSending(false);
        notify(unconfirmedMail(failure)
                   ? SmtpUnconfirmedError::kText
                   : texts().ui(QStringLiteral("emailFailed"),
                                {{QStringLiteral("error"), errorText(failure)}}));
        co_return;
    }
    // The mail has left: a store that cannot remember the address must not
    // read as a failed send, or a retry would mail the customer twice.
    try {
        PosEmailSuggestionService suggestions(m_dependencies.preferences);
        // The suggestions travel back with the selection, so the service can compare the address
        // used with those that were offered.
        auto remembering =
            suggestions.rememberManualEmail(selection->email, selection->suggestions);
        co_await remembering;
    } catch (const std::exception& error) {
        qCWarning(lcPreview) << "address not remembered:" << error.what();
    }
    if (!alive) {
        co_return;
    }
    setSending(false);
    notify(
        texts().ui(QStringLiteral("documentSent"), {{QStringLiteral("email"), selection->email}}));
}

QCoro::Task<std::optional<EmailSelection>> PosInvoicePreviewState::_askEmailAddress() {
    const AliveGuard alive = aliveGuard();
    // Stays empty when the lookup fails. The dialog still opens then, and the user can type the
    // address by hand.
    PosEmailSuggestionResult suggestions;
    try {
        PosEmailSuggestionService service(m_dependencies.preferences);
        auto resolving = service.resolve(m_session, m_invoice);
        suggestions = co_await resolving;
    } catch (const std::exception& error) {
        qCWarning(lcPreview) << "no suggestions:" << error.what();
    }
    // Without a dialog set, the answer is the same as a cancelled one, and the caller stops
    // without a message.
    if (!alive || !m_addressDialog) {
        co_return std::nullopt;
    }
    auto asking = m_addressDialog(std::move(suggestions));
    co_return co_await asking;
}
