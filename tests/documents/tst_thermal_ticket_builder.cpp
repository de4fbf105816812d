#include "documents/thermal_ticket_builder.h"
#include "foundation/pos_exception.h"
#include "support/esc_pos_decoder.h"
#include "support/esc_pos_ticket_picture.h"

#include <QTest>

namespace {

QList<PrintedLine> textLines(const QList<PrintedLine>& lines) {
    QList<PrintedLine> out;
    for (const PrintedLine& line : lines) {
        if (!line.isEmptyText() && line.kind == PrintedLine::Kind::text) {
            out.append(line);
        }
    }
    return out;
}

// Feed 3, five empty lines, the cut.
void checkEnding(const QList<PrintedLine>& lines) {
    QVERIFY(lines.size() > 9);
    QCOMPARE(lines.last().kind, PrintedLine::Kind::cut);
    for (qsizetype i = lines.size() - 9; i < lines.size() - 1; ++i) {
        QVERIFY2(lines[i].isEmptyText(), qPrintable(QString::number(i)));
    }
    QVERIFY(!lines[lines.size() - 10].isEmptyText());
}

}  // namespace

class TstThermalTicketBuilder : public QObject {
    Q_OBJECT

  private slots:
    void textTicketPrintsEachLineWhole_data();
    void textTicketPrintsEachLineWhole();
    void textTicketRefusesCharactersOutsideTheTable();
};

void TstThermalTicketBuilder::textTicketPrintsEachLineWhole_data() {
    QTest::addColumn<PrinterPaperSize>("paper");
    QTest::addColumn<int>("width");
    QTest::addColumn<EscPosFont>("font");
    QTest::newRow("58 mm") << PrinterPaperSize::mm58 << 42 << EscPosFont::b;
    QTest::newRow("80 mm") << PrinterPaperSize::mm80 << 48 << EscPosFont::a;
}

void TstThermalTicketBuilder::textTicketPrintsEachLineWhole() {
    QFETCH(PrinterPaperSize, paper);
    QFETCH(int, width);
    QFETCH(EscPosFont, font);
    const QList<QString> report{
        u"Relat\u00F3rio de vendas"_qs,
        QString(width, u'='),
        u"Caf\u00E9"_qs.leftJustified(width - 8) + u"  12,50"_qs.rightJustified(8),
        u"Menu 5\u20AC \u2013 \u00E0 la carte"_qs,
        QString(width, u'-'),
    };
    const QList<PrintedLine> lines =
        EscPosDecoder::decode(ThermalTicketBuilder::_buildTextTicket(report, paper), paper);
    const QList<PrintedLine> printed = textLines(lines);
    QCOMPARE(printed.size(), report.size());
    for (qsizetype i = 0; i < report.size(); ++i) {
        QCOMPARE(printed[i].text(), report[i]);
        QCOMPARE(printed[i].spans[0].font, font);
        QCOMPARE(printed[i].spans[0].bold, false);
        QCOMPARE(printed[i].align, EscPosAlign::left);
    }
    checkEnding(lines);
}

void TstThermalTicketBuilder::textTicketRefusesCharactersOutsideTheTable() {
    try {
        ThermalTicketBuilder::_buildTextTicket({u"ok"_qs, u"\u4E2D"_qs}, PrinterPaperSize::mm80);
        QFAIL("printed a character outside Windows-1252");
    } catch (const PlainException& error) {
        QCOMPARE(error.message(), u"A impressora nao imprime o caracter \"\u4E2D\" (U+4E2D)."_qs);
    }
}

QTEST_GUILESS_MAIN(TstThermalTicketBuilder)
#include "tst_thermal_ticket_builder.moc"
