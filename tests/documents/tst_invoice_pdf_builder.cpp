// The document PDF read back as a person (and a phone) would: poppler's tools
// for pages, fonts and text, and the QR code read from a rendering.
#include "documents/document_paper.h"
#include "documents/drawn_document_fixtures.h"
#include "documents/invoice_pdf_builder.h"
#include "support/backstop.h"
#include "support/qr_image_reader.h"
#include "support/task_outcome.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// A task that fails is logged and gives an empty array. The checks that follow then fail on an
// unreadable PDF, with the reason already in the test's output.
QByteArray valueOf(QCoro::Task<QByteArray> task) {
    TaskOutcome<QByteArray> outcome = awaitOutcome(std::move(task));
    if (!outcome.error.isEmpty()) {
        qWarning() << outcome.error;
    }
    return outcome.value.value_or(QByteArray());
}

QByteArray pdfOf(const PosInvoice& invoice, PosInvoicePdfPaperSize size,
                 PosDocumentLanguage language = PosDocumentLanguage::none) {
    return valueOf(buildPosInvoicePdf(invoice, size, language));
}

// Keeps the height and margins of the 58 mm format and changes only the width. It goes to
// InvoicePdfBuilder directly because buildPosInvoicePdf takes a paper size from the enumeration
// and no free width.
QByteArray pdfAtWidth(const PosInvoice& invoice, qreal width) {
    PosInvoicePdfPageFormat format = posInvoicePdfPageFormat(PosInvoicePdfPaperSize::mm58);
    format.width = width;
    return valueOf(InvoicePdfBuilder(invoice, PosDocumentLanguage::none).build(format));
}

// Runs a poppler tool on the PDF and gives what it prints; what it
// complains of goes to errors when given.
QString poppler(const QString& tool, const QByteArray& pdf, QStringList arguments,
                QString* errors = nullptr) {
    // The directory and the PDF in it vanish on return, so the tool has to be finished and its
    // output read before then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    QFile file(path);
    // A short write counts as a failure too, and gives empty text rather than letting the tool
    // read half a document.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        return QString();
    }
    // Closing writes out what QFile still buffers; a tool started earlier could see a truncated
    // file.
    file.close();
    // Poppler's tools take the options first and the file after them, so the path is added behind
    // the caller's arguments.
    arguments.append(path);
    // Without the dash pdftotext writes its result to a text file beside the PDF and prints
    // nothing. The dash stands in the place of the output file, hence after the path.
    if (tool == u"pdftotext") {
        arguments.append(QStringLiteral("-"));
    }
    QProcess process;
    process.start(tool, arguments);
    // The wait has an upper limit so that a hanging tool cannot block the run. A tool that cannot
    // be started leaves the output empty, and the callers then find no match.
    process.waitForFinished(kBackstopMs);
    if (errors) {
        *errors = QString::fromUtf8(process.readAllStandardError());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Without a match the result is an invalid QSizeF of -1 by -1, which cannot pass for a real page
// in a comparison.
QSizeF pageSize(const QByteArray& pdf) {
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch match = size.match(poppler(QStringLiteral("pdfinfo"), pdf, {}));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble())
                            : QSizeF();
}

// The page's MediaBox as pdfinfo reads it back, width and height in points
// with two decimals; nothing when pdfinfo finds fault with the file.
QStringList mediaBox(const QByteArray& pdf) {
    // The expression insists on a box that starts at 0.00 0.00, so the two captured numbers are a
    // width and a height and not merely the far corner.
    static const QRegularExpression box(
        QStringLiteral("MediaBox:\\s+0\\.00\\s+0\\.00\\s+([0-9.]+)\\s+([0-9.]+)"));
    QString errors;
    const QRegularExpressionMatch match =
        box.match(poppler(QStringLiteral("pdfinfo"), pdf, {QStringLiteral("-box")}, &errors));
    // Any complaint gives an empty list, so the tests that compare a width through this function
    // also fail on a file that pdfinfo finds damaged.
    if (!errors.isEmpty()) {
        qWarning() << errors;
        return {};
    }
    return match.hasMatch() ? QStringList{match.captured(1), match.captured(2)} : QStringList();
}

// No match leaves the captured text empty, and toInt() makes that 0, so an unreadable PDF is never
// mistaken for one page.
int pageCount(const QByteArray& pdf) {
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+([0-9]+)"));
    return pages.match(poppler(QStringLiteral("pdfinfo"), pdf, {})).captured(1).toInt();
}

