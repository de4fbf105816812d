#pragma once

#include "client/pos_invoice.h"
#include "documents/email_selection.h"
#include "documents/pos_document_language.h"
#include "documents/preview_layout.h"
#include "documents/thermal_printer_service.h"
#include "platform/document_share.h"
#include "platform/preference_store.h"
#include "settings/config_service.h"
#include "settings/global_data.h"
#include "ui/screen_state.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PosText;

// What the preview talks to; tests put their own in place. Unset, the share
// is the desktop's and the preferences are the application's.
struct PosInvoicePreviewDependencies {
    ConfigService config{};
    // Made afresh for every print.
    std::function<ThermalPrinterService()> printer = [] { return ThermalPrinterService(); };
    std::shared_ptr<DocumentShare> share{};
    // Where the addresses typed for a customer are remembered.
    std::shared_ptr<PreferenceStore> preferences{};
};

// A selectable toolbar button.
struct ActionPill {
    QString label;
    bool selected = false;
    std::function<void()> action;
};

// A toolbar action button; without an action it is disabled.
struct DarkPill {
    QString label;
    std::function<QCoro::Task<>()> action;

    bool enabled() const { return bool(action); }
};

// The toolbar in the order it is shown.
struct PreviewToolbar {
    ActionPill narrow;
    ActionPill wide;
    DarkPill pdf;
    DarkPill email;
};

// One entry of the second-language drop-down.
struct SecondLanguageEntry {
    PosDocumentLanguage language;
    QString label;
};

// The preview of one finished document: its form and second language, and
// printing, sharing and mailing it. Two flags guard the actions, one each for
// the print and the mail; everything else stays usable meanwhile, and each
// output is built with the form and language of the moment. After every wait
// a step goes on only while the screen is there.
class PosInvoicePreviewState : public ScreenState {
    Q_OBJECT

  public:
    using Dependencies = PosInvoicePreviewDependencies;
    // Asks the user for the address, offering the suggestions; nothing when
    // the user gave none.
    using AddressDialog =
        std::function<QCoro::Task<std::optional<EmailSelection>>(PosEmailSuggestionResult)>;

    static const QString kMissingInternalId;

    PosInvoicePreviewState(PosInvoice invoice, GlobalData session, Dependencies dependencies = {},
                           QObject* parent = nullptr);

    // Starts reading the stored paper size, without waiting for it.
    void initState();

    const PosInvoice& invoice() const { return m_invoice; }
    const GlobalData& session() const { return m_session; }
    bool printing() const { return m_printing; }
    bool sending() const { return m_sending; }
    PreviewLayout layout() const { return m_layout; }
    PosDocumentLanguage secondLanguage() const { return m_secondLanguage; }
    // What the user must not miss about this document (it was issued for
    // another total than the one paid): shown above it while the screen is
    // open; "" for nothing.
    const QString& warning() const { return m_warning; }

    void setLayout(PreviewLayout layout);
    void setSecondLanguage(PosDocumentLanguage language);
    void setAddressDialog(AddressDialog dialog) { m_addressDialog = std::move(dialog); }
    void setWarning(QString warning);

    QList<SecondLanguageEntry> _secondaryLanguageSelector(const PosText& texts) const;
    PreviewToolbar _toolbar(const PosText& texts);

    QCoro::Task<> _loadDefaultLayout();
    QCoro::Task<> _printInvoice();
    QCoro::Task<> _openPdf();
    QCoro::Task<QByteArray> _buildPdf() const;
    QString _pdfFileName() const;
    QString _documentLabel() const;
    QCoro::Task<> _sendPdfByEmail();
    QCoro::Task<std::optional<EmailSelection>> _askEmailAddress();

  signals:
    // The screen leaves with this result.
    void closeRequested(bool result);

  private:
    void setPrinting(bool printing);
    void setSending(bool sending);

    PosInvoice m_invoice;
    GlobalData m_session;
    Dependencies m_dependencies;
    AddressDialog m_addressDialog;
    bool m_printing = false;
    bool m_sending = false;
    PreviewLayout m_layout = PreviewLayout::mm58;
    PosDocumentLanguage m_secondLanguage = PosDocumentLanguage::none;
    QString m_warning;
};
