// The one product-search reader in its three readings: the same reply read as
// the sales terminal, the salesperson and the stock screen each need it, and
// the stock screen's lists taken from one reading in either mode.
#include "client/pos_product_reader.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Reading = PosProductReader::Reading;

// QFINDTESTDATA looks the path up for the test, and a file that cannot be opened comes back as an
// empty string. Nothing fails here, so a misplaced fixture shows up later as missing references.
QString fixture(const QString& name) {
    QFile file(QFINDTESTDATA(u"fixtures/replies/"_s + name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The rows go in as raw markup, so a caller passes well-formed elements and escapes any text
// itself.
QString envelope(const QString& rows) {
    return u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<MobResponse><MobResult><NewDataSet>"_s +
           rows + u"</NewDataSet></MobResult></MobResponse></soap:Body></soap:Envelope>"_s;
}

QStringList referencesOf(const QList<ProdutoPos>& products) {
    QStringList references;
    for (const ProdutoPos& product : products) {
        references.append(product.referencia);
    }
    return references;
}

}  // namespace

Q_DECLARE_METATYPE(Reading)

class TstPosProductReader : public QObject {
    Q_OBJECT

  private slots:
    // Each row reads the same reply and names the references that should come out, in order, with
    // the price of each at the same index. An empty price is an expected value: the reference
    // stays in the list.
    void readings_data() {
        QTest::addColumn<Reading>("reading");
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QStringList>("prices");
        // Exact names only: a row is an element with a Referencia.
        QTest::newRow("articles") << Reading::articles << QStringList{u"X"_s} << QStringList{u""_s};
        // Names in turn, in any case; a row needs both.
        QTest::newRow("order") << Reading::order << QStringList{u"CAFE-1"_s, u"AGUA"_s}
                               << QStringList{u"14,90"_s, u"0,60"_s};
        // Names in turn, the first with text; either will do.
        QTest::newRow("stock") << Reading::stock << QStringList{u"CAFE-1"_s, u"X"_s, u"AGUA"_s}
                               << QStringList{u""_s, u""_s, u"0,60"_s};
    }
    void readings() {
        QFETCH(Reading, reading);
        QFETCH(QStringList, references);
        QFETCH(QStringList, prices);
        const QList<ProdutoPos> products =
            PosProductReader::read(fixture(u"order_products.xml"_s), reading);
        // References are compared before prices, so a wrong set of rows is reported as such and
        // not as a price that slipped by one.
        QCOMPARE(referencesOf(products), references);
        QStringList read;
        for (const ProdutoPos& product : products) {
            read.append(product.precoVenda);
        }
        QCOMPARE(read, prices);
    }

    void stockListsOfEitherModeComeFromOneReading() {
        QString rows;
        for (int i = 0; i < 100; ++i) {
            rows += u"<Table><Referencia>SEM-%1</Referencia><Stock>0</Stock></Table>"_s.arg(i);
        }
        // The ten rows with stock come behind a hundred without. A limit applied while reading, or
        // before the filter, would cut them all off.
        for (int i = 0; i < 10; ++i) {
            rows += u"<Table><Referencia>COM-%1</Referencia><Stock>1</Stock></Table>"_s.arg(i);
        }
        const QList<ProdutoPos> read = PosProductReader::read(envelope(rows), Reading::stock);
        // With false, rows without stock stay and the list is cut: SEM-0 to SEM-79, the first 80
        // of 110 in reply order.
        const QStringList entrance = referencesOf(PosProductReader::stockList(read, false));
        QCOMPARE(entrance.size(), PosProductReader::kMaxStockProducts);
        QCOMPARE(entrance.first(), u"SEM-0"_s);
        QCOMPARE(entrance.last(), u"SEM-79"_s);
        // With true, the rows without stock go before the limit counts, so COM-0 to COM-9 survive
        // although they stand at places 101 to 110 of the reading.
        const QStringList inventory = referencesOf(PosProductReader::stockList(read, true));
        QCOMPARE(inventory.size(), 10);
        QCOMPARE(inventory.first(), u"COM-0"_s);
        QCOMPARE(inventory.last(), u"COM-9"_s);
    }

    void stockReadingJoinsThePiecesOfALongResult() {
        const QList<ProdutoPos> read =
            PosProductReader::read(fixture(u"stock_pieces.xml"_s), Reading::stock);
        QCOMPARE(referencesOf(read), (QStringList{u"PECA-000"_s, u"PECA-001"_s, u"PECA-002"_s,
                                                  u"PECA-003"_s, u"PECA-004"_s, u"PECA-005"_s}));
        // The filter keeps the order of the reading: of the six joined products, three are left.
        QCOMPARE(referencesOf(PosProductReader::stockList(read, true)),
                 (QStringList{u"PECA-001"_s, u"PECA-003"_s, u"PECA-005"_s}));
        QCOMPARE(read.first().descricao, u"Peça 0"_s);
    }
};

QTEST_GUILESS_MAIN(TstPosProductReader)
#include "tst_pos_product_reader.moc"