// Where the first word `word` starts from the left edge, in points.
qreal leftOf(const QByteArray& pdf, const QString& word) {
    // The -bbox output holds one element for each word, so only a text without blanks can be
    // found. It is escaped so that punctuation in it is taken literally, and -1 stands for a word
    // that is not there.
    const QRegularExpression box(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>") +
                                 QRegularExpression::escape(word) + QStringLiteral("</word>"));
    const QRegularExpressionMatch match =
        box.match(poppler(QStringLiteral("pdftotext"), pdf, {QStringLiteral("-bbox")}));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// The height of a long document's narrow page before rounding: its content
// and the two 14 pt margins.
qreal neededHeight(int lines) {
    // The 20 pt taken off are the two side margins of 10 pt, which leaves 144.41 pt for the
    // content. The width has to agree with what the builder uses for the 58 mm page: another width
    // would break lines elsewhere and give another height.
    const DocumentLayout content =
        InvoicePdfBuilder(fixtures::longDocument(lines), PosDocumentLanguage::none)
            ._content(true, 164.41 - 20);
    return content.height() + 28;
}

}  // namespace

// Builds documents from the shared fixtures and judges the finished PDF from outside. The helpers
// above write it to a temporary file, run a poppler tool and pick numbers or text from what it
// prints, so a failure in building or reading ends in an empty or impossible value that the checks
// reject. The long document test is the exception that also asks the builder for its content
// height, to know how tall the page must be.
class TstInvoicePdfBuilder : public QObject {
    Q_OBJECT

  private slots:
    // Points are millimetres times 72 / 25.4: 58 mm gives 164.41 and 80 mm gives 226.77. The
    // height is infinite in the format because the real one follows from the content, and the
    // format's margins are zero because the side margins measured below come from the builder.
    void pageFormats() {
        const PosInvoicePdfPageFormat narrow =
            posInvoicePdfPageFormat(PosInvoicePdfPaperSize::mm58);
        const PosInvoicePdfPageFormat wide = posInvoicePdfPageFormat(PosInvoicePdfPaperSize::mm80);
        QCOMPARE(std::round(narrow.width * 100) / 100, 164.41);
        QCOMPARE(std::round(wide.width * 100) / 100, 226.77);
        QVERIFY(std::isinf(narrow.height));
        QCOMPARE(narrow.margins, QMarginsF());

        const QByteArray narrowPdf =
            pdfOf(fixtures::fiscalDocument(), PosInvoicePdfPaperSize::mm58);
        const QByteArray widePdf = pdfOf(fixtures::fiscalDocument(), PosInvoicePdfPaperSize::mm80);
        QCOMPARE(pageCount(narrowPdf), 1);
        QCOMPARE(mediaBox(narrowPdf).value(0), QStringLiteral("164.41"));
        QCOMPARE(mediaBox(widePdf).value(0), QStringLiteral("226.77"));
        // Side margins: 10 pt on the narrow roll, 14 pt on the wide one and
        // on a page just past the narrow limit.
        QCOMPARE(std::round(leftOf(narrowPdf, QStringLiteral("CLIENTE"))), 10.0);
        QCOMPARE(std::round(leftOf(widePdf, QStringLiteral("CLIENTE"))), 14.0);
        const QByteArray pastNarrow = pdfAtWidth(fixtures::fiscalDocument(), 165.58);
        QCOMPARE(mediaBox(pastNarrow).value(0), QStringLiteral("165.58"));
        QCOMPARE(std::round(leftOf(pastNarrow, QStringLiteral("CLIENTE"))), 14.0);
    }

