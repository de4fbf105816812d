#pragma once

#include "client/pos_invoice.h"
#include "documents/document_layout.h"
#include "documents/pos_document_amount.h"
#include "documents/pos_document_language.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <optional>

// A document drawn as a white paper sheet with a soft shadow, in its compact
// (58 mm) or wide (80 mm) form, with an optional second language. It is laid
// out once per change of its inputs or width; a paint only draws that layout.
//
// Its static helpers are how every drawn form of a document (this sheet and
// the PDF) cleans and shows values.
class DocumentPaper : public QWidget {
    Q_OBJECT

  public:
    // Room around the sheet for its shadow.
    static constexpr QMargins kShadowMargins{16, 8, 16, 24};

    DocumentPaper(PosInvoice invoice, bool compact, PosDocumentLanguage language,
                  QWidget* parent = nullptr);

    void setCompact(bool compact);
    void setLanguage(PosDocumentLanguage language);
    bool isCompact() const { return m_compact; }
    PosDocumentLanguage language() const { return m_language; }

    // The layout drawn at the current width.
    const DocumentLayout& layout() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // --- the document text rules -----------------------------------------

    // Trimmed, without leading and trailing runs of commas, semicolons and
    // blanks; "" when only dashes, commas, semicolons, full stops and blanks
    // are left.
    static QString _cleanDetail(const QString& text);
    static bool _has(const std::optional<QString>& text);
    // The trimmed text when it has a value, else the fallback.
    static QString _or(const std::optional<QString>& text, const QString& fallback);
    // The document side's exact reading of an amount; unreadable text is 0.
    static PosDocumentAmount _number(const QString& text);
    // Two decimals, a decimal comma, no grouping: "1.234,5" gives "1234,50".
    static QString _money(const QString& text);
    static QString _qty(const QString& text);
    // "23" gives "23,00%"; "" without a value.
    static QString _rate(const QString& text);
    // "PT " in front unless it is there in any case.
    static QString _countryPrefix(const QString& text);
    // "ATCUD: " in front unless the text starts with ATCUD in any case.
    static QString _atcud(const QString& text);
    // 2024-05-01.
    static QString _date(const QDateTime& date);
    // The unique id, else the number, else "".
    static QString _documentNumber(const PosInvoice& invoice);
    // The title with each word capitalised: "Fatura Simplificada".
    static QString _documentTitle(const PosInvoice& invoice);
    // The company's header lines, else its name, else "Empresa".
    static QStringList _companyHeaderLines(const PosInvoice& invoice);
    static QString _customerName(const PosInvoice& invoice);
    static bool _looksLikeCompanyCode(const QString& text);
    static QString _emitterName(const PosInvoice& invoice);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    const DocumentLayout& layoutFor(qreal contentWidth) const;
    qreal contentWidth(int widgetWidth) const;
    const QImage& shadowFor(QSize sheet) const;
    void invalidate();

    PosInvoice m_invoice;
    bool m_compact;
    PosDocumentLanguage m_language;
    DocumentForm m_form;
    mutable std::optional<DocumentLayout> m_layout;
    mutable QImage m_shadow;
};