    // The page of a long document is as tall as its content and the two
    // 14 pt margins, rounded up to whole points. Qt keeps a page's points as
    // whole numbers and rounds them to the nearest: a content that ends less
    // than half a point past one would lose its last fraction of a point to
    // a page that is not rounded up, so both kinds of fraction are tried.
    void longDocumentIsOnePage_data() {
        // The rows are searched for at run time, since the height of the content depends on font
        // metrics and cannot be written down beforehand.
        QTest::addColumn<int>("lines");
        bool belowHalf = false;
        bool aboveHalf = false;
        // Starting at 30 lines keeps the page long and the number in two digits, which the article
        // code checked later needs. The search ends as soon as one length of each kind is found.
        for (int lines = 30; lines < 60 && !(belowHalf && aboveHalf); ++lines) {
            const qreal fraction = neededHeight(lines) - std::floor(neededHeight(lines));
            // Fractions of exactly 0 or 0.5 are passed over: the first needs no rounding, and the
            // second lies on the border between the two kinds.
            if (fraction > 0 && fraction < 0.5 && !belowHalf) {
                belowHalf = true;
                QTest::addRow("%d lines, ending under half a point past one", lines) << lines;
            } else if (fraction > 0.5 && !aboveHalf) {
                aboveHalf = true;
                QTest::addRow("%d lines, ending over half a point past one", lines) << lines;
            }
        }
        // If the fixture or the fonts change so that one kind no longer occurs, the test fails
        // here instead of quietly trying only half of the cases.
        QVERIFY2(belowHalf && aboveHalf, "no length ends on both kinds of fraction");
    }
    void longDocumentIsOnePage() {
        QFETCH(int, lines);
        const QByteArray pdf = pdfOf(fixtures::longDocument(lines), PosInvoicePdfPaperSize::mm58);
        QCOMPARE(pageCount(pdf), 1);
        const QSizeF size = pageSize(pdf);
        // Makes sure that the document really is long, so that the single page counted above says
        // something about the endless height.
        QVERIFY2(size.height() > 4 * size.width(), qPrintable(QString::number(size.height())));
        // Rounded up to whole points: the last line and the whole bottom
        // margin fit, and less than a point is added.
        const qreal needed = neededHeight(lines);
        // For instance, 812.3 pt needed must give 813, where rounding to the nearest would give
        // 812 and lose 0.3; 812.7 gives 813 either way.
        QCOMPARE(size.height(), std::ceil(needed));
        const QStringList box = mediaBox(pdf);
        QCOMPARE(box.value(1).toDouble(), std::ceil(needed));
        const QString text = poppler(QStringLiteral("pdftotext"), pdf, {QStringLiteral("-layout")});
        QVERIFY(text.contains(QStringLiteral("A01 - Café expresso")));
        // The first and the last article are both looked for, since a page cut short would lose
        // the end of the list first.
        QVERIFY(text.contains(QStringLiteral("A%1 - Café expresso").arg(lines)));
    }

    // The regular and the medium face must each occur once, so a face embedded twice fails as well
    // as one that is absent.
    void embedsBothFaces() {
        const QString fonts =
            poppler(QStringLiteral("pdffonts"),
                    pdfOf(fixtures::fiscalDocument(), PosInvoicePdfPaperSize::mm80), {});
        // pdffonts prints two header lines, a title row and a row of dashes, which are dropped
        // before the rows are filtered by name.
        const QStringList rows =
            fonts.split(QLatin1Char('\n')).mid(2).filter(QStringLiteral("Roboto"));
        QVERIFY2(rows.size() == 2, qPrintable(fonts));
        QVERIFY2(rows.filter(QStringLiteral("Roboto-Regular")).size() == 1, qPrintable(fonts));
        QVERIFY2(rows.filter(QStringLiteral("Roboto-Medium")).size() == 1, qPrintable(fonts));
        // pdffonts puts the encoding directly before that column, so asking for Identity-H
        // followed by yes ties the yes to the embedding and not to the columns after it.
        for (const QString& row : rows) {
            // The "emb" column.
            QVERIFY2(row.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes\\s"))),
                     qPrintable(fonts));
        }
    }

    void textInOrder() {
        const QString text =
            poppler(QStringLiteral("pdftotext"),
                    pdfOf(fixtures::fiscalDocument(), PosInvoicePdfPaperSize::mm80),
                    {QStringLiteral("-layout")});
        // Amounts are marked EUR in words, so the sign must not turn up anywhere in the text.
        QVERIFY2(!text.contains(QStringLiteral("€")), qPrintable(text));
        const QStringList wanted = {QStringLiteral("Mercearia Boa Vida"),
                                    QStringLiteral("Fatura Simplificada"),
                                    QStringLiteral("Documento: FS B/22"),
                                    QStringLiteral("2024-05-01"),
                                    QStringLiteral("NIF: PT 123456789"),
                                    QStringLiteral("CAF01 - Café expresso"),
                                    QStringLiteral("Sem açúcar"),
                                    QStringLiteral("Lei: Art. 9.º do CIVA"),
                                    QStringLiteral("RESUMO DE IMPOSTOS"),
                                    QStringLiteral("Lei: M07"),
                                    QStringLiteral("Subtotal"),
                                    QStringLiteral("PAGAMENTO"),
                                    QStringLiteral("Numerário"),
                                    QStringLiteral("Cartão"),
                                    QStringLiteral("Valor pago"),
                                    QStringLiteral("TOTAL EUR"),
                                    QStringLiteral("ATCUD: ABCD1234-22"),
                                    QStringLiteral("Processado por programa"),
                                    QStringLiteral("Enviado para a AT às"),
                                    QStringLiteral("Emitente: Mercearia Boa Vida"),
                                    QStringLiteral("NIF do emitente: 501234567"),
                                    QStringLiteral("Obrigado pela sua visita"),
                                    QStringLiteral("Zarozi")};
        // Each search starts behind the previous find, which is what proves the order. It also
        // keeps repeated text apart: the shop's name at the top cannot serve for the one after
        // "Emitente:".
        qsizetype at = 0;
        for (const QString& line : wanted) {
            const qsizetype found = text.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(line + QStringLiteral("\n") + text));
            at = found + line.size();
        }
        // Payment parts as money: "12.5" and "abc".
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Numerário\\s+12,50\\n"))));
        // An amount that is not a number prints as zero, and its payment line is still there.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Cartão\\s+0,00\\n"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("TOTAL EUR\\s+15,10\\n"))));
    }

    // The narrow roll and a two-language label together make the tightest case. The blanks inside
    // the label are literal in the expression, so a label broken over two lines would not match.
    void longTotalLabelStaysOnOneLine() {
        const QString text = poppler(QStringLiteral("pdftotext"),
                                     pdfOf(fixtures::fiscalDocument(), PosInvoicePdfPaperSize::mm58,
                                           PosDocumentLanguage::euEs),
                                     {QStringLiteral("-layout")});
        QVERIFY2(text.contains(
                     QRegularExpression(QStringLiteral("TOTAL EUR / GUZTIRA EUR\\s+15,10\\n"))),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Faktura sinplifikatua")));
    }

    // With this fixture the two totals still print, both as 0,00, while the payment block is left
    // out. The absence of a percent sign covers the tax rates.
    void deliveryNote() {
        const QByteArray pdf = pdfOf(fixtures::deliveryNote(), PosInvoicePdfPaperSize::mm80);
        const QString text = poppler(QStringLiteral("pdftotext"), pdf, {QStringLiteral("-layout")});
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\n\\s*0,00\\s+0,00\\n"))),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("PAGAMENTO")));
        QVERIFY(!text.contains(QStringLiteral("%")));
    }

    void qrCodeReadsBack_data() {
        QTest::addColumn<int>("size");
        // The enumeration travels as an int, a type Qt Test columns already know, and is cast back
        // in the test.
        QTest::newRow("58mm") << int(PosInvoicePdfPaperSize::mm58);
        QTest::newRow("80mm") << int(PosInvoicePdfPaperSize::mm80);
    }
    void qrCodeReadsBack() {
        QFETCH(int, size);
        // Built with French as the document language, while the expected QR text is the fixture's
        // own: the language must not touch the code's content.
        const QByteArray pdf = pdfOf(fixtures::fiscalDocument(), PosInvoicePdfPaperSize(size),
                                     PosDocumentLanguage::frFr);
        // Unlike the temporary files of poppler(), these stay behind in the working directory, so
        // the rendering can be looked at after the run. The data tag in the name keeps the two
        // paper sizes from overwriting each other.
        const QString dir = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
        QDir().mkpath(dir);
        const QString name =
            QStringLiteral("document_pdf_") + QString::fromLatin1(QTest::currentDataTag());
        QFile file(dir + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        file.close();
        QProcess render;
        // -singlefile stops pdftoppm from adding a page number, so the picture is exactly the
        // given name with .png. At 200 dots per inch the narrow page is about 164.41 / 72 x 200 =
        // 457 pixels wide.
        render.start(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
             QStringLiteral("-singlefile"), file.fileName(), dir + QLatin1Char('/') + name});
        QVERIFY(render.waitForFinished(kBackstopMs));
        const QImage page(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        // A picture that was not written or cannot be decoded ends here, before the QR reader is
        // given an empty image.
        QVERIFY(!page.isNull());
        QCOMPARE(readQrCode(page), *fixtures::fiscalDocument().qrText);
    }
};

// Fonts need a GUI application object in Qt, which the guiless main would not create.
QTEST_MAIN(TstInvoicePdfBuilder)
#include "tst_invoice_pdf_builder.moc"
